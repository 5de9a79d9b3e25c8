#pragma once
// The result history's files: the workbook (the listed rows twice and a cross table of species by company), the
// Word document from result.rtf and the text file. Each runs whole here, with its messages; the window only asks.
#include "foundation/query/QueryCondition.h"
#include "pesticide/StatTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QueryListModel;

namespace HistoryExports {

// Sheet "检测数据" and sheet "检测结果": the listed rows with the sheets' labels.
StatTable CheckDataSheet(QueryListModel &list);
StatTable CheckResultSheet(QueryListModel &list);
// Sheet "结果汇总": one row per species and, after "品名", four columns per inspected company (at most 400;
// a result without a company counts under "空"): passes, fails, all, and the pass rate "%.2f" ("0" for none).
// `remembered` is the list's condition (over the list's joins).
StatTable SummarySheet(const QueryCondition &remembered, double threshold);
inline constexpr int SummaryCompanyLimit = 400;
// Writes the three sheets and opens the workbook; the path, or empty on failure (shown by the writer).
QString ExportWorkbook(QueryListModel &list, const QueryCondition &remembered, double threshold);

// Fills result.rtf of the program folder with the variables and the list (data set "Vresult", every field of
// the list by name) into TMP/result<hhmmss>.rtf and opens it. On failure "转存失败！" (logged "SaveWordError").
QString ExportWord(QueryListModel &list, const QStringList &variables);

// After "确定文本形式导出当前检测数据": the text file in TMP/, "导出完毕", then the save dialog copies it to the
// chosen name (".txt" added when missing, an existing file replaced); the file in TMP/ is removed in every case.
// `progress` gets (done, total). Failures end the export silently. Returns the file written, or empty.
QString ExportText(QueryListModel &list, const std::function<void(int, int)> &progress = {});

}  // namespace HistoryExports
