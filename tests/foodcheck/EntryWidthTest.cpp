// The food-check entry windows on a screen of 1366x768, at Qt's default font size and at the larger one of desktop
// themes: each window fits the screen with its title bar, and with a record typed in, no caption, editor or item
// column is cut short and no grid must be scrolled sideways to read it; the check project's editor in the item grid
// shows a name beside its two buttons.
#include "tests/foodcheck/EntryFixture.h"

#include "foodcheck/forms/CheckGCResult.h"
#include "foodcheck/forms/CheckMeatResult.h"
#include "foodcheck/forms/CheckOthersResult.h"
#include "foodcheck/forms/StatDaily.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// A name of a check project as long as the editor must show beside its buttons.
const QString ProjectName = QStringLiteral("氨基甲酸酯类农药");

// Everything of a shown window that is cut short, each as a readable line.
QStringList cutShort(QWidget &window)
{
    QStringList cut;
    const auto name = [](const QWidget *w) {
        return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    };
    if (window.width() > 1366 || window.height() > 768 - 68)
        cut << QStringLiteral("window %1x%2").arg(window.width()).arg(window.height());
    for (TcxVerticalGrid *grid : window.findChildren<TcxVerticalGrid *>()) {
        if (!grid->isVisible())
            continue;
        if (grid->horizontalScrollBar()->maximum() > 0)
            cut << name(grid) + QStringLiteral(" scrolls sideways");
        for (QLabel *caption : grid->findChildren<QLabel *>())
            if (caption->isVisible() && caption->width() < caption->sizeHint().width())
                cut << caption->text();
        for (QComboBox *list : grid->findChildren<QComboBox *>())
            if (list->isVisible() && list->width() < list->minimumSizeHint().width())
                cut << name(list) + QLatin1Char(' ') + list->currentText();
        for (QLineEdit *line : grid->findChildren<QLineEdit *>()) {
            if (!line->isVisible() || qobject_cast<QComboBox *>(line->parentWidget()))
                continue;
            const QString shown = line->text().isEmpty() ? line->placeholderText() : line->text();
            // The frame and the text's margins take four pixels on each side.
            if (line->width() - 8 < line->fontMetrics().horizontalAdvance(shown))
                cut << name(line) + QLatin1Char(' ') + shown;
        }
    }
    for (QTableView *items : window.findChildren<QTableView *>()) {
        if (!items->isVisible())
            continue;
        if (items->horizontalScrollBar()->maximum() > 0)
            cut << name(items) + QStringLiteral(" scrolls sideways");
        const QHeaderView *header = items->horizontalHeader();
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c) && header->sectionSize(c) < header->sectionSizeHint(c))
                cut << items->model()->headerData(c, Qt::Horizontal).toString();
    }
    return cut;
}

// The project editor of the item grid's current item: its text line and buttons inside the cell. The editor is
// laid out in its cell by events of its own, which a loaded machine delivers later: waited for, not for a while.
QStringList projectEditorCut(QTableView *items)
{
    const QModelIndex project =
        items->model()->index(items->currentIndex().row(), TFoodCheckItemModel::column(QStringLiteral("CheckProject")));
    items->setCurrentIndex(project);  // opens the editor, as a click does
    if (!items->viewport()->findChild<QLineEdit *>())
        items->edit(project);
    const auto cutNow = [items, project] {
        auto *line = items->viewport()->findChild<QLineEdit *>();
        if (!line)
            return QStringList{QStringLiteral("no project editor")};
        QStringList cut;
        if (line->width() - 8 < line->fontMetrics().horizontalAdvance(ProjectName))
            cut << QStringLiteral("project editor %1 px").arg(line->width());
        const QRect cell = items->visualRect(project);
        const auto buttons = line->parentWidget()->findChildren<QToolButton *>();
        if (buttons.size() != 2)
            cut << QStringLiteral("%1 project buttons").arg(buttons.size());
        for (QToolButton *button : buttons)
            if (!cell.contains(QRect(button->mapTo(items->viewport(), QPoint()), button->size())))
                cut << QStringLiteral("project button outside its cell");
        return cut;
    };
    QTest::qWait(20);
    QTest::qWaitFor([&] { return cutNow().isEmpty(); });
    return cutNow();
}

void setItemText(TFoodCheckItemModel &model, int row, const char *column, const QString &value)
{
    EXPECT_TRUE(model.setData(model.index(row, TFoodCheckItemModel::column(QLatin1String(column))), value)) << column;
}

}  // namespace

class EntryWidthTest : public FoodCheckEntryTest
{
protected:
    void SetUp() override
    {
        FoodCheckEntryTest::SetUp();
        appFont_ = QApplication::font();
        // Choices as long as a station's.
        exec(QStringLiteral("INSERT INTO T_InspectedCompanyType (InspectedCompanyTypeID, ICTNames, IsLock) VALUES "
                            "('03', '农产品批发市场经营户', 0)"));
        exec(QStringLiteral("INSERT INTO T_GreatKind (GreatKindID, GreatKind, UseUnitTypeID, IsLock) VALUES "
                            "('05', '食用农产品（畜禽）', 1, 0)"));
    }
    void TearDown() override
    {
        QApplication::setFont(appFont_);
        TfrmGCCheck::beforeExec = {};
        TFrmCheckOthersResult::beforeExec = {};
        TFrmCheckMeatResult::beforeExec = {};
        TfrmStatDaily::beforeExec = {};
        FoodCheckEntryTest::TearDown();
    }
    // What is cut short once the window has laid itself out. Layouts and the fitting of rows to their texts run
    // from posted events and zero timers, which a loaded machine delivers later: the check waits until nothing is
    // cut or the wait gives up, and then tells what is cut.
    static QStringList check(QWidget &form)
    {
        QTest::qWait(20);
        QTest::qWaitFor([&form] { return cutShort(form).isEmpty(); });
        return cutShort(form);
    }
    static void typeIn(TcxRowEditor *editor, const QString &text) { typeInto(editor, text); }

    QFont appFont_;
};

TEST_F(EntryWidthTest, EntriesShowTheirRowsAndItemsWholeOnASmallScreen)
{
    // No station yet: the station's rows show where it is set, the longest text they hold.
    MyReg::WriteSystemString(QStringLiteral("MyRegID"), QString());
    for (const double points : {9.0, 12.0}) {
        QFont font = appFont_;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        const std::string at = std::to_string(int(points)) + "pt: ";

        QStringList cut;
        TfrmGCCheck::beforeExec = [&](TfrmGCCheck &form) {
            QTimer::singleShot(0, &form, [&] {
                typeIn(form.editor(QStringLiteral("cxDBVerticalGrid1GreatKind")), QStringLiteral("食用农产品（畜禽）"));
                typeIn(form.editor(QStringLiteral("cxDBVerticalGrid2CompanyProperty")),
                       QStringLiteral("农产品批发市场经营户"));
                cut << check(form);
                form.cxPageControl1->setCurrentWidget(form.tsCheckItems);
                form.btnAdd->click();
                setItemText(form.itemModel(), 0, "CheckProject", ProjectName);
                setItemText(form.itemModel(), 0, "CheckStandard", QStringLiteral("GB/T 5009.199-2003"));
                form.btnAdd->click();
                cut << check(form) << projectEditorCut(form.cxGrid1);
                form.reject();
            });
        };
        presenter.answer(true);  // each window is left with what was typed
        TfrmGCCheck::ShowGCCheckForm(nullptr, false, {});
        EXPECT_EQ(cut, QStringList()) << at << "定性定量检测";

        cut.clear();
        TFrmCheckOthersResult::beforeExec = [&](TFrmCheckOthersResult &form) {
            QTimer::singleShot(0, &form, [&] {
                typeIn(form.editor(QStringLiteral("cxDBVGResultMERFoodKind"), 0), QStringLiteral("食用农产品（畜禽）"));
                typeIn(form.editor(QStringLiteral("cxDBVGResultMERInspected"), 1),
                       QStringLiteral("农产品批发市场经营户"));
                form.btnAdd->click();
                setItemText(form.itemModel(), 0, "CheckProject", ProjectName);
                setItemText(form.itemModel(), 0, "ResultValue", QStringLiteral("0.05"));
                setItemText(form.itemModel(), 0, "VerdictID", QStringLiteral("2"));
                form.btnAdd->click();
                cut << check(form) << projectEditorCut(form.cxGrid1);
                form.reject();
            });
        };
        presenter.answer(true);
        TFrmCheckOthersResult::ShowCheckOthersResultForm(nullptr, false, {}, true);
        EXPECT_EQ(cut, QStringList()) << at << "其它速测法检测项目";

        cut.clear();
        TFrmCheckMeatResult::beforeExec = [&](TFrmCheckMeatResult &form) {
            QTimer::singleShot(0, &form, [&] {
                typeIn(form.editor(QStringLiteral("cxvgCheckMeatMERCompany"), 1), QStringLiteral("农产品批发市场经营户"));
                cut << check(form);
                form.btnExit->click();
            });
        };
        presenter.answer(true);
        TFrmCheckMeatResult::ShowCheckMeatResultForm(nullptr, false, {}, true);
        EXPECT_EQ(cut, QStringList()) << at << "瘦肉精检测";

        cut.clear();
        TfrmStatDaily::beforeExec = [&](TfrmStatDaily &form) {
            QTimer::singleShot(0, &form, [&] {
                typeIn(form.editor(QStringLiteral("cxDBVGResultMERFoodKind"), 0), QStringLiteral("其它类"));
                typeIn(form.editor(QStringLiteral("cxDBVGResultMERNum"), 1), QStringLiteral("毫升"));
                cut << check(form);
                form.reject();
            });
        };
        presenter.answer(true);
        TfrmStatDaily::ShowStatDailyForm(nullptr, false, {});
        EXPECT_EQ(cut, QStringList()) << at << "统计日报";
    }
    EXPECT_FALSE(presenter.pendingAnswers());
}
