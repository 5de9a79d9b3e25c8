/*
 * Builds the filter clauses of the food-check queries by appending to a QueryCondition, in the
 * order the routines are called. Records and Unsent chain several of them. A choice that matches
 * none of the known texts adds nothing, which leaves that filter open.
 */
#include "foodcheck/queries/FoodCheckFilters.h"

namespace FoodCheckFilters {

void CheckType(QueryCondition &c, int checkType)
{
    // The family number is bound as a parameter, not written into the text.
    c.add(QStringLiteral("checktype = ?"), {checkType});
}

void Records(QueryCondition &c, int checkType, const RecordFilter &f)
{
    CheckType(c, checkType);
    // Records adds the family, the period, then the five pickers; it never adds the sent flag.
    Dates(c, f.begin, f.end);
    Picked(c, QStringLiteral("GreatKind"), f.greatKind);
    Picked(c, QStringLiteral("LittleKind"), f.littleKind);
    Picked(c, QStringLiteral("Company"), f.company);
    Picked(c, QStringLiteral("CheckUser"), f.checker);
    Picked(c, QStringLiteral("Producer"), f.producer);
}

void Dates(QueryCondition &c, const QDate &begin, const QDate &end)
{
    c.fromDate(QStringLiteral("CheckDate"), begin).toDate(QStringLiteral("CheckDate"), end);
}

void Picked(QueryCondition &c, const QString &column, const QString &text)
{
    // Trimmed first, so a padded "全部" or a blank counts as not chosen.
    c.containsIfChosen(column, text.trimmed());
}

void Typed(QueryCondition &c, const QString &column, const QString &text)
{
    const QString t = text.trimmed();
    // Typed does its own blank check and uses a plain contains, so "全部" is searched for like any
    // text.
    if (!t.isEmpty())
        c.contains(column, t);
}

void SentFlag(QueryCondition &c, const QString &choice, const QString &column)
{
    // The column name is concatenated into the clause text; only the caller's code supplies it.
    // "否" matches both 0 and null.
    if (choice == QStringLiteral("是"))
        c.add(column + QStringLiteral(" = 1"));
    else if (choice == QStringLiteral("否"))
        c.add(column + QStringLiteral(" = 0 or ") + column + QStringLiteral(" is null"));
}

void Verdict(QueryCondition &c, const QString &choice, const QString &column)
{
    // Each verdict has two words, for result and for test-type reports; both map to the same id.
    if (choice == QStringLiteral("合格") || choice == QStringLiteral("阴性"))
        c.equals(column, 1);
    else if (choice == QStringLiteral("不合格") || choice == QStringLiteral("阳性"))
        c.equals(column, 2);
}

void Detected(QueryCondition &c, const QString &choice)
{
    const QString notDetected = QStringLiteral("未检出");
    // "0" counts as not detected, like "未检出". An item whose ResultValue is null satisfies neither
    // subquery, because SQL comparisons with null are not true.
    if (choice == notDetected)
        c.add(QStringLiteral("T_FoodCheck.FoodCheckID in (select FoodCheckID from T_FoodCheckItem where "
                             "ResultValue = ? or ResultValue = ?)"),
              {notDetected, QStringLiteral("0")});
    else if (choice == QStringLiteral("检出"))
        c.add(QStringLiteral("T_FoodCheck.FoodCheckID in (select FoodCheckID from T_FoodCheckItem where "
                             "ResultValue <> ? and ResultValue <> ?)"),
              {notDetected, QStringLiteral("0")});
}

QueryCondition Unsent(int checkType)
{
    QueryCondition c;
    CheckType(c, checkType);
    // An unset flag counts as unsent, the same as 0.
    c.add(QStringLiteral("IsSend is null or IsSend = 0"));
    return c;
}

}  // namespace FoodCheckFilters
