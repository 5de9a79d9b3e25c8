#pragma once
// The summaries of pesticide results (T_VRESULT) over a period, as rows: per little kind, inspected company or
// company type and Descript, and per group, species and Descript beneath. Each row counts its own results: the
// group key and Descript (empty and NULL alike) decide which, and every key compares NULL-safely. Every value is
// bound.
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace reportslib {

// The period, check unit and threshold of a summary, from the exports' arguments.
struct StatCondition {
    QString where;         // " and ..." over T_VRESULT as t, with ? marks
    QVariantList params;   // for the marks of where, in order
    double rate = 0;       // a result at or above it is bad
    QString datesect;      // "from", "from 至 to", " 至 to" or empty
    QString error;         // set when an argument is no date

    // dateFrom, dateTo: day counts since 1899-12-30, -700000 for no bound; the whole day of dateTo counts.
    // checkUnit "全部": every check unit.
    static StatCondition Build(double dateFrom, double dateTo, double rate, const QString &checkUnit);
};

enum class StatGrouping { LittleKind, Company, CompanyType };

struct StatRow {
    QString key;           // the group's key: little kind id, company or company type (empty for none)
    QString group;         // what the group prints: little kind name, company or company type
    QString specialsKey;   // detail rows: the species' id (empty for none)
    QString specials;      // detail rows: the species' name
    QString descript;
    qint64 sums = 0;
    // Little-kind rows leave a column without matching results empty; every other row has 0 there.
    std::optional<double> basesums, qcardsums, yqsums, badsums, badmete, xhsums;
    double badlv = 0;      // badsums / sums x 100 to 2 decimals; 0 without bad results
};

// Running sums of rows, for subtotals and the total line.
struct StatTotals {
    double sums = 0, basesums = 0, qcardsums = 0, yqsums = 0, badsums = 0, badmete = 0, xhsums = 0;
    void add(const StatRow &row);
    // Σbad / Σsums x 100 to 2 decimals, 0 without results.
    double rate() const;
};

struct StatRows {
    QList<StatRow> groups;   // one per group and Descript (dstLittleKindStat, dstGroup), ordered by both
    QList<StatRow> details;  // one per group, species and Descript (dstCollectivity), ordered by group
};

// The rows of a summary, read in one statement (the group rows add up their species); nothing when the statement
// fails, which shows "错误提示" and logs "FillDatasetError".
StatRows StatSummaryRows(StatGrouping grouping, const StatCondition &condition, bool *ok = nullptr);

// Detail rows belong to the group row of the same key and Descript (compared as the database groups them).
QString StatLinkKey(const StatRow &row);

// A number as the summaries print it; empty for an empty value.
QString StatNumber(const std::optional<double> &value);

}  // namespace reportslib
