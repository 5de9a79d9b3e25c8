#pragma once
// Parts the food-check entry windows share: date rows over stored date-times, rows of several editors, their
// buttons and frame, the station's read-only row, the end of a save, the question before an entry is left unsaved,
// and the modal run of a window made by a show routine.
#include "foodcheck/EntryValues.h"
#include "foundation/widgets/VerticalGrid.h"

#include <QDialog>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <initializer_list>

class EntryItemGrid;
class EntryRows;
class QBoxLayout;
class QPushButton;

namespace EntryFormParts {
// The date and time parts of a stored date-time; a text that is no date stays in the date part.
QPair<QString, QString> DateTimeParts(const QString &stored);
// A date row's text as the entry keeps it: the stored form of a date, else what was typed.
QString TypedDate(const QString &typed);

// A row of one editor of each kind; tips[i] is the caption of editor i + 1, shown before it and as its tool tip.
TcxMultiEditorRow *AddMultiRow(TcxVerticalGrid *grid, const char *name, const QString &caption,
                               std::initializer_list<TcxEditorKind> kinds, const QStringList &tips);

// The frame of an entry dialog that is one vertical grid (named gridName) over its buttons btnSave "保存(&S)" and
// btnExit "退出(&X)" on the right.
struct GridDialog {
    TcxVerticalGrid *grid;
    QPushButton *save;
    QPushButton *exit;
};
GridDialog BuildGridDialog(QDialog *dialog, const QString &gridName);
// An editor of a named row of the grid; nullptr when there is no such row.
TcxRowEditor *Editor(const TcxVerticalGrid *grid, const QString &rowName, int index = 0);

// Every list of the form's vertical grids as wide as its longest choice, so that no choice is cut.
void FitListsToContents(const QWidget *form);
// The height of an entry window: its grids scroll, so that it fits a screen 768 pixels high with its title bar.
constexpr int WindowHeight = 680;

// The read-only row of the station ([System] MyRegID): empty, it says where the station is set.
void ShowStationUnit(TcxRowEditor *editor);

// A named push button into the layout; Return never presses it.
QPushButton *AddButton(QWidget *parent, QBoxLayout *layout, const QString &name, const QString &caption);

// The captions a window shows an entry's columns under (its rows' for the record, its item grid's for the items),
// for the messages of refused values.
EntryValues::LabelOf Captions(const EntryRows &rows, const EntryItemGrid &items);
// After a refused save the keys go where the entry's refusal points, in sight (RefusedField): the editor of a
// record column, the cell of an item, or the item grid when the save wanted items.
void FocusRefused(const TEntryMemory &entry, const EntryRows &rows, EntryItemGrid &items);

// After a save: a saved record closes the window as accepted (the remembered rows were written with the save).
// True when it closed.
bool CloseWhenSaved(QDialog *window, TEntryMemory::SaveOutcome outcome);

// Leaving an entry window without saving (Esc, its cancel or exit button, closing it): when something was entered
// since the window was shown, the operator confirms "请确认数据已经保存，要清除吗" first; a second Esc answers no and
// keeps the entry. True when the window may close.
bool MayLeaveUnsaved(bool entered);
// The texts a text-bound entry keeps (one per binding), to tell whether anything was entered since a moment.
template <class Values, std::size_t N>
QStringList BoundTexts(const TcxTextBinding<Values> (&bindings)[N], const Values &values)
{
    QStringList texts;
    for (const TcxTextBinding<Values> &b : bindings)
        texts << values.*b.field;
    return texts;
}

// The modal loop of a window a show routine made and filled: beforeExec first (tests drive the window through
// it); true when the window was accepted.
template <class Window>
bool Exec(Window &window, const std::function<void(Window &)> &beforeExec)
{
    if (beforeExec)
        beforeExec(window);
    return window.exec() == QDialog::Accepted;
}
}  // namespace EntryFormParts
