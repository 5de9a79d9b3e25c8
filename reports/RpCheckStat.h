#pragma once
// The statistics of pesticide results over a period: the previewed summaries rptCheckStat (by little kind and
// species), rptCheckStatUnit (by inspected company) and rptCheckStatUnitType (by company type), and the Word
// documents StatAll, StatByCompany and StatByCompanyType made from the RTF templates of the program folder.
#include "platform/ReportDocument.h"
#include "reports/CheckStatistics.h"

namespace reportslib {

namespace ReportName {
inline const QString CheckStat = QStringLiteral("rptCheckStat");
inline const QString CheckStatUnit = QStringLiteral("rptCheckStatUnit");
inline const QString CheckStatUnitType = QStringLiteral("rptCheckStatUnitType");
}  // namespace ReportName

// dateFrom, dateTo: day counts, -700000 for no bound; rate: a result at or above it is bad; checkUnit "全部" for
// every unit; company: printed as the reporting unit. A day count that is no date is shown and logged, and nothing
// else happens.
void ShowCheckStat(StatGrouping grouping, double dateFrom, double dateTo, double rate, const QString &checkUnit,
                   const QString &company);
void ShowCheckStatWord(StatGrouping grouping, double dateFrom, double dateTo, double rate, const QString &checkUnit,
                       const QString &company);

// The preview of a summary from its rows (the group rows print only for the little kinds; the other summaries
// add up their own subtotals).
PreparedReport BuildCheckStatReport(StatGrouping grouping, const QList<StatRow> &groups,
                                    const QList<StatRow> &details, const QString &company, const QString &unit,
                                    const QString &datesect);
// "一" to "二十" for 1 to 20, the plain number above.
QString LineNumberText(int line);

}  // namespace reportslib
