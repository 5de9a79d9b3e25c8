// The common widgets at the keyboard: a vertical grid's Tab order follows its rows with each editor's buttons after it
// and passes read-only editors, and an editor Tab enters from outside the grid is scrolled into sight; a date editor's
// (and a date box's) calendar and a button editor's picker open on Alt+Down and F4; a grid edited in place (plain
// cells or cells with a button) is entered at its current row and left by Tab past its last cell, either way; a
// window's save key is Alt+S also where another caption carries S; the wheel over a list, number or date box without
// the focus scrolls the form, changes nothing and leaves the focus where it is; a date typed key by key reads as
// typed in every kind of date box.
#include "tests/support/FocusChain.h"
#include "tests/support/Keyboard.h"
#include "tests/support/Wheel.h"

#include "foundation/settings/Clock.h"
#include "foundation/widgets/CalendarPopup.h"
#include "foundation/widgets/DateBox.h"
#include "foundation/widgets/DateEdit.h"
#include "foundation/widgets/GridView.h"
#include "foundation/widgets/OptionalDateEdit.h"
#include "foundation/widgets/VerticalGrid.h"
#include "foundation/widgets/WindowKeys.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using Keyboard::press;
using Keyboard::type;

// A form of one vertical grid, shown and active.
struct GridForm : QWidget {
    TcxVerticalGrid *grid = new TcxVerticalGrid(this);
    GridForm()
    {
        auto *v = new QVBoxLayout(this);
        v->addWidget(grid);
        resize(500, 400);
    }
    void up()
    {
        show();
        QApplication::setActiveWindow(this);
    }
    QWidget *line(TcxCustomRow *row, int index = 0) { return row->editor(index)->lineEdit(); }
};

}  // namespace

TEST(KeyboardWidgetsTest, GridTabsThroughRowsEachEditorBeforeItsButtonsAndPassesReadOnlyOnes)
{
    GridForm form;
    TcxVerticalGrid *g = form.grid;
    auto *kind = g->addEditorRow(QStringLiteral("rowKind"), QStringLiteral("大类"), TcxEditorKind::PickList);
    auto *sample = g->addEditorRow(QStringLiteral("rowSample"), QStringLiteral("样品"), TcxEditorKind::ButtonEdit);
    sample->editor()->setButtonCount(2);
    auto *station = g->addEditorRow(QStringLiteral("rowStation"), QStringLiteral("检测单位"), TcxEditorKind::Text);
    station->editor()->setReadOnly(true);
    auto *date = g->addEditorRow(QStringLiteral("rowDate"), QStringLiteral("日期"), TcxEditorKind::Date);
    // A button added after the rows stands beside its list and comes right after it.
    AddEditorButton(kind->editor(), QStringLiteral("维护"));
    form.up();
    FocusChain chain(&form);
    chain.walk(kind->editor()->widget());
    EXPECT_EQ(chain.names(), QStringList({"rowKind0", "rowKind0Button", "rowSample0/QLineEdit", "button0", "button1", "rowDate0"}))
        << chain.describe().toStdString();
    EXPECT_TRUE(chain.problems().isEmpty()) << chain.describe().toStdString();
    // The focus given to a button editor goes to its text, and a read-only editor still takes a click's focus.
    sample->editor()->widget()->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), form.line(sample));
    EXPECT_EQ(station->editor()->lineEdit()->focusPolicy(), Qt::ClickFocus);
    Q_UNUSED(date)
}

TEST(KeyboardWidgetsTest, GridEditorEnteredFromOutsideIsScrolledIntoSight)
{
    QWidget form;
    auto *v = new QVBoxLayout(&form);
    auto *before = new QLineEdit(&form);
    auto *grid = new TcxVerticalGrid(&form);
    QList<TcxEditorRow *> rows;
    for (int i = 0; i < 30; ++i)
        rows << grid->addEditorRow(QStringLiteral("row%1").arg(i), QStringLiteral("字段%1").arg(i),
                                   TcxEditorKind::Text);
    auto *after = new QLineEdit(&form);
    for (QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(grid), static_cast<QWidget *>(after)})
        v->addWidget(w);
    form.resize(400, 250);
    form.show();
    QApplication::setActiveWindow(&form);
    const auto inSight = [grid](TcxEditorRow *row) {
        const QWidget *line = row->editor()->lineEdit();
        const QRect shown(line->mapTo(grid->viewport(), QPoint(0, 0)), line->size());
        return grid->viewport()->rect().contains(shown);
    };
    // Shift+Tab from the field after the grid: its last editor, with the grid at its top.
    QScrollBar *bar = grid->verticalScrollBar();
    bar->setValue(bar->minimum());
    after->setFocus();
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(rows.last()->editor()->lineEdit()->hasFocus());
    EXPECT_TRUE(inSight(rows.last()));
    // Tab from the field before it: its first editor, with the grid at its bottom.
    bar->setValue(bar->maximum());
    before->setFocus();
    press(Qt::Key_Tab);
    ASSERT_TRUE(rows.first()->editor()->lineEdit()->hasFocus());
    EXPECT_TRUE(inSight(rows.first()));
}

TEST(KeyboardWidgetsTest, DateCalendarAndButtonPickerOpenOnTheDropDownKeys)
{
    Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    GridForm form;
    auto *date = form.grid->addEditorRow(QStringLiteral("rowDate"), QStringLiteral("日期"), TcxEditorKind::Date);
    auto *picked = form.grid->addEditorRow(QStringLiteral("rowPick"), QStringLiteral("产地"), TcxEditorKind::ButtonEdit);
    form.up();
    QSignalSpy edited(date->editor(), &TcxRowEditor::edited);

    // Empty: the calendar opens on today; Right and Return take the next day, as if typed.
    form.line(date)->setFocus();
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(CalendarPopup::Open(), nullptr);
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    EXPECT_EQ(CalendarPopup::Open(), nullptr);
    EXPECT_EQ(date->editor()->displayText(), QStringLiteral("2026-03-06"));
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), form.line(date));
    // F4 opens it on the day shown; Esc leaves the field as it was.
    press(Qt::Key_F4);
    ASSERT_NE(CalendarPopup::Open(), nullptr);
    EXPECT_EQ(CalendarPopup::Open()->selectedDate(), QDate(2026, 3, 6));
    press(Qt::Key_Left);
    press(Qt::Key_Escape);
    EXPECT_EQ(CalendarPopup::Open(), nullptr);
    EXPECT_EQ(date->editor()->displayText(), QStringLiteral("2026-03-06"));
    EXPECT_EQ(edited.count(), 1);
    // A read-only date keeps its day.
    date->editor()->setReadOnly(true);
    form.line(date)->setFocus();
    press(Qt::Key_F4);
    EXPECT_EQ(CalendarPopup::Open(), nullptr);

    // A date box of a filter, blank: the same calendar, on today.
    auto *box = new TcxDateEdit(&form);
    form.layout()->addWidget(box);
    box->show();
    box->setFocus();
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(CalendarPopup::Open(), nullptr);
    EXPECT_EQ(CalendarPopup::Open()->selectedDate(), QDate(2026, 3, 5));
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    EXPECT_EQ(box->value(), QDate(2026, 3, 6));
    EXPECT_TRUE(box->hasFocus());
    // A date box that may stay empty (the upload windows' periods) likewise.
    auto *optional = new OptionalDateEdit(&form);
    form.layout()->addWidget(optional);
    optional->show();
    optional->setFocus();
    press(Qt::Key_F4);
    ASSERT_NE(CalendarPopup::Open(), nullptr);
    EXPECT_EQ(CalendarPopup::Open()->selectedDate(), QDate(2026, 3, 5));
    press(Qt::Key_Return);
    EXPECT_EQ(optional->value(), std::optional<QDate>(QDate(2026, 3, 5)));

    QSignalSpy clicked(picked->editor(), &TcxRowEditor::buttonClicked);
    form.line(picked)->setFocus();
    press(Qt::Key_Down, Qt::AltModifier);
    press(Qt::Key_F4);
    press(Qt::Key_Down);  // the arrow alone moves nowhere
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked[0][0].toInt(), 0);
}

namespace {
// Cells edited in a text line with a picker button beside it, as the item grids' projects are.
struct ButtonCellDelegate : QStyledItemDelegate {
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return new TcxButtonCell(parent, 1, const_cast<ButtonCellDelegate *>(this), [](int) {});
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<TcxButtonCell *>(editor)->line()->setText(index.data().toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<TcxButtonCell *>(editor)->line()->text());
    }
};
}  // namespace

TEST(KeyboardWidgetsTest, EditedGridIsLeftByTabPastItsLastCellEitherWay)
{
    for (const bool buttonCells : {false, true}) {
        SCOPED_TRACE(buttonCells ? "cells with a button" : "plain cells");
        QWidget form;
        auto *v = new QVBoxLayout(&form);
        auto *before = new QLineEdit(&form);
        before->setObjectName(QStringLiteral("before"));
        auto *grid = new TcxGridView(&form);
        QStandardItemModel cells(2, 2);
        grid->setModel(&cells);
        ButtonCellDelegate withButtons(grid);
        if (buttonCells)
            grid->setItemDelegate(&withButtons);
        grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
        auto *after = new QLineEdit(&form);
        after->setObjectName(QStringLiteral("after"));
        for (QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(grid), static_cast<QWidget *>(after)})
            v->addWidget(w);
        form.show();
        QApplication::setActiveWindow(&form);
        before->setFocus();
        auto tabs = [&](Qt::KeyboardModifiers modifiers, std::initializer_list<QPair<int, int>> cellsOnTheWay) {
            for (const auto &[row, column] : cellsOnTheWay) {
                press(Qt::Key_Tab, modifiers);
                EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget())) << row << "," << column;
                EXPECT_EQ(grid->currentIndex(), cells.index(row, column));
            }
            press(Qt::Key_Tab, modifiers);
        };
        // Into the grid at its first cell, cell by cell, then out to the next field; what was typed on the way is
        // in the cells.
        press(Qt::Key_Tab);
        type(QStringLiteral("GB2763"));
        tabs(Qt::NoModifier, {{0, 1}, {1, 0}, {1, 1}});
        EXPECT_EQ(QApplication::focusWidget(), after);
        EXPECT_EQ(cells.index(0, 0).data().toString(), QStringLiteral("GB2763"));
        // Back into its current row at the last cell, and out before the first.
        tabs(Qt::ShiftModifier, {{1, 1}, {1, 0}, {0, 1}, {0, 0}});
        EXPECT_EQ(QApplication::focusWidget(), before);
        // Tab in again: the current row's first cell.
        grid->setCurrentIndex(cells.index(1, 1));
        before->setFocus();
        tabs(Qt::NoModifier, {{1, 0}, {1, 1}});
        EXPECT_EQ(QApplication::focusWidget(), after);
    }
}

TEST(KeyboardWidgetsTest, AltSSavesWhereAnotherCaptionCarriesS)
{
    QWidget form;
    auto *v = new QVBoxLayout(&form);
    auto *field = new QLineEdit(&form);
    auto *model = new QPushButton(QStringLiteral("模板(&S)"), &form);
    auto *save = new QPushButton(QStringLiteral("保存(&S)"), &form);
    auto *add = new QPushButton(QStringLiteral("增加(&A)"), &form);
    for (QWidget *w : std::initializer_list<QWidget *>{field, model, save, add})
        v->addWidget(w);
    WindowKeys::BindSave(save, {model});
    WindowKeys::BindLetters({add});
    form.show();
    QApplication::setActiveWindow(&form);
    QSignalSpy saved(save, &QPushButton::clicked), modelled(model, &QPushButton::clicked),
        added(add, &QPushButton::clicked);
    field->setFocus();
    // Each key presses at once, and the focus leaves the field being typed, so that what it holds counts.
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), save);
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(saved.count(), 2);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(modelled.count(), 0);
    // The captions stay as they were; a disabled save is not pressed.
    EXPECT_EQ(model->text(), QStringLiteral("模板(&S)"));
    save->setEnabled(false);
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(saved.count(), 2);
}

TEST(KeyboardWidgetsTest, WheelOverAnUnfocusedBoxScrollsTheFormAndChangesNothing)
{
    QWidget form;
    auto *v = new QVBoxLayout(&form);
    auto *area = new QScrollArea(&form);
    area->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    auto *list = new QComboBox(body);
    list->addItems({QStringLiteral("销毁"), QStringLiteral("退货"), QStringLiteral("暂扣")});
    auto *number = new QSpinBox(body);
    auto *other = new QLineEdit(body);
    rows->addWidget(other);
    rows->addWidget(list);
    rows->addWidget(number);
    for (int i = 0; i < 30; ++i)
        rows->addWidget(new QLineEdit(body));
    area->setWidget(body);
    v->addWidget(area);
    form.resize(300, 200);
    form.show();
    QApplication::setActiveWindow(&form);
    QScrollBar *bar = area->verticalScrollBar();
    other->setFocus();
    // A list made editable and a date box too: a wheel over them reaches their inner line first.
    auto *typed = new QComboBox(body);
    typed->setEditable(true);
    typed->addItems({QStringLiteral("合格"), QStringLiteral("不合格")});
    auto *date = new QDateEdit(QDate(2026, 3, 5), body);
    rows->insertWidget(3, typed);
    rows->insertWidget(4, date);
    typed->show();
    date->show();
    for (QWidget *box : std::initializer_list<QWidget *>{list, number, typed, date}) {
        bar->setValue(bar->minimum());
        const int top = bar->value();
        Wheel::turn(box);
        EXPECT_GT(bar->value(), top) << box->metaObject()->className();
        EXPECT_TRUE(other->hasFocus()) << box->metaObject()->className();
    }
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(number->value(), 0);
    EXPECT_EQ(typed->currentIndex(), 0);
    EXPECT_EQ(date->date(), QDate(2026, 3, 5));
    // With the focus the box takes the wheel, as Qt's boxes do.
    list->setFocus();
    Wheel::turn(list);
    EXPECT_EQ(list->currentIndex(), 1);
}

TEST(KeyboardWidgetsTest, DateOrTimeTypedKeyByKeyReadsAsTypedInEveryBox)
{
    Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    QWidget form;
    auto *v = new QVBoxLayout(&form);
    auto *before = new QLineEdit(&form);
    // Each kind of date box, holding a date or none, and a time box.
    auto *plain = new DateBox(QDate(2026, 12, 12), &form);
    auto *blankFilter = new TcxDateEdit(&form);
    auto *filter = new TcxDateEdit(&form);
    filter->setValue(QDate(2026, 12, 31));
    auto *blankPeriod = new OptionalDateEdit(&form);
    auto *period = new OptionalDateEdit(QDate(2026, 3, 5), &form);
    auto *time = new TimeBox(&form);
    time->setTime(QTime(12, 34, 56));
    const QList<QDateTimeEdit *> boxes{plain, blankFilter, filter, blankPeriod, period, time};
    auto *after = new QLineEdit(&form);
    v->addWidget(before);
    for (QDateTimeEdit *box : boxes)
        v->addWidget(box);
    v->addWidget(after);
    form.show();
    QApplication::setActiveWindow(&form);
    using Typed = std::pair<const char *, const char *>;   // the keys and what the box then holds
    const QList<Typed> dates = {
        {"2025-01-01", "2025-01-01"}, {"20250101", "2025-01-01"}, {"2026-02-28", "2026-02-28"},
        {"20260228", "2026-02-28"},   {"2026-1-5", "2026-01-05"}, {"2026/12/31", "2026-12-31"},
        {"2025.3.01", "2025-03-01"},  {"2024-02-29", "2024-02-29"},
    };
    const QList<Typed> times = {
        {"00:10:05", "00:10:05"}, {"001005", "00:10:05"}, {"1:2:3", "01:02:03"}, {"23.59.59", "23:59:59"},
        {"7:05:00", "07:05:00"},
    };
    QList<QDateTime> kept;
    for (QDateTimeEdit *box : boxes)
        kept << box->dateTime();
    // How the keys reach the box: Tab from the field before it, Shift+Tab from the field after it, or Ctrl+A once in.
    enum class Entry { Tab, Backtab, SelectAll };
    for (const Entry entry : {Entry::Tab, Entry::Backtab, Entry::SelectAll}) {
        for (int b = 0; b < boxes.size(); ++b) {
            QDateTimeEdit *box = boxes[b];
            for (const auto &[text, shown] : box == time ? times : dates) {
                box->setDateTime(kept[b]);
                if (entry == Entry::SelectAll) {
                    box->setFocus(Qt::MouseFocusReason);
                    press(Qt::Key_A, Qt::ControlModifier);
                } else {
                    // Every other box passed by: the keys go to the next stop.
                    for (QDateTimeEdit *other : boxes)
                        other->setEnabled(other == box);
                    (entry == Entry::Tab ? before : after)->setFocus();
                    press(Qt::Key_Tab, entry == Entry::Tab ? Qt::NoModifier : Qt::ShiftModifier);
                    for (QDateTimeEdit *other : boxes)
                        other->setEnabled(true);
                }
                ASSERT_TRUE(box->hasFocus()) << b;
                type(QString::fromLatin1(text));
                press(Qt::Key_Tab);   // a last part that could take one more digit ("3" of the seconds) is done then
                EXPECT_EQ(box->dateTime().toString(box->displayFormat()), QLatin1String(shown))
                    << "box " << b << " entry " << int(entry) << " typed " << text;
            }
        }
    }
    Clock::reset();
}
