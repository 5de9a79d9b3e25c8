#pragma once
// The logic of the other-methods query (records with CheckType 1, and in clenbuterol mode only the clenbuterol
// records): its filters in their order, the statements of its list and workbook, the grid's verdict text, the
// upload kind and the Word document of the list. The window (foodcheck/forms/QueryCheckOthers) binds these.
#include "foodcheck/queries/FoodCheckFilters.h"
#include "foodcheck/queries/QueryUpload.h"
#include "foundation/data/BackgroundTask.h"
#include "foundation/query/ListStatement.h"
#include "foundation/query/QueryCondition.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace OthersCheckQuery {

// The query panel's values as the user left them.
struct Filter : FoodCheckFilters::RecordFilter {
    bool clenbuterol = false;
    QString sampleAddress;                                      // typed ("全部" looked for as it stands)
    QString verdict;                                            // "合格"/"阴性", "不合格"/"阳性", "全部"
    QString sampleNo;
    QString earCode, checkCardNo, checkMethod;                  // clenbuterol mode only
};

// The records' condition: family, dates, the five pickers, sent flag, sample address, verdict, sample number; in
// clenbuterol mode then the clenbuterol records only, ear tag, certificate and method (matched as typed, skipped
// when blank or "全部"). Columns that the items share carry the record's table.
QueryCondition Condition(const Filter &filter);
// The list: one row per item (a record without items once), newest first, with the item's result and project; an
// item by its entry number, a record without items by its key, so that every row has its place.
QString ListSelect(const QueryCondition &condition);
// The workbook's records, one row each, by sample number.
QString WorkbookSelect(const QueryCondition &condition);

// The grid's columns in order and their captions.
QStringList ShownFields(bool clenbuterol);
QString Caption(const QString &field);
// VerdictID as the grid shows it: 2 "不合格" ("阳性"), anything else (empty too) "合格" ("阴性").
QString VerdictText(const QVariant &verdictId, bool clenbuterol);

// Records of this family as they are uploaded (package "v2010_uc1", caller "FrmQueryCheckOthers").
const UploadKind &Upload();

// The Word document's template in the program folder.
inline const QString WordTemplate = QStringLiteral("resultother.rtf");
// The document's variables as "name=value" lines: the dates, the passed rows (VerdictID 1), the others, all rows,
// the station's check unit and the pass rate ("%.2f", "100" without rows). Rows are the list's rows, counted on
// the calling thread's connection.
QStringList WordVariables(const ListStatement &list, const QDate &begin, const QDate &end);
// Fills the template with the variables and the list's rows (data set "ADOQuery1") into TMP/result<hhmmss>.rtf on
// the calling thread (ListWordDocument); the document. Throws AppError, or TaskCancelled.
QString WriteWord(const ListStatement &list, const QDate &begin, const QDate &end, TaskControl *control = nullptr);
// The window's "转存为Word文件": "您还没有选定数据!" without rows; the document written on the window's worker
// (`run`) and opened (SavedDocument); "转存失败！" on a failure (logged under "SaveWordError"). True when the
// writing started.
bool SaveWord(const TaskRunner &run, const ListStatement &list, const QDate &begin, const QDate &end);

}  // namespace OthersCheckQuery
