#pragma once
// The way every report of the program reaches the report library libNORVEXreports.so: each wrapper finds the
// library in the program folder, looks its export up by name and calls it. The library is loaded once and stays
// mapped (it registers Qt types and widgets, which must not be unloaded under a running program); its start and
// exit run around every call, so each report still opens and closes its own database connection.
#include "foundation/settings/AppError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The library cannot be loaded.
class EDLLLoadError : public AppError
{
public:
    EDLLLoadError()
        : AppError(QStringLiteral("不能装载动态连接库!"))
    {
    }
};

class TShowReport
{
public:
    // names and values: report expressions (a text literal is passed as "'" + text + "'"), equal in number.
    static void ShowRpCheckResult(const QStringList &names, const QStringList &values);
    // One name per report variable, one row of values per printed record; values print exactly as passed.
    static void BatchPrintCheckResult(const QStringList &names, const QList<QStringList> &values);
    static void showfrSmallReportBatch(const QStringList &names, const QList<QStringList> &values);
    static void showfrlargeReportBatch(const QStringList &names, const QList<QStringList> &values);
    // ids: FoodCheckID of each record as stored.
    static void ShowRpUniversalCheckResult(const QStringList &ids, const QString &title);
    static void ShowRpGCCheckResult(const QStringList &ids);
    // dateFrom/dateTo: day counts since 1899-12-30 (DateText::ToDayCount), -700000 for no bound; checkUnit
    // "全部" for every check unit.
    static void ShowCheckStat(const QString &checkUnit, const QString &company, double dateFrom, double dateTo,
                              double rate);
    static void ShowCheckStatUnit(const QString &checkUnit, const QString &company, double dateFrom, double dateTo,
                                  double rate);
    static void ShowCheckStatUnitType(const QString &checkUnit, const QString &company, double dateFrom,
                                      double dateTo, double rate);
    static void ShowCheckStatWord(const QString &checkUnit, const QString &company, double dateFrom, double dateTo,
                                  double rate);
    static void ShowCheckStatUnitWord(const QString &checkUnit, const QString &company, double dateFrom,
                                      double dateTo, double rate);
    static void ShowCheckStatUnitTypeWord(const QString &checkUnit, const QString &company, double dateFrom,
                                          double dateTo, double rate);
    static void ShowCheckConsign(const QString &checkProxyID, const QString &checkUnitID);
    static void ShowRpCheckTran(const QString &checkProxyID);
    static void ShowSampleRegistTable(const QString &prefix, const QString &fromNo, const QString &toNo, int perRow);
    static void ShowRpCheckResultTQVL(const QString &companyName, const QString &sql);

    // The library file the wrappers load: libNORVEXreports.so in the program folder, else beside the program.
    static QString LibraryPath();
    // What the library's request to end the program does (default: a queued quit of the application).
    static void SetTerminateHandler(std::function<void()> handler);

private:
    template <typename Fn, typename... Args> static void call(const char *exportName, Args... args);
    static void callStatistics(const char *exportName, const QString &checkUnit, const QString &company,
                               double dateFrom, double dateTo, double rate);
};
