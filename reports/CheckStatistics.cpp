/*
 * Builds the condition of a pesticide-result summary and reads its rows in one grouped SQL
 * statement. Build turns the caller's day counts, rate and check unit into a where fragment with
 * bound marks. StatSummaryRows places that fragment after its own select list, binds the two rate
 * marks first, and folds each detail row (group, species, Descript) into the group row that shares
 * its StatLinkKey. finish then fills empty sums with 0 where the grouping asks for it and derives
 * the bad rate; StatTotals adds rows up for subtotals and the total line.
 */
#include "reports/CheckStatistics.h"

#include "foundation/text/DateText.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/CountedRows.h"
#include "platform/ReportBoundary.h"
#include "platform/WorkProgress.h"
#include "reports/PublicDM.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace reportslib {

namespace {

// Day counts of the years 100 to 9999, the dates a caller can mean.
constexpr double FirstDay = -657434;
constexpr double LastDay = 2958465;

// Rejects NaN, infinities and day counts outside FirstDay..LastDay before converting, and also any
// count that still yields an invalid QDate; an empty result makes Build report that bound as
// invalid.
std::optional<QDate> dateOf(double days)
{
    if (!std::isfinite(days) || days < FirstDay || days > LastDay)
        return std::nullopt;
    const QDate date = DateText::FromDayCount(days).date();
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Seventeen significant digits with 'g' keep the rejected double unrounded in the error text, e.g.
// 45000.25 prints as "45000.25".
QString dayText(double days)
{
    return QString::number(days, 'g', 17);
}

// key is the SQL expression the statement groups and orders by; name is an aggregate, so the
// printed text can stand in the grouped select.
struct GroupColumns {
    const char *key;
    const char *name;
};

// coalesce to '' puts NULL and empty keys in one group; the little-kind name is not coalesced, so
// a group without a little kind reads a NULL name, which toString turns into empty text.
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

// A SQL sum whose every input is NULL gives NULL; keeping it empty instead of 0 lets little-kind
// rows print a blank cell.
std::optional<double> optionalNumber(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// Empty plus empty stays empty; otherwise an empty side counts as 0, e.g. empty + 3 gives 3.
void addTo(std::optional<double> &sum, const std::optional<double> &value)
{
    if (value)
        sum = sum.value_or(0) + *value;
}

// With zeroForEmpty every empty sum becomes 0; badlv is badsums / sums x 100 rounded to 2
// decimals, e.g. 3 bad of 8 results gives 37.5, and 0 with no results or no bad ones.
void finish(StatRow &r, bool zeroForEmpty)
{
    if (zeroForEmpty)
        for (std::optional<double> *c : {&r.basesums, &r.qcardsums, &r.yqsums, &r.badsums, &r.badmete, &r.xhsums})
            if (!*c)
                *c = 0.0;
    const double bad = r.badsums.value_or(0);
    r.badlv = r.sums > 0 && bad > 0 ? NumberText::rounded(bad / double(r.sums) * 100, 2) : 0;
}

}  // namespace

// Each bound adds one mark to where and its value to params in the same order, keeping them
// aligned; at the first invalid bound it returns with error set, holding only what was built
// before it.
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
        // Without a lower bound datesect was empty, so it becomes " 至 " and the end date.
        c.datesect += QStringLiteral(" 至 ") + DateText::FormatDate(*to);
    }
    // Only the exact text "全部" skips the filter; any other text, empty included, keeps just the
    // results whose CHECKUNIT equals it.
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

// Sets *ok to false and returns no rows when dmPublic is missing or the statement cannot be
// opened; a failed progress count only leaves the progress undescribed.
StatRows StatSummaryRows(StatGrouping grouping, const StatCondition &condition, bool *ok)
{
    const GroupColumns g = columnsOf(grouping);
    // The statement hands back no row before it has read every result of the period: the results it reads are the
    // steps of the call's progress.
    if (dmPublic) {
        QSqlQuery count;
        if (dmPublic->OpenQuery(count, QStringLiteral("select count(*) from T_VRESULT as t where 1 = 1") + condition.where,
                                true, condition.params) &&
            count.next()) {
            WorkProgress::Describe(QStringLiteral("已统计 %1 / %2 条"));
            WorkProgress::Step(0, count.value(0).toLongLong());
        }
    }
    // Columns 0 to 4 are k, g, sk, sn and d; 5 is count(*) and 6 to 11 the six sums of
    // SummaryColumns, which the loop reads by those positions.
    QString sql = QStringLiteral("select %1 as k, %2 as g, coalesce(t.SpecialsID, '') as sk, max(s.Specials) as sn, "
                                 "coalesce(t.Descript, '') as d, ")
                      .arg(QLatin1String(g.key), QLatin1String(g.name));
    sql += QString::fromUtf8(SummaryColumns);
    sql += QStringLiteral(
        " from T_VRESULT as t left join T_SPECIALS as s on s.SpecialsID = t.SpecialsID"
        " left join T_LittleKind as l on l.LittleKindID = s.LittleKindID where 1 = 1");
    sql += condition.where;
    sql += QStringLiteral(" and ") + CountedRows::Clause();
    // Grouping by k, sk and d gives one result row per group, species and Descript; the order
    // lists the details by group key, then species name.
    sql += QStringLiteral(" group by k, sk, d order by k, sn, sk, d");
    // The two rate marks sit in the select list, before every mark of the condition, so their
    // values are bound first.
    QVariantList params{condition.rate, condition.rate};
    params += condition.params;

    StatRows out;
    QSqlQuery q;
    const bool opened = dmPublic && dmPublic->OpenDataSet(q, sql, params);
    if (ok)
        *ok = opened;
    if (!opened)
        return out;
    QHash<QString, qsizetype> groupOf;
    while (q.next()) {
        StatRow r;
        r.key = q.value(0).toString();
        r.group = q.value(1).toString();
        r.specialsKey = q.value(2).toString();
        r.specials = q.value(3).toString();
        r.descript = q.value(4).toString();
        r.sums = q.value(5).toLongLong();
        std::optional<double> *columns[] = {&r.basesums, &r.qcardsums, &r.yqsums, &r.badsums, &r.badmete, &r.xhsums};
        for (int i = 0; i < 6; ++i)
            *columns[i] = optionalNumber(q.value(6 + i));
        // The first detail row of a link becomes its group row, stripped of the species fields;
        // later rows with the same link, whatever their case, add into it.
        const QString link = StatLinkKey(r);
        auto found = groupOf.find(link);
        if (found == groupOf.end()) {
            StatRow group = r;
            group.specialsKey.clear();
            group.specials.clear();
            groupOf.insert(link, out.groups.size());
            out.groups.append(group);
        } else {
            StatRow &group = out.groups[*found];
            group.sums += r.sums;
            addTo(group.basesums, r.basesums);
            addTo(group.qcardsums, r.qcardsums);
            addTo(group.yqsums, r.yqsums);
            addTo(group.badsums, r.badsums);
            addTo(group.badmete, r.badmete);
            addTo(group.xhsums, r.xhsums);
        }
        out.details.append(r);
    }
    // Only the little kinds leave empty what no result fills.
    for (StatRow &r : out.groups)
        finish(r, grouping != StatGrouping::LittleKind);
    for (StatRow &r : out.details)
        finish(r, true);
    // Groups are ordered by key and then Descript, ignoring case; the sort is stable, so ties keep
    // the statement's order, and the details keep that order as well.
    std::stable_sort(out.groups.begin(), out.groups.end(), [](const StatRow &a, const StatRow &b) {
        const int byKey = a.key.compare(b.key, Qt::CaseInsensitive);
        return byKey != 0 ? byKey < 0 : a.descript.compare(b.descript, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// The 0x1f character between key and Descript keeps key "a" with Descript "bc" apart from key "ab"
// with Descript "c"; lower case lets texts that differ only in case share a link.
QString StatLinkKey(const StatRow &row)
{
    return (row.key + QChar(0x1f) + row.descript).toLower();
}

// An empty value prints as empty text, so a blank little-kind column does not show 0.
QString StatNumber(const std::optional<double> &value)
{
    return value ? NumberText::general(*value) : QString();
}

}  // namespace reportslib
