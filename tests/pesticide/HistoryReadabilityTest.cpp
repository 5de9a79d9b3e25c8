// The result history and the recheck picker on a screen of 1366x768, with Qt's default font size and a larger one
// of desktop themes: every caption and every text of the lists shows whole (sample numbers, test times, long
// company and unit names), and the history's filters fit the work area, the last of them reachable by scrolling.
#include "tests/pesticide/HistoryFixture.h"

#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/MdiHost.h"
#include "pesticide/forms/CheckDataSel.h"
#include "pesticide/forms/Statistics.h"
#include "pesticide/forms/StatisticsWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

const HistoryRow LongRows[] = {
    {"DXDL2603040001", "010102", "P2", "U1", "城东农副产品综合批发市场有限公司", "TAVONT", 49.99, "2026-03-04 16:42:37", 1,
     "某某县农产品质量安全检验检测站"},
    {"DXDL2603040002", "010201", "P1", "U2", "O'Neil", "QCARD", 50, "2026-03-04 08:05:09", 0, "城东站"},
    {"DXDL2603030117", "010101", "P1", "U1", nullptr, "OTHERS", 100, "2026-03-03 23:59:59"},
};

// The texts of a list that its columns cut short: captions and cells, measured as the header and the items draw
// them (the text between the margins of the style).
QStringList cutTexts(const QTableView &view)
{
    QStringList cut;
    const QAbstractItemModel *model = view.model();
    const QHeaderView *header = view.horizontalHeader();
    const QFontMetrics captionMetrics(header->font());
    const QFontMetrics cellMetrics(view.font());
    const int captionMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int cellMargin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (view.isColumnHidden(column))
            continue;
        const int width = view.columnWidth(column);
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        if (captionMetrics.horizontalAdvance(caption) + 2 * captionMargin > width)
            cut << caption;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->data(model->index(row, column)).toString();
            if (cellMetrics.horizontalAdvance(text) + 2 * cellMargin > width)
                cut << text;
        }
    }
    return cut;
}

class HistoryReadabilityTest : public HistoryTest
{
protected:
    void SetUp() override
    {
        HistoryTest::SetUp();
        WindowRegistry::instance().clear();
        RegisterStatisticsWindows();
        for (const HistoryRow &row : LongRows)
            insert(row);
        appFont = QApplication::font();
    }
    void TearDown() override
    {
        QApplication::setFont(appFont);
        MdiHost::setArea(nullptr);
        WindowRegistry::instance().clear();
        HistoryTest::TearDown();
    }
    QFont appFont;
};

}  // namespace

TEST_F(HistoryReadabilityTest, HistoryShowsWholeTextsAndItsFiltersFitTheWorkArea)
{
    for (const double points : {9.0, 12.0}) {
        QFont font = appFont;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        // The main window's work area on 1366x768: less the task bar, title bar, menu, tool bar and status bar.
        QMdiArea area;
        area.resize(1366, 600);
        area.show();
        MdiHost::setArea(&area);
        WindowRegistry::instance().show(WindowKind::Statistics, nullptr, {0});
        QPointer<TFrmStatistics> history = TFrmStatistics::Instance();
        ASSERT_TRUE(history);
        QTest::qWait(20);
        const std::string at = std::to_string(points) + "pt";

        ASSERT_EQ(history->ADOQuery1->rowCount(), 3) << at;
        EXPECT_EQ(cutTexts(*history->cxGrid1), QStringList()) << at;

        // The maximised window within the work area, without scroll bars of the area; the filters scroll, and the
        // query button comes into view.
        auto *sub = qobject_cast<QMdiSubWindow *>(history->parentWidget());
        ASSERT_TRUE(sub && sub->isMaximized()) << at;
        EXPECT_TRUE(area.viewport()->rect().contains(sub->geometry())) << at;
        EXPECT_FALSE(area.verticalScrollBar()->isVisible()) << at;
        auto *filters = history->pnlQuery->findChild<QScrollArea *>();
        ASSERT_TRUE(filters) << at;
        filters->ensureWidgetVisible(history->btnQuery);
        const QRect button(history->btnQuery->mapTo(filters->viewport(), QPoint(0, 0)), history->btnQuery->size());
        EXPECT_TRUE(filters->viewport()->rect().contains(button)) << at;

        history->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MdiHost::setArea(nullptr);
    }
}

TEST_F(HistoryReadabilityTest, RecheckPickerShowsWholeTexts)
{
    for (const double points : {9.0, 12.0}) {
        QFont font = appFont;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        TfrmCheckDataSel picker;
        picker.cbVerdict->setCurrentIndex(2);  // 全部
        picker.dtFrom->setDate(QDate(2026, 3, 1));
        picker.Query();
        picker.show();
        QTest::qWait(20);
        const std::string at = std::to_string(points) + "pt";
        ASSERT_EQ(picker.rowCount(), 3) << at;
        EXPECT_EQ(cutTexts(*picker.cxGrid), QStringList()) << at;
        // The dialog as wide as its list.
        EXPECT_FALSE(picker.cxGrid->horizontalScrollBar()->isVisible()) << at;
    }
}
