/*
 * Helps the import dialogs show a file's rows. Show turns the field names and text records into a
 * read-only model on a view, and ChosenRows turns the view's state into the row numbers to import.
 */
#include "instruments/forms/ImportGrid.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>

namespace ImportGrid {

QStandardItemModel *Show(QTableView *view, const TMemDataSet &file, int columnWidth)
{
    // The view parents the model, so the model is freed with the view.
    auto *model = new QStandardItemModel(view);
    model->setHorizontalHeaderLabels(file.fieldNames);
    for (const QStringList &record : file.records) {
        QList<QStandardItem *> items;
        for (const QString &text : record) {
            auto *item = new QStandardItem(text);
            item->setEditable(false);
            items << item;
        }
        model->appendRow(items);
    }
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A width of zero or less keeps the view's default column widths.
    if (columnWidth > 0)
        for (int c = 0; c < model->columnCount(); ++c)
            view->setColumnWidth(c, columnWidth);
    return model;
}

QList<int> ChosenRows(const QTableView *view, bool all, int recordCount)
{
    QList<int> rows;
    if (all) {
        for (int r = 0; r < recordCount; ++r)
            rows << r;
        return rows;
    }
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows << index.row();
    // Selected rows come in click order, so sorting restores file order; with no selection the
    // list is empty.
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace ImportGrid
