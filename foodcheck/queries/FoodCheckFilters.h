#pragma once
// The filters of the food-check query windows on a QueryCondition, one routine per filter, so that each window
// adds its filters in its own order. Texts are trimmed; every value is bound: a quote finds the records containing
// it, while "%" and "_" typed by the user stay wildcards. Column names come from the caller's code.
#include "foundation/query/QueryCondition.h"

#include <QDate>
#include <QString>

namespace FoodCheckFilters {

// The filters at the top of every record query's panel.
struct RecordFilter {
    QDate begin, end;
    QString greatKind, littleKind, company, checker, producer;  // pickers ("全部" ignored)
    QString isSend;                                             // "是", "否", "全部"
};
// Records of the family (CheckType) within the period, of the picked kinds, company, checker and producer; the
// sent flag is the caller's, whose column may carry its table.
void Records(QueryCondition &c, int checkType, const RecordFilter &filter);

// Records of one family (CheckType).
void CheckType(QueryCondition &c, int checkType);
// CheckDate from the start of `begin` to the end of `end`; a null date leaves its side open.
void Dates(QueryCondition &c, const QDate &begin, const QDate &end);
// A picked name: column contains the text, unless it is blank or "全部".
void Picked(QueryCondition &c, const QString &column, const QString &text);
// A typed text: column contains it unless it is blank ("全部" is looked for as it stands).
void Typed(QueryCondition &c, const QString &column, const QString &text);
// "是": sent; "否": not sent (0 or empty); anything else: all. `column` may carry its table.
void SentFlag(QueryCondition &c, const QString &choice, const QString &column = QStringLiteral("IsSend"));
// "合格"/"阴性": VerdictID 1; "不合格"/"阳性": 2; anything else: all. `column` may carry its table.
void Verdict(QueryCondition &c, const QString &choice, const QString &column = QStringLiteral("VerdictID"));
// "未检出": records with an item whose result is "未检出" or "0"; "检出": records with an item of any other result;
// anything else: all. One such item is enough.
void Detected(QueryCondition &c, const QString &choice);
// The unsent records of a family (the uploads' "all unsent" selection).
QueryCondition Unsent(int checkType);

}  // namespace FoodCheckFilters
