#include "reports/CheckStatistics.h"

#include "foundation/DateText.h"
#include "foundation/NumberText.h"
#include "platform/ReportBoundary.h"
#include "reports/PublicDM.h"

#include <QSqlQuery>
#include <cmath>

namespace reportslib {

namespace {

// Day counts of the years 100 to 9999, the dates a caller can mean.
constexpr double FirstDay = -657434;
constexpr double LastDay = 2958465;

std::optional<QDate> dateOf(double days)
{
    if (!std::isfinite(days) || days < FirstDay || days > LastDay)
        return std::nullopt;
    const QDate date = DateText::FromDayCount(days).date();
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString dayText(double days)
{
    return QString::number(days, 'g', 17);
}

struct GroupColumns {
    const char *key;
    const char *name;
};

GroupColumns columnsOf(StatGrouping grouping)
{
    switch (grouping) {
    case StatGrouping::LittleKind:
        return {"coalesce(s.LittleKindID, '')", "max(l.LittleKind)"};
    case StatGrouping::Company:
        return {"coalesce(t.COMPANY, '')", "max(coalesce(t.COMPANY, ''))"};
    case StatGrouping::CompanyType:
        return {"coalesce(t.ICTNames, '')", "max(coalesce(t.ICTNames, ''))"};
    }
    return {"''", "''"};
}

// The summary columns of a group, in the order the rows read them.
const char *const SummaryColumns =
    "count(*), sum(t.SONGJIANBASENUM), "
    "sum(case when t.PROVIDERTYPE = 'QCARD' then 1 end), "
    "sum(case when coalesce(t.PROVIDERTYPE, '') <> '' and t.PROVIDERTYPE <> 'QCARD' then 1 end), "
    "sum(case when t.RATE >= ? then 1 end), "
    "sum(case when t.RATE >= ? then t.SONGJIANBASENUM end), "
    "sum(case when t.DealWithResult = '销毁' then t.DealWithAmount end)";

std::optional<double> optionalNumber(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

QList<StatRow> rows(StatGrouping grouping, const StatCondition &condition, bool detail, bool *ok)
{
    const GroupColumns g = columnsOf(grouping);
    QString sql = QStringLiteral("select %1 as k, %2 as g, ").arg(QLatin1String(g.key), QLatin1String(g.name));
    sql += detail ? QStringLiteral("coalesce(t.SpecialsID, '') as sk, max(s.Specials) as sn, ")
                  : QStringLiteral("'' as sk, '' as sn, ");
    sql += QStringLiteral("coalesce(t.Descript, '') as d, ") + QString::fromUtf8(SummaryColumns);
    sql += QStringLiteral(
        " from T_VRESULT as t left join T_SPECIALS as s on s.SpecialsID = t.SpecialsID"
        " left join T_LittleKind as l on l.LittleKindID = s.LittleKindID where 1 = 1");
    sql += condition.where;
    sql += detail ? QStringLiteral(" group by k, sk, d order by k, sn, sk, d") : QStringLiteral(" group by k, d order by k, d");
    QVariantList params{condition.rate, condition.rate};
    params += condition.params;

    QList<StatRow> out;
    QSqlQuery q;
    const bool opened = dmPublic && dmPublic->OpenDataSet(q, sql, params);
    if (ok)
        *ok = opened;
    if (!opened)
        return out;
    // Only the little kinds leave empty what no result fills.
    const bool zeroForEmpty = detail || grouping != StatGrouping::LittleKind;
    while (q.next()) {
        StatRow r;
        r.key = q.value(0).toString();
        r.group = q.value(1).toString();
        r.specialsKey = q.value(2).toString();
        r.specials = q.value(3).toString();
        r.descript = q.value(4).toString();
        r.sums = q.value(5).toLongLong();
        std::optional<double> *columns[] = {&r.basesums, &r.qcardsums, &r.yqsums, &r.badsums, &r.badmete, &r.xhsums};
        for (int i = 0; i < 6; ++i) {
            *columns[i] = optionalNumber(q.value(6 + i));
            if (zeroForEmpty && !*columns[i])
                *columns[i] = 0.0;
        }
        const double bad = r.badsums.value_or(0);
        r.badlv = r.sums > 0 && bad > 0 ? NumberText::rounded(bad / double(r.sums) * 100, 2) : 0;
        out.append(r);
    }
    return out;
}

}  // namespace

StatCondition StatCondition::Build(double dateFrom, double dateTo, double rate, const QString &checkUnit)
{
    StatCondition c;
    c.rate = rate;
    if (dateFrom != ReportBoundary::NoDateBound) {
        const auto from = dateOf(dateFrom);
        if (!from) {
            c.error = QStringLiteral("汇总开始时间无效：") + dayText(dateFrom);
            return c;
        }
        c.where += QStringLiteral(" and t.TIMEDO >= ?");
        c.params << DateText::FormatDate(*from);
        c.datesect = DateText::FormatDate(*from);
    }
    if (dateTo != ReportBoundary::NoDateBound) {
        const auto to = dateOf(dateTo);
        if (!to) {
            c.error = QStringLiteral("汇总结束时间无效：") + dayText(dateTo);
            return c;
        }
        // The whole last day counts, up to and with midnight after it (stored as a full date-time).
        c.where += QStringLiteral(" and t.TIMEDO <= ?");
        c.params << DateText::Format(QDateTime(to->addDays(1), QTime(0, 0)));
        c.datesect += QStringLiteral(" 至 ") + DateText::FormatDate(*to);
    }
    if (checkUnit != QStringLiteral("全部")) {
        c.where += QStringLiteral(" and t.CHECKUNIT = ?");
        c.params << checkUnit;
    }
    return c;
}

void StatTotals::add(const StatRow &row)
{
    sums += double(row.sums);
    basesums += row.basesums.value_or(0);
    qcardsums += row.qcardsums.value_or(0);
    yqsums += row.yqsums.value_or(0);
    badsums += row.badsums.value_or(0);
    badmete += row.badmete.value_or(0);
    xhsums += row.xhsums.value_or(0);
}

double StatTotals::rate() const
{
    return sums > 0 ? NumberText::rounded(badsums / sums * 100, 2) : 0;
}

QList<StatRow> StatGroupRows(StatGrouping grouping, const StatCondition &condition, bool *ok)
{
    return rows(grouping, condition, false, ok);
}

QList<StatRow> StatDetailRows(StatGrouping grouping, const StatCondition &condition, bool *ok)
{
    return rows(grouping, condition, true, ok);
}

QString StatNumber(const std::optional<double> &value)
{
    return value ? NumberText::general(*value) : QString();
}

}  // namespace reportslib
