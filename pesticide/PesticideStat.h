#pragma once
// The statistics and summaries of pesticide results: the tables of the statistics window (by inspected company,
// by species, one company's species), the per-species summary of a period, and their printed reports and Word
// document. A result passes when its rate lies below the threshold and fails at or above it.
#include "foundation/query/QueryCondition.h"
#include "pesticide/StatTable.h"
#include "platform/ReportDocument.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace PesticideStat {

// The statistics window's tables over the rows of `rows` (a condition on T_VRESULT alone).
// By company: 被检单位 (results without a company, NULL or empty, form one group shown "未知"; its key is
// null), 合格数, 不合格数, 总数, 合格率, 不合格率 (two decimals; 0 and 100 for an empty group).
StatTable CompanyTable(const QueryCondition &rows, double threshold);
// By species: specials, OKNums, BADNums, Sums, OKlv, BADlv.
StatTable SpeciesTable(const QueryCondition &rows, double threshold);
// The species of one company's results (a null key: the group without a company).
StatTable DetailTable(const QueryCondition &rows, double threshold, const QVariant &companyKey);
// The detail's first column title.
QString DetailTitle(const QVariant &companyKey);

// The footer of a species table.
struct Footer {
    int ok = 0, bad = 0, sums = 0;
    QString okRate, badRate;  // "%.2f"; "0" when there are no results
};
Footer Totals(const StatTable &species);

// The chart's two lines: the company names and their pass rates, each joined by ";" in table order.
QStringList ChartLines(const StatTable &companies);
// The printed statistics: title, the seven parameters, the species table with its footer and the pass rates by
// company as a chart.
PreparedReport StatReport(const QStringList &parameters, const StatTable &species, const StatTable &companies);
// The report variables "BeginDate" … "User", each parameter in single quotes.
QStringList StatVariableNames();
QStringList StatVariableValues(const QStringList &parameters);
// The variable lines of resultstat.rtf.
QStringList StatWordVariables(const QStringList &parameters, const StatTable &species);
// Fills resultstat.rtf into TMP/resultstat<yyyyMMddhhmmss>.rtf with the species table (data set
// "dstCollectivity"); failures are silent (logged "SaveWordError"). The document, or empty. Its caller opens it.
QString WriteStatWord(const QStringList &parameters, const StatTable &species);

// The per-species summary of a period (always at 50): from the start day 0:00 to the day after the end 0:00,
// both included. One row per species with results of a measuring unit.
inline constexpr double SummaryThreshold = 50;
StatTable SpeciesSummary(const QDate &begin, const QDate &end);
// The default period: the 25th of the previous month to the 28th of this one.
QDate SummaryDefaultBegin(const QDate &today);
QDate SummaryDefaultEnd(const QDate &today);
// The standard unit of weights, printed as the amounts' unit.
QString BaseUnitName();
// The printed summary with its variables.
struct SummaryPrint {
    QDate begin, end, printDate;
    QString unitName;
    QString baseUnit;
};
QStringList SummaryVariableNames();
QStringList SummaryVariableValues(const SummaryPrint &print);
PreparedReport SummaryReport(const SummaryPrint &print, const StatTable &summary);

}  // namespace PesticideStat
