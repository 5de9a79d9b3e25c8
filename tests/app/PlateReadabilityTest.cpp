// The enzyme-immunoassay window in the main window on a screen of 1366x768, with Qt's default font size and a
// larger one of desktop themes: after a full plate is read, and when the saved test is shown again through the
// record query's 查看, every cell of the plate (row H included) lies within the grid's view and shows its whole
// text: label, OD and the sample's result and verdict; the unit stands beside the legend. So does a new test read
// over the stored one, and a standard's label and OD in a row of free wells.
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/RegisterWindows.h"
#include "foundation/shell/WindowRegistry.h"
#include "microplate/MBYModel.h"
#include "microplate/MBYPlateCells.h"
#include "microplate/forms/InputSample.h"
#include "microplate/forms/MBYCheck.h"
#include "microplate/forms/MBYCheckQuery.h"
#include "microplate/forms/PlateGridView.h"
#include "tests/app/FakeComponent.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/Tasks.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <QTextOption>
#include <QToolButton>

namespace {

// Whether the style draws a text whole in a cell of that size: it lays the text out line by line and elides a line
// with the rest ("标准0…") where it supposes that the next line, as high as this one, would not fit below it; the
// last line must fit itself.
bool drawnWhole(const QString &text, const QFont &font, const QSize &cell, int margin)
{
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    bool whole = true;
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid();) {
        line.setLineWidth(cell.width() - 2 * margin);
        height += line.height();
        QTextLine next = layout.createLine();
        if ((next.isValid() ? height + line.height() : height) > cell.height())
            whole = false;
        line = next;
    }
    layout.endLayout();
    return whole;
}

// The cells of the plate grid whose text does not show whole: the cell reaches beyond the view, the style would
// elide a line of it at the cell's size, or a word of it is wider than the cell inside its margins (a word is not
// wrapped).
QStringList cutCells(const PlateGridView &grid)
{
    QStringList cut;
    const QAbstractItemModel *model = grid.model();
    const QFontMetrics metrics(grid.font());
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const QRect view = grid.viewport()->rect();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            if (grid.isColumnHidden(column))
                continue;
            const QModelIndex index = model->index(row, column);
            const QRect cell = grid.visualRect(index);
            int widest = 0;
            const QString text = index.data().toString();
            for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                widest = std::max(widest, metrics.horizontalAdvance(word));
            if (!view.contains(cell) || !drawnWhole(text, grid.font(), cell.size(), margin)
                || widest > cell.width() - 2 * margin)
                cut << QStringLiteral("%1%2 \"%3\"").arg(QChar(u'@' + row)).arg(column - 1).arg(text);
        }
    return cut;
}

class PlateReadabilityTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterProgramWindows();
        for (const QString &kind :
             QStringList{WindowKind::CheckTask, WindowKind::MessageDownload, WindowKind::PlayAudioPrompt})
            WindowRegistry::instance().registerShow(kind, [](QObject *, const QVariantList &) { return QVariant(); });
        appFont = QApplication::font();
        MBYMod::Instance() = MBYMod();
        db().ExecSQL(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject, Unit) values "
                                    "('P01', '克伦特罗', 'μg/kg')"),
                     false);
        // A full plate: blanks, controls and standards in column 1 and 2, a sample in each other pair of wells.
        stSysSolution s = stSysSolution::NewScheme();
        s.DataFitting = 2;
        s.RowSNum = 6;
        s.ABSList = QStringLiteral("G1,H1");
        s.NCList = QStringLiteral("G2");
        s.PCList = QStringLiteral("H2");
        s.StdList = QStringLiteral("0:A1,A2|0.5:B1,B2|1.5:C1,C2|4.5:D1,D2|13.5:E1,E2|40.5:F1,F2");
        s.NCExpression = QStringLiteral(" S < 2");
        s.PCExpression = QStringLiteral(" S >= 2");
        s.CheckProjectID = QStringLiteral("P01");
        s.DiluteF = 2;
        ASSERT_TRUE(MBYMod::SaveMBYSolution(s, QStringLiteral("克伦特罗")));
    }
    void TearDown() override
    {
        QApplication::setFont(appFont);
        MBYMod::Instance() = MBYMod();
        MainWindowFixture::TearDown();
    }
    // Column by column: the standards fall from 2.0 to 0.2, the samples spread over them and beyond both ends.
    static QVector<double> fullPlate()
    {
        QVector<double> values(96);
        const double standards[] = {2.0, 1.6, 1.2, 0.8, 0.5, 0.2, 0.05, 0.06};
        for (int i = 0; i < 96; ++i) {
            const int row = Plate::RowOf(i), column = Plate::ColumnOf(i);
            values[i] = column < 2 ? (row == 7 && column == 1 ? 1.9 : standards[row]) : 0.1 + 0.021 * (i - 16);
        }
        return values;
    }

    // The main window at 1366x768 (less a task bar and a title bar) in the font size, with the
    // enzyme-immunoassay window on the scheme; null when it did not open or load.
    TfrmMBYCheck *openWindow(double points, const QString &scheme)
    {
        QFont font = appFont;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        window = std::make_unique<TfrmMain>(std::make_unique<FakeComponent>());
        window->show();
        window->resize(1366, 700);
        QTest::qWait(20);
        WindowRegistry::instance().show(WindowKind::MBYCheck, window.get());
        TfrmMBYCheck *w = TfrmMBYCheck::Instance();
        if (!w)
            return nullptr;
        presenter.answer(true);
        w->LoadSchemeClick(scheme);
        return presenter.lastText() == QStringLiteral("方案载入成功") ? w : nullptr;
    }
    void closeWindow()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QFont appFont;
};

}  // namespace

TEST_F(PlateReadabilityTest, EveryCellOfAFullPlateShowsItsWholeTextAt1366x768)
{
    for (const double points : {9.0, 10.0}) {
        const std::string at = std::to_string(points) + "pt";
        TfrmMBYCheck *w = openWindow(points, QStringLiteral("克伦特罗"));
        ASSERT_TRUE(w) << at;
        int number = 0;
        for (int row = 0; row < Plate::Rows; ++row)
            for (int k = 1; k < 6; ++k) {
                sample entry;
                entry.SampleNo = QStringLiteral("2603%1").arg(++number, 4, 10, QLatin1Char('0'));
                w->session().AssignSample({row, k}, entry);
            }
        w->ReceivePlateData(fullPlate(), 96);
        QTest::qWait(20);
        // The longest lines are there: values and bounds beyond both ends; the unit is beside the legend.
        const MBYPlateCells &cells = w->session().Cells();
        EXPECT_EQ(cells.well({0, 2})->Lines.last(), QStringLiteral(">81 阳性")) << at;
        EXPECT_EQ(cells.well({0, 10})->Lines.last(), QStringLiteral("<1 阴性")) << at;
        EXPECT_EQ(cells.well({1, 2})->Lines.last(), QStringLiteral("69.313 阳性")) << at;
        EXPECT_EQ(w->lblUnit->text(), QStringLiteral("浓度单位：μg/kg")) << at;
        // The layouts settle after the rows grew.
        QTest::qWaitFor([w] { return cutCells(*w->strgrdData).isEmpty(); }, 2000);
        EXPECT_EQ(cutCells(*w->strgrdData), QStringList()) << at;

        // Saved and shown again through the record query's 查看.
        w->ToolButton3Click();
        WindowRegistry::instance().show(WindowKind::MBYCheckQuery, window.get());
        TFrmMBYCheckQuery *query = TFrmMBYCheckQuery::Instance();
        ASSERT_TRUE(query) << at;
        query->RunQuery();
        ASSERT_TRUE(Tasks::WaitAll()) << at;
        query->setCurrentRow(0);
        ASSERT_TRUE(Tasks::WaitAll()) << at;
        query->tbAdd->click();
        QTest::qWait(20);
        ASSERT_EQ(TfrmMBYCheck::Instance(), w) << at;
        EXPECT_EQ(cells.well({7, 8})->Lines.last(), QStringLiteral("3.358 阳性")) << at;
        EXPECT_EQ(w->lblUnit->text(), QStringLiteral("浓度单位：μg/kg")) << at;
        QTest::qWaitFor([w] { return cutCells(*w->strgrdData).isEmpty(); }, 2000);
        EXPECT_EQ(cutCells(*w->strgrdData), QStringList()) << at << " (查看)";

        // A plate read over the stored test starts a new test of the scheme: its samples walk past the standards
        // and controls, no line of the stored test stays, and row H stays whole in view.
        presenter.clear();
        presenter.answer(true);
        presenter.answerInput(QStringLiteral("40"));
        shownScripts.whenShown<TfrmInputSample>([](TfrmInputSample &d) {
            // The first sample is typed, the others come prefilled with the next number and the same kit.
            if (d.edtSampleNo->text().isEmpty()) {
                QTest::keyClicks(d.edtSampleNo, "26040001");
                QTest::keyClicks(d.edtReagent, "ELISA kit");
                QTest::keyClicks(d.edtRgtPoduce, "ACME");
                QTest::keyClicks(d.edtRgtBatch, "B1");
            }
            d.btnOK->click();
        });
        w->ToolButton6->click();
        ASSERT_EQ(presenter.texts().value(0),
                  QStringLiteral("当前显示的是已保存的试验，不能在其上指定样品或读取数据，要按方案开始新试验吗"))
            << at;
        EXPECT_EQ(cells.well({0, 0})->Label, QStringLiteral("标准0")) << at;
        EXPECT_EQ(cells.well({0, 2})->Label, QStringLiteral("26040001")) << at;
        EXPECT_EQ(cells.well({7, 10})->Label, QStringLiteral("26040040")) << at;
        w->ReceivePlateData(fullPlate(), 96);
        EXPECT_EQ(cells.well({0, 0})->Lines, QStringList{"2.000"}) << at;
        EXPECT_EQ(cells.well({0, 2})->Lines, (QStringList{"0.100", ">81 阳性"})) << at;
        EXPECT_EQ(cells.well({0, 3})->Lines, QStringList{"0.268"}) << at;
        QTest::qWaitFor([w] { return cutCells(*w->strgrdData).isEmpty(); }, 2000);
        EXPECT_EQ(cutCells(*w->strgrdData), QStringList()) << at << " (a new test after 查看)";
        EXPECT_TRUE(w->ToolButton3->isEnabled()) << at;  // the new test's, to be saved

        closeWindow();
    }
}

TEST_F(PlateReadabilityTest, TheStandardsODsShowWholeAfterOneReadAt1366x768)
{
    // One well a standard, down column 1, beside free wells: a row holds a standard's label and its OD alone.
    stSysSolution s = stSysSolution::NewScheme();
    s.DataFitting = 2;
    s.LogFormat = 3;
    s.RowSNum = 12;
    s.StdList = QStringLiteral("0:A1|5:B1|20:C1");
    s.NCExpression = QStringLiteral(" S < 2");
    s.PCExpression = QStringLiteral(" S >= 2");
    ASSERT_TRUE(MBYMod::SaveMBYSolution(s, QStringLiteral("单孔标准")));
    QVector<double> plate(96, 0.8);
    plate[0] = 1.9;
    plate[1] = 1.2;
    plate[2] = 0.42;
    for (const double points : {9.0, 10.0}) {
        const std::string at = std::to_string(points) + "pt";
        TfrmMBYCheck *w = openWindow(points, QStringLiteral("单孔标准"));
        ASSERT_TRUE(w) << at;
        for (int row = 3; row < Plate::Rows; ++row) {
            sample entry;
            entry.SampleNo = QString::number(row);
            w->session().AssignSample({row, 0}, entry);
        }
        w->ReceivePlateData(plate, 96);
        const MBYPlateCells &cells = w->session().Cells();
        EXPECT_EQ(cells.well({0, 0})->Text(), QStringLiteral("标准0\r1.900")) << at;
        EXPECT_EQ(cells.well({2, 0})->Text(), QStringLiteral("标准20\r0.420")) << at;
        QTest::qWaitFor([w] { return cutCells(*w->strgrdData).isEmpty(); }, 2000);
        EXPECT_EQ(cutCells(*w->strgrdData), QStringList()) << at;
        closeWindow();
    }
}
