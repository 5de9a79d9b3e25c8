/*
 * Chooses each item-grid cell's editor by the column name that the TFoodCheckItemModel behind the
 * index gives. VerdictID gets a combo of the entry's verdicts, and columns with a nonzero count in
 * buttons_ get a TcxButtonCell. Every other column gets the default editor. setEditorData and
 * setModelData follow the same three-way split, and sizeHint and buttonColumnWidth widen only the
 * button columns.
 */
#include "foodcheck/forms/ItemDelegate.h"

#include "foundation/widgets/GridView.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// The index of any other model yields no column name.
QString columnOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const TFoodCheckItemModel *>(index.model());
    return model ? model->columnName(index.column()) : QString();
}

// Room for a check project's name: eight characters, with the text line's frame and margins.
int readableNameWidth(const QFontMetrics &metrics)
{
    // The fixed sample text sets the width, and the 12 pixels cover the text line's frame and
    // margins.
    return metrics.horizontalAdvance(QStringLiteral("氨基甲酸酯类农药")) + 12;
}

}  // namespace

TFoodCheckItemDelegate::TFoodCheckItemDelegate(QObject *parent, FoodCheckItemSource &entry,
                                               QHash<QString, int> buttons, ButtonClicked clicked)
    : QStyledItemDelegate(parent)
    , entry_(entry)
    , buttons_(std::move(buttons))
    , clicked_(std::move(clicked))
{
}

QWidget *TFoodCheckItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    const QString column = columnOf(index);
    if (column == QLatin1String("VerdictID")) {
        auto *combo = new QComboBox(parent);
        // Each verdict pair shows its second member and keeps its first member as the item data
        // that setModelData writes back.
        for (const auto &verdict : entry_.itemVerdicts())
            combo->addItem(verdict.second, verdict.first);
        return combo;
    }
    const int buttons = buttons_.value(column);
    if (buttons == 0)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // createEditor is const, but the button callback needs the delegate. clicked_ is checked at
    // click time, so an empty callback just ignores the buttons.
    auto *self = const_cast<TFoodCheckItemDelegate *>(this);
    return new TcxButtonCell(parent, buttons, self, [self, column](int button) {
        if (self->clicked_)
            self->clicked_(column, button);
    });
}

int TFoodCheckItemDelegate::buttonColumnWidth(const QString &column, const QFontMetrics &metrics) const
{
    const int buttons = buttons_.value(column);
    // With three buttons of width 16 this is the name width plus 3 × 17 = 51 pixels.
    return buttons == 0 ? 0 : readableNameWidth(metrics) + buttons * (TcxButtonCell::ButtonWidth() + 1);
}

QSize TFoodCheckItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString column = columnOf(index);
    // The width is the larger of the default hint and the name width, plus the buttons, so a
    // button column's hint is never below buttonColumnWidth.
    if (const int buttons = buttons_.value(column))
        size.setWidth(qMax(size.width(), readableNameWidth(option.fontMetrics)) +
                      buttons * (TcxButtonCell::ButtonWidth() + 1));
    return size;
}

void TFoodCheckItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString value = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The stored text is turned into an int to match the combo's data. A value not among the
        // verdicts gives index -1, which leaves the combo with no current item.
        combo->setCurrentIndex(combo->findData(value.toInt()));
        return;
    }
    if (auto *cell = qobject_cast<TcxButtonCell *>(editor)) {
        cell->line()->setText(value);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TFoodCheckItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // With no current item nothing is written, so the item keeps its old value.
        if (combo->currentIndex() >= 0)
            model->setData(index, QString::number(combo->currentData().toInt()));
        return;
    }
    if (auto *cell = qobject_cast<TcxButtonCell *>(editor)) {
        // The model is written only when the text differs from the item, so typed_ fires for real
        // edits and not for merely leaving the cell.
        if (QLineEdit *line = cell->line(); line->text() != index.data(Qt::EditRole).toString()) {
            model->setData(index, line->text());
            if (typed_)
                typed_(index.row(), columnOf(index));
        }
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
