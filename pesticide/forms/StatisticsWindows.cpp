/*
 * Registers show handlers for three window kinds with the window registry. Each handler casts the
 * registry's owner object to a widget and opens the matching window, and only the Statistics
 * handler reads an argument.
 */
#include "pesticide/forms/StatisticsWindows.h"

#include "foundation/shell/WindowRegistry.h"
#include "pesticide/forms/AllVreStat.h"
#include "pesticide/forms/RptCheckStat.h"
#include "pesticide/forms/Statistics.h"

#include <QWidget>

void RegisterStatisticsWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.registerShow(WindowKind::Statistics, [](QObject *owner, const QVariantList &args) {
        // The first argument becomes providerSelection, or 0 when no argument is given, and the
        // history always opens as an MDI child; every handler returns an empty QVariant.
        TFrmStatistics::ShowStatisticsWindow(qobject_cast<QWidget *>(owner), args.value(0).toInt(), true);
        return QVariant();
    });
    registry.registerShow(WindowKind::AllVreStat, [](QObject *owner, const QVariantList &) {
        TfrmAllVreStat::ShowAllVreStat(qobject_cast<QWidget *>(owner));
        return QVariant();
    });
    registry.registerShow(WindowKind::RptCheckStat, [](QObject *owner, const QVariantList &) {
        TfrmRptCheckStat::ShowRptCheckStat(qobject_cast<QWidget *>(owner));
        return QVariant();
    });
}
