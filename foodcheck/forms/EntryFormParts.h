#pragma once
// Parts the food-check entry windows share: date rows over stored date-times, and the item grid's set-up.
#include <QPair>
#include <QString>

class QAction;
class QEvent;
class QMenu;
class QTableView;
class QWidget;
class TFoodCheckItemModel;

namespace EntryFormParts {
// The date and time parts of a stored date-time; a text that is no date stays in the date part.
QPair<QString, QString> DateTimeParts(const QString &stored);
// A date row's text as the entry keeps it: the stored form of a date, else what was typed.
QString TypedDate(const QString &typed);

// The item grid of an entry: whole rows selected, every way into editing, the two key columns hidden, the context
// menu pmOperate with pmiAdd "增加" and pmiDelete "删除", and the current row followed into *currentItem.
struct ItemGrid {
    QMenu *menu;
    QAction *add;
    QAction *remove;
};
ItemGrid SetUpItemGrid(QWidget *form, QTableView *grid, TFoodCheckItemModel *model, int *currentItem);
// Whether focus came by the user's own way (a click, Tab, a shortcut), not moved by the program.
bool UserFocus(const QEvent *focusIn);
}  // namespace EntryFormParts
