#pragma once
// The result history's files: the workbook (the listed rows twice and a cross table of species by company), the
// Word document from result.rtf and the text file. Each is written on a worker from the list's own statement
// (ListStatement), read again on the worker's connection, so that a year of results neither freezes the window nor
// lands in memory: the workbook goes out row by row (XlsxWriter::Mode::RowByRow). The window asks, starts the work
// and tells the outcome.
#include "foundation/query/ListStatement.h"
#include "foundation/query/QueryCondition.h"
#include "pesticide/StatTable.h"

#include <QString>
#include <QStringList>

#include <functional>

class TaskControl;

namespace HistoryExports {

// What the exports read: the list as it stands, the condition of the last query that found rows, the window's
// threshold.
struct Source {
    ListStatement list;
    QueryCondition remembered;
    double threshold = 50;
};

// Sheet "结果汇总": one row per species and, after "品名", four columns per inspected company (at most 400;
// a result without a company counts under "空"): passes, fails, all, and the pass rate "%.2f" ("0" for none).
// `remembered` is the list's condition (over the list's joins). Read on the calling thread's connection.
StatTable SummarySheet(const QueryCondition &remembered, double threshold);
inline constexpr int SummaryCompanyLimit = 400;
// The same a species at a time: `labels` gets the column titles, then `row` each species' cells in UTF-8, in
// species order. False with SQLite's text when reading failed.
bool ForEachSummaryRow(const QueryCondition &remembered, double threshold, QStringList &labels,
                       const std::function<void(const QList<QByteArray> &row)> &row, QString *error = nullptr);

// The workbook: sheet "检测数据" (ids and numbers of each listed row; "检测员" names the checker, or gives the
// stored ID of one no longer in the user dictionary), sheet "检测结果" (the names of each listed row) and sheet
// "结果汇总", every cell as text, written row by row into `fileName`, which it replaces only once complete.
// Throws AppError on failure and TaskCancelled (leaving nothing under the name) on a cancel.
void WriteWorkbook(const Source &source, const QString &fileName, TaskControl *control);
// Labels of the first two sheets, in their order.
QStringList CheckDataLabels();
QStringList CheckResultLabels();

// Fills result.rtf of the program folder with the variables and the list (data set "Vresult": every field of the
// list by name, and the verdict "calcCheckResult" by `verdictThreshold`) into TMP/result<hhmmss>.rtf. The
// document; throws AppError (a missing template, a file that cannot be written) or TaskCancelled.
QString WriteWord(const ListStatement &list, const QStringList &variables, double verdictThreshold,
                  TaskControl *control);

}  // namespace HistoryExports
