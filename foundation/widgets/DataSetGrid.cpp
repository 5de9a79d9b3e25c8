/*
 * Implements the grid helpers and the cell delegate. The delegate looks up the cell's column name,
 * lowercased, in its button-count and maximum-length tables: columns with buttons get a
 * TcxButtonCell whose clicks come out as buttonClicked with row and field, the others a plain
 * QLineEdit. A typed text reaches the data set only when it differs from the stored value.
 * BindDataSetGrid keeps the grid's current row and the data set's current row in step in both
 * directions.
 */
#include "foundation/widgets/DataSetGrid.h"

#include "foundation/data/DataSet.h"
#include "foundation/widgets/GridView.h"
#include "foundation/widgets/RefusedField.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace {
QString cellField(const QModelIndex &index)
{
    // A model that is not a TDataSet gives an empty field name, which matches no buttons and no
    // length limit.
    const auto *ds = qobject_cast<const TDataSet *>(index.model());
    return ds ? ds->fieldNames().value(index.column()).toLower() : QString();
}

QLineEdit *cellLine(QWidget *editor)
{
    if (auto *cell = qobject_cast<TcxButtonCell *>(editor))
        return cell->line();
    return qobject_cast<QLineEdit *>(editor);
}
}  // namespace

TButtonCellDelegate::TButtonCellDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QWidget *TButtonCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    const QString field = cellField(index);
    // A field missing from the table gives 0, so the cell gets a plain line edit.
    const int count = buttons_.value(field);
    // createEditor is const but emitting needs a non-const object; row and field are captured by
    // value when the editor is made.
    auto *self = const_cast<TButtonCellDelegate *>(this);
    const int row = index.row();
    auto *cell = count == 0 ? nullptr : new TcxButtonCell(parent, count, self, [self, row, field](int button) {
        emit self->buttonClicked(row, field, button);
    });
    QLineEdit *line = cell ? cell->line() : new QLineEdit(parent);
    // contains is checked because value() would give 0 for a field without a limit.
    if (maxLength_.contains(field))
        line->setMaxLength(maxLength_.value(field));
    return cell ? static_cast<QWidget *>(cell) : line;
}

void TButtonCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (QLineEdit *line = cellLine(editor))
        line->setText(TDataSet::ValueText(index.data(Qt::EditRole)));
}

void TButtonCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Only what the user typed: a value a picker set while the editor was open stays.
    QLineEdit *line = cellLine(editor);
    // isModified turns true only on user edits, not on setText by a picker; retyping the stored
    // text writes nothing, and typed is emitted only when setData accepts the value.
    if (line && line->isModified() && line->text() != TDataSet::ValueText(index.data(Qt::EditRole)) &&
        model->setData(index, line->text()))
        emit const_cast<TButtonCellDelegate *>(this)->typed(index.row(), cellField(index));
}

void BindDataSetGrid(QTableView *grid, TDataSet *dataSet)
{
    grid->setModel(dataSet);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Moving the current row opens no editor (the data set moves the grid too).
    QAbstractItemView::EditTriggers triggers(QAbstractItemView::AllEditTriggers);
    triggers &= ~QAbstractItemView::EditTriggers(QAbstractItemView::CurrentChanged);
    grid->setEditTriggers(triggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setDefaultSectionSize(20);
    // The row check stops the two handlers from echoing each other; the column stays, or is 0 when
    // the grid has no current cell.
    QObject::connect(dataSet, &TDataSet::currentRowChanged, grid, [grid, dataSet](int row) {
        if (row >= 0 && grid->currentIndex().row() != row)
            grid->setCurrentIndex(dataSet->index(row, qMax(0, grid->currentIndex().column())));
    });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [grid, dataSet](const QModelIndex &current) {
                         // When the data set refuses to move, for instance because a pending row's
                         // save failed, the grid is put back on the data set's row.
                         if (current.isValid() && current.row() != dataSet->currentRow() &&
                             !dataSet->setCurrentRow(current.row()))
                             grid->setCurrentIndex(dataSet->index(dataSet->currentRow(), current.column()));
                     });
}

void HideDataSetColumns(QTableView *grid, TDataSet *dataSet, const QStringList &fields)
{
    // Applied on every open; fields the data set does not have give -1 and are skipped.
    QObject::connect(dataSet, &TDataSet::opened, grid, [grid, dataSet, fields] {
        for (const QString &field : fields) {
            const int column = dataSet->fieldIndex(field);
            if (column >= 0)
                grid->setColumnHidden(column, true);
        }
    });
}

void EditDataSetCell(QTableView *grid, TDataSet *dataSet, const QString &field)
{
    // The index is invalid when there is no current row or the field is unknown, and nothing is
    // edited.
    const QModelIndex cell = dataSet->index(dataSet->currentRow(), dataSet->fieldIndex(field));
    if (!cell.isValid())
        return;
    // The cell is focused before editing so that the editor opens on it.
    RefusedField::FocusCell(grid, cell);
    grid->edit(cell);
}
