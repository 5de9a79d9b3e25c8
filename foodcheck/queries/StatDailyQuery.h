#pragma once
// The logic of the daily check reports' query window (T_StatDaily): its filters, the list's statement, the delete
// and the upload kind. The window (foodcheck/forms/QueryStatDaily) binds these.
#include "foodcheck/queries/QueryUpload.h"
#include "foundation/query/QueryCondition.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace StatDailyQuery {

struct Filter {
    QDate begin, end;                                         // a null date leaves that side open
    QString greatKind, littleKind, sampleName, checker;       // skipped when blank or "全部"
    QString isSend;                                           // "是", "否", "全部"
};

// Dates (the end day counts whole), kinds, sample, reporter, sent flag.
QueryCondition Condition(const Filter &filter);
// The reports with their unit and verdict names.
QString ListSelect(const QueryCondition &condition);
QStringList ShownFields();
QString Caption(const QString &field);

// Deletes one report; a failure leaves it and is only logged. True when deleted.
bool Delete(const QString &statDailyID);

// The reports as they are uploaded (package "v1DayReport", first server only, nothing stamped before the package,
// "上传完毕！" without a voice prompt; "您还没有选定数据!" when nothing is listed).
const UploadKind &Upload();

}  // namespace StatDailyQuery
