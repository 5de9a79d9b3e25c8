/*
 * Builds the recheck picker's choices and runs its single query. The query reads T_VRESULT rows
 * with their species name from T_SPECIALS, limited to the period, optionally split at the rate
 * threshold read from settings, and ordered by test time. Each row carries the rate as general
 * number text and the result's GUID for reopening it.
 */
#include "pesticide/CheckDataSel.h"

#include "foundation/text/DateText.h"
#include "foundation/settings/MyReg.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"

#include <QSqlQuery>

QStringList CheckDataSel::VerdictItems()
{
    return {QStringLiteral("不合格"), QStringLiteral("合格"), QStringLiteral("全部")};
}

QStringList CheckDataSel::ColumnCaptions()
{
    return {QStringLiteral("样品编号"), QStringLiteral("样品"), QStringLiteral("抑制率"), QStringLiteral("检测时间"),
            QStringLiteral("被检单位")};
}

QList<CheckDataSel::Row> CheckDataSel::Query(const QDate &from, const QDate &to, VerdictFilter filter)
{
    QList<Row> out;
    // Without a data module there is no connection to query, so the list is empty.
    if (!dmPublic)
        return out;
    QString sql = QStringLiteral(
        "select SampleNo, s.Specials, RATE, TIMEDO, COMPANY, VResultGUID from T_VRESULT as v "
        "left join T_SPECIALS as s on v.SpecialsID = s.SpecialsID where TIMEDO >= ? and TIMEDO <= ?");
    // The end is the day after `to` as a date text, so every time of `to` is inside.
    QVariantList params{DateText::FormatDate(from), DateText::FormatDate(to.addDays(1))};
    // Failed keeps rates strictly above the threshold and Passed keeps rates at or below it. A
    // rate exactly at the threshold (default text 50) therefore counts as passed. All adds no
    // condition.
    if (filter != VerdictFilter::All) {
        const QString rateNow = MyReg::ReadString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"),
                                                  false, QStringLiteral("50"));
        // A threshold that is no number cannot be compared: the list stays empty, as for any failing query.
        const auto threshold = NumberText::toDouble(rateNow);
        if (!threshold)
            return out;
        sql += filter == VerdictFilter::Failed ? QStringLiteral(" and RATE > ?") : QStringLiteral(" and RATE <= ?");
        params << *threshold;
    }
    sql += QStringLiteral(" order by TIMEDO");
    QSqlQuery q;
    if (!dmPublic->OpenQuery(q, sql, true, params))
        return out;
    // Every column is read as text except the rate. The rate goes through a double and is shown in
    // general notation, so a stored 45.50 appears as 45.5.
    while (q.next())
        out << Row{q.value(0).toString(), q.value(1).toString(), NumberText::general(q.value(2).toDouble()),
                   q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
    return out;
}
