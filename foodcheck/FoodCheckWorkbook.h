#pragma once
// The workbook of the food-check query windows ("转存为Excel表格"): sheet "检测数据" with one row per listed record
// under 21 titles, and sheet "检测结果", a cross table of the records' items: one row per sample number, one column
// per check project in order of first appearance, the record's verdict in the last column "综合评定", and "未检出"
// for every project a sample was not tested on. Every cell is text; "检测人" names the checker where the record
// keeps a user's ID. The workbook is written row by row on the window's worker from the records' own statement
// (the window's list stays as it is) into the program folder's TMP/, and opened with the desktop's application.
#include "foundation/data/BackgroundTask.h"
#include "foundation/query/ListStatement.h"

#include <QString>
#include <QStringList>

namespace FoodCheckWorkbook {

// The titles of sheet "检测数据" and the record column under each.
QStringList RecordTitles();
QStringList RecordFields();

// Writes the workbook of the records (one row per row of the statement, in its order) on the window's worker and
// opens it. "您还没有选定数据！" without rows, "转存Excel失败！" on any failure (logged under "ExcelError"); a
// cancel leaves no file. True when the writing started.
bool Export(const TaskRunner &run, const ListStatement &records);
// The same into a given file, without opening it, on the calling thread's connection; throws AppError on failure
// and TaskCancelled on a cancel (nothing left under the name either way).
void Write(const ListStatement &records, const QString &fileName, TaskControl *control = nullptr);

}  // namespace FoodCheckWorkbook
