#pragma once
// The grid of an imported file's rows that the import windows share: a read-only model of the texts and the rows
// chosen for an import ("所有数据" or the selected ones, in file order).
#include "foundation/data/ExcelExchange.h"

#include <QList>

class QStandardItemModel;
class QObject;
class QTableView;

namespace ImportGrid {
// Fills `view` with the file's rows (several selectable, columns `columnWidth` wide).
QStandardItemModel *Show(QTableView *view, const TMemDataSet &file, int columnWidth);
QList<int> ChosenRows(const QTableView *view, bool all, int recordCount);
}  // namespace ImportGrid
