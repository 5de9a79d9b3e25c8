#pragma once
// The editors of the food-check entries' item grids: the verdict as a list of the entry's verdict choices, and
// columns with picker buttons (a text line and its "…" buttons). A button first ends the edit, then calls back
// once the grid is calm again; the drop-down keys (Alt+Down, F4) in the text press the first button.
#include "foodcheck/FoodCheckItemModel.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <functional>

class TFoodCheckItemDelegate : public QStyledItemDelegate
{
public:
    using ButtonClicked = std::function<void(const QString &column, int button)>;
    // A text the user typed was written into an item (row, column).
    using Typed = std::function<void(int row, const QString &column)>;
    // buttons: the number of buttons by column name.
    TFoodCheckItemDelegate(QObject *parent, FoodCheckItemSource &entry, QHash<QString, int> buttons,
                           ButtonClicked clicked);

    void setTyped(Typed typed) { typed_ = std::move(typed); }

    // The least width of a column with buttons: a name of eight characters readable beside them; 0 for the others.
    int buttonColumnWidth(const QString &column, const QFontMetrics &metrics) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    FoodCheckItemSource &entry_;
    QHash<QString, int> buttons_;
    ButtonClicked clicked_;
    Typed typed_;
};
