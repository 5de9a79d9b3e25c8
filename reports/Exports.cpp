// The library's exported entry points. Every export converts the boundary types, runs its report and returns;
// no exception leaves the library.
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "platform/ReportBoundary.h"
#include "platform/ReportChart.h"
#include "platform/ReportViewer.h"
#include "platform/forms/QtChartRenderer.h"
#include "platform/forms/ReportPreview.h"
#include "reports/ProxyDocuments.h"
#include "reports/ReportLib.h"
#include "reports/RpCheckResult.h"
#include "reports/RpCheckStat.h"
#include "reports/RpMarketCT.h"
#include "reports/forms/CheckTranDlg.h"

#include <QApplication>
#include <exception>

// extern "C" keeps the exported names unmangled, and default visibility exports them even when the
// library hides its other symbols.
#define NORVEX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// These live as long as the library is loaded, since Start installs their addresses as the viewer
// and the chart renderer.
DialogReportViewer dialogViewer;
QtChartRenderer chartRenderer;

// Runs body so that no exception leaves an export: a std::exception is logged under "ReportError"
// with the export's name and then shown, any failure while showing it is swallowed, and any other
// exception logs only the name.
template <typename F> void guarded(const char *name, F &&body) noexcept
{
    try {
        body();
    } catch (const std::exception &e) {
        // The message reads as the export's name, a colon and the exception's UTF-8 text, e.g.
        // "ShowCheckStat: ...".
        const QString text = QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromUtf8(e.what());
        Mylog::WriteQuietly(text, QStringLiteral("ReportError"));
        try {
            MyApp::ShowError(text);
        } catch (...) {
        }
    } catch (...) {
        Mylog::WriteQuietly(QString::fromLatin1(name), QStringLiteral("ReportError"));
    }
}

// Shared body of the batch exports: names become a list, values become text rows held by a shared
// pointer to const, and both go to ShowBatchReport with the report name.
void batch(const char *name, const QString &report, const TParamNames *names, const TParamValuesArr *values)
{
    guarded(name, [&] {
        reportslib::ShowBatchReport(report, ReportBoundary::toList(names),
                                    std::make_shared<const TextRows>(ReportBoundary::toTextRows(values)));
    });
}

}  // namespace

// reportslib::Start runs first; the viewer and the chart renderer are installed only when the
// application object is a QApplication, so a host with only a QCoreApplication installs neither.
NORVEX_EXPORT void NORVEXreportsStart(const ReportHost *host)
{
    guarded("NORVEXreportsStart", [&] {
        reportslib::Start(host);
        // The preview and the charts' pictures need the widgets of a running QApplication.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            // A viewer that is already installed is kept; the chart renderer is installed again on
            // every Start.
            if (!ReportViewer::installed())
                ReportViewer::install(&dialogViewer);
            ChartRenderer::install(&chartRenderer);
        }
    });
}

NORVEX_EXPORT void NORVEXreportsExit()
{
    // An exception from Exit is logged and shown like that of any other export.
    guarded("NORVEXreportsExit", [] { reportslib::Exit(); });
}

// Check-result reports.

NORVEX_EXPORT void ShowRpCheckResult(void *appHandle, const char *const *names, int32_t namesHigh,
                                     const char *const *values, int32_t valuesHigh)
{
    Q_UNUSED(appHandle);
    guarded("ShowRpCheckResult", [&] {
        // The name and value arrays must have equal counts; otherwise a plain message is shown and
        // no report runs.
        if (namesHigh != valuesHigh) {
            reportslib::ShowPlainMessage(QStringLiteral("Number of ItemNames Not Equal ItemValues"));
            return;
        }
        reportslib::ShowRpCheckResult(ReportBoundary::toList(names, namesHigh),
                                      ReportBoundary::toList(values, valuesHigh));
    });
}

NORVEX_EXPORT void BatchPrintCheckResult(const TParamNames *names, const TParamValuesArr *values)
{
    // The first argument is only the label under which errors are logged; the report name chooses
    // the batch report, and the batch exports below differ only in these two.
    batch("BatchPrintCheckResult", reportslib::ReportName::ReportBatch, names, values);
}

NORVEX_EXPORT void showfrSmallReportBatch(const TParamNames *names, const TParamValuesArr *values)
{
    batch("showfrSmallReportBatch", reportslib::ReportName::SmallBatch, names, values);
}

NORVEX_EXPORT void showfrlargeReportBatch(const TParamNames *names, const TParamValuesArr *values)
{
    batch("showfrlargeReportBatch", reportslib::ReportName::LargeBatch, names, values);
}

NORVEX_EXPORT void ShowRpCheckResult_Jinan(const TParamNames *names, const TParamValuesArr *values)
{
    batch("ShowRpCheckResult_Jinan", reportslib::ReportName::Jinan, names, values);
}

NORVEX_EXPORT void BatchPrintNinxiaLabelResult(const TParamNames *names, const TParamValuesArr *values)
{
    batch("BatchPrintNinxiaLabelResult", reportslib::ReportName::Labels, names, values);
}

NORVEX_EXPORT void BatchPrintCheckResult_Dongguan(const TParamNames *names, const TParamValuesArr *values)
{
    batch("BatchPrintCheckResult_Dongguan", reportslib::ReportName::Dongguan, names, values);
}

NORVEX_EXPORT void ShowRpCheckResultYiChang(const TParamNames *names, const TParamValuesArr *values)
{
    batch("ShowRpCheckResultYiChang", reportslib::ReportName::YiChang, names, values);
}

NORVEX_EXPORT void ShowRpUniversalCheckResult(const TKeyList *ids, const char *title)
{
    guarded("ShowRpUniversalCheckResult", [&] {
        // ReportBoundary::narrow turns each C string into the text the report takes; the ids go
        // through toList.
        reportslib::ShowRpUniversalCheckResult(ReportBoundary::toList(ids), ReportBoundary::narrow(title));
    });
}

NORVEX_EXPORT void ShowRpGCCheckResult(const TKeyList *ids)
{
    guarded("ShowRpGCCheckResult", [&] { reportslib::ShowRpGCCheckResult(ReportBoundary::toList(ids)); });
}

NORVEX_EXPORT void ShowRpCheckResultTQVL(const char *companyName, const char *sql)
{
    guarded("ShowRpCheckResultTQVL", [&] {
        // The statement text passes straight through to ShowRpCheckResultTQVL.
        reportslib::ShowRpCheckResultTQVL(ReportBoundary::narrow(companyName), ReportBoundary::narrow(sql));
    });
}

// Statistics reports and Word documents: the dates and rate first, the unit and company last.

namespace {
// word picks the Word document over the report; the unit and company are converted before either
// runs, and name labels any logged error.
void statistics(const char *name, bool word, reportslib::StatGrouping grouping, double dateFrom, double dateTo,
                double rate, const char *checkUnit, const char *company)
{
    guarded(name, [&] {
        const QString unit = ReportBoundary::narrow(checkUnit), reporter = ReportBoundary::narrow(company);
        if (word)
            reportslib::ShowCheckStatWord(grouping, dateFrom, dateTo, rate, unit, reporter);
        else
            reportslib::ShowCheckStat(grouping, dateFrom, dateTo, rate, unit, reporter);
    });
}
}  // namespace

NORVEX_EXPORT void ShowCheckStat(double dateFrom, double dateTo, double rate, const char *checkUnit, const char *company)
{
    // The six statistics exports pair plain or Word output with one grouping each: little kind,
    // inspected company or company type.
    statistics("ShowCheckStat", false, reportslib::StatGrouping::LittleKind, dateFrom, dateTo, rate, checkUnit, company);
}

NORVEX_EXPORT void ShowCheckStatUnit(double dateFrom, double dateTo, double rate, const char *checkUnit,
                                     const char *company)
{
    statistics("ShowCheckStatUnit", false, reportslib::StatGrouping::Company, dateFrom, dateTo, rate, checkUnit,
               company);
}

NORVEX_EXPORT void ShowCheckStatUnitType(double dateFrom, double dateTo, double rate, const char *checkUnit,
                                         const char *company)
{
    statistics("ShowCheckStatUnitType", false, reportslib::StatGrouping::CompanyType, dateFrom, dateTo, rate,
               checkUnit, company);
}

NORVEX_EXPORT void ShowCheckStatWord(double dateFrom, double dateTo, double rate, const char *checkUnit,
                                     const char *company)
{
    statistics("ShowCheckStatWord", true, reportslib::StatGrouping::LittleKind, dateFrom, dateTo, rate, checkUnit,
               company);
}

NORVEX_EXPORT void ShowCheckStatUnitWord(double dateFrom, double dateTo, double rate, const char *checkUnit,
                                         const char *company)
{
    statistics("ShowCheckStatUnitWord", true, reportslib::StatGrouping::Company, dateFrom, dateTo, rate, checkUnit,
               company);
}

NORVEX_EXPORT void ShowCheckStatUnitTypeWord(double dateFrom, double dateTo, double rate, const char *checkUnit,
                                             const char *company)
{
    statistics("ShowCheckStatUnitTypeWord", true, reportslib::StatGrouping::CompanyType, dateFrom, dateTo, rate,
               checkUnit, company);
}

// Market reports (no caller in the program; exported for the market's own programs).

NORVEX_EXPORT void ShowRpMarketCT(int32_t mode, const char *greatKind, const char *year)
{
    guarded("ShowRpMarketCT", [&] {
        reportslib::ShowRpMarketCT(mode, ReportBoundary::narrow(greatKind), ReportBoundary::narrow(year));
    });
}

NORVEX_EXPORT void ShowRpMarketFee(int32_t mode, const char *period, bool toExcel)
{
    // The market exports only convert their texts; mode and toExcel pass through as given.
    guarded("ShowRpMarketFee", [&] { reportslib::ShowRpMarketFee(mode, ReportBoundary::narrow(period), toExcel); });
}

NORVEX_EXPORT void ShowRpMarketTicket(const char *condition)
{
    guarded("ShowRpMarketTicket", [&] { reportslib::ShowRpMarketTicket(ReportBoundary::narrow(condition)); });
}

NORVEX_EXPORT void ShowRpCardTicket(const char *sellerName)
{
    guarded("ShowRpCardTicket", [&] { reportslib::ShowRpCardTicket(ReportBoundary::narrow(sellerName)); });
}

// Entrustments: the task dialog with its notice, the sample registration sheet, the check report (no caller in the
// program) and the consignment form.

NORVEX_EXPORT void ShowSampleRegistTable(const char *prefix, const char *fromNo, const char *toNo, int32_t perRow)
{
    // perRow passes through unchecked; ShowSampleRegistTable itself rejects values below 1.
    guarded("ShowSampleRegistTable", [&] {
        reportslib::ShowSampleRegistTable(ReportBoundary::narrow(prefix), ReportBoundary::narrow(fromNo),
                                          ReportBoundary::narrow(toNo), perRow);
    });
}

NORVEX_EXPORT void ShowRpCheckTran(const char *checkProxyID)
{
    guarded("ShowRpCheckTran", [&] { reportslib::ShowRpCheckTran(ReportBoundary::narrow(checkProxyID)); });
}

NORVEX_EXPORT void ShowRpGCCheckReport(const char *id, const char *reportNo, bool byProxy)
{
    // byProxy decides whether id names one food check or an entrustment number, as
    // ShowRpGCCheckReport reads it.
    guarded("ShowRpGCCheckReport", [&] {
        reportslib::ShowRpGCCheckReport(ReportBoundary::narrow(id), ReportBoundary::narrow(reportNo), byProxy);
    });
}

NORVEX_EXPORT void ShowCheckConsign(const char *checkProxyID, const char *checkUnitID)
{
    // Both ids go to ShowCheckConsign, which generates nothing when no entrustment has
    // checkProxyID.
    guarded("ShowCheckConsign", [&] {
        reportslib::ShowCheckConsign(ReportBoundary::narrow(checkProxyID), ReportBoundary::narrow(checkUnitID));
    });
}
