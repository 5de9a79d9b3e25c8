#pragma once
// The check-result reports: the single result certificate, the batch certificates, sheets and labels (one page,
// sheet or label per row of values), the other-method and qualitative/quantitative record certificates, and the
// customer's result list. Each builds a prepared report and shows it in the preview, returning when it closes.
#include "platform/ReportPageSource.h"
#include "platform/TextRows.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace reportslib {

// Report names of the container form, as the batch exports use them.
namespace ReportName {
inline const QString Vresult = QStringLiteral("frVresult");
inline const QString ReportBatch = QStringLiteral("frReportBatch");
inline const QString SmallBatch = QStringLiteral("frSmallReportBatch");
inline const QString LargeBatch = QStringLiteral("frlargeReportbatch");
inline const QString Jinan = QStringLiteral("frVResult_Jinan");
inline const QString Labels = QStringLiteral("frReportLabels");
inline const QString Dongguan = QStringLiteral("frpDongguan");
inline const QString YiChang = QStringLiteral("rptVResult_YiChang");
inline const QString Universal = QStringLiteral("frReport1");
inline const QString GC = QStringLiteral("frReport2");
inline const QString TQVL = QStringLiteral("rptCheckReulstTQVL");
}  // namespace ReportName

// The variables a report's dictionary declares.
QStringList VariablesOf(const QString &reportName);

// names/values: report expressions (narrow texts); highest indexes must agree.
void ShowRpCheckResult(const QStringList &names, const QStringList &values);
// Feeds the rows into the named batch report: every row must have one value per name.
void ShowBatchReport(const QString &reportName, const QStringList &names, std::shared_ptr<const TextRows> rows);
// Lays out a batch report without showing it (the preview's page setup lays it out again the same way): whole when
// it has no more than `wholeUpTo` parts (a row each, or a sheet of labels), else a page at a time as the pages are
// asked for, from the rows it keeps.
PreparedReport BuildBatchReport(const QString &reportName, const QStringList &names,
                                std::shared_ptr<const TextRows> rows,
                                qsizetype wholeUpTo = ReportPageSource::KeptPages);
void ShowRpUniversalCheckResult(const QStringList &ids, const QString &title);
void ShowRpGCCheckResult(const QStringList &ids);
void ShowRpCheckResultTQVL(const QString &companyName, const QString &sql);

}  // namespace reportslib
