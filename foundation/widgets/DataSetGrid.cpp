#include "foundation/widgets/DataSetGrid.h"

#include "foundation/data/DataSet.h"
#include "foundation/widgets/DropDownKeys.h"
#include "foundation/widgets/RefusedField.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaObject>
#include <QTableView>
#include <QToolButton>

namespace {
QString cellField(const QModelIndex &index)
{
    const auto *ds = qobject_cast<const TDataSet *>(index.model());
    return ds ? ds->fieldNames().value(index.column()).toLower() : QString();
}

QLineEdit *cellLine(QWidget *editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line;
    return editor->findChild<QLineEdit *>();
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
    const int count = buttons_.value(field);
    auto *line = new QLineEdit;
    if (maxLength_.contains(field))
        line->setMaxLength(maxLength_.value(field));
    if (count == 0) {
        line->setParent(parent);
        return line;
    }
    auto *box = new QWidget(parent);
    box->setAutoFillBackground(true);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    h->addWidget(line);
    box->setFocusProxy(line);
    const int row = index.row();
    for (int b = 0; b < count; ++b) {
        auto *button = new QToolButton(box);
        button->setText(QStringLiteral("…"));
        button->setObjectName(QStringLiteral("button%1").arg(b));
        h->addWidget(button);
        connect(button, &QToolButton::clicked, box, [this, box, row, field, b] {
            auto *self = const_cast<TButtonCellDelegate *>(this);
            emit self->commitData(box);
            emit self->closeEditor(box);
            // The editor is gone by the time the picker opens.
            QMetaObject::invokeMethod(
                self, [self, row, field, b] { emit self->buttonClicked(row, field, b); }, Qt::QueuedConnection);
        });
        if (b == 0)
            DropDownKeys::Bind(line, [button] { button->click(); });
    }
    return box;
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
    QObject::connect(dataSet, &TDataSet::currentRowChanged, grid, [grid, dataSet](int row) {
        if (row >= 0 && grid->currentIndex().row() != row)
            grid->setCurrentIndex(dataSet->index(row, qMax(0, grid->currentIndex().column())));
    });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [grid, dataSet](const QModelIndex &current) {
                         if (current.isValid() && current.row() != dataSet->currentRow() &&
                             !dataSet->setCurrentRow(current.row()))
                             grid->setCurrentIndex(dataSet->index(dataSet->currentRow(), current.column()));
                     });
}

void HideDataSetColumns(QTableView *grid, TDataSet *dataSet, const QStringList &fields)
{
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
    const QModelIndex cell = dataSet->index(dataSet->currentRow(), dataSet->fieldIndex(field));
    if (!cell.isValid())
        return;
    RefusedField::FocusCell(grid, cell);
    grid->edit(cell);
}
