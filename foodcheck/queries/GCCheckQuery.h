#pragma once
// The logic of the qualitative/quantitative query (records with CheckType 2): its filters in their order, the
// statements of its list and workbook, the delete and its upload kind. The window (foodcheck/forms/QueryCheckGC)
// binds these.
#include "foodcheck/queries/FoodCheckFilters.h"
#include "foodcheck/queries/QueryUpload.h"
#include "foundation/query/QueryCondition.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace GCCheckQuery {

// The query panel's values as the user left them.
struct Filter : FoodCheckFilters::RecordFilter {
    QString checkProject, proxyNo, sampleNo;                    // typed
    QString checkResult;                                        // "合格", "不合格", "全部"
    QString companyType;
    QString isCheckOut;                                         // "检出", "未检出", "全部"
    QString farmer;
};

// The records' condition: family, dates, the five pickers, sent flag, project, entrustment and sample numbers,
// verdict, company type, the detected filter, farmer.
QueryCondition Condition(const Filter &filter);
// The list, newest first (records of one moment by their key), one place for every record.
QString ListSelect(const QueryCondition &condition);
// The list as the workbook export reopens it, by sample number.
QString WorkbookSelect(const QueryCondition &condition);

// The list's shown fields in order and their captions.
QStringList ShownFields();
QString Caption(const QString &field);
// The grid's text of VerdictID: 1 "合格", 2 "不合格", anything else as it stands.
QString VerdictText(const QVariant &verdictId);


// Records of this family as they are uploaded (package "v2010_gc1", caller "FrmQueryGCCheck").
const UploadKind &Upload();

}  // namespace GCCheckQuery
