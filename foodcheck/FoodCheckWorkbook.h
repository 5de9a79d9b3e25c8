#pragma once
// The workbook of the food-check query windows ("转存为Excel表格"): sheet "检测数据" with one row per listed record
// under 21 titles, and sheet "检测结果", a cross table of the records' items: one row per sample number, one column
// per check project in order of first appearance, the record's verdict in the last column "综合评定", and "未检出"
// for every project a sample was not tested on. Every cell is text. The workbook is written into the program
// folder's TMP/ and opened with the desktop's application.
#include "foundation/query/QueryListModel.h"

#include <QString>
#include <QStringList>

namespace FoodCheckWorkbook {

// The titles of sheet "检测数据" and the record column under each.
QStringList RecordTitles();
QStringList RecordFields();

// Writes the workbook of the list's records (one row per list row, in list order) and opens it. "您还没有选定数据！" without rows, "转存Excel失败！" on any failure (logged under "ExcelError").
bool Export(QueryListModel &list);
// The same into a given file, without opening it; false with the reason in `error`.
bool Write(QueryListModel &list, const QString &fileName, QString *error);

}  // namespace FoodCheckWorkbook
