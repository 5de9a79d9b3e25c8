/*
 * Adapts the registry's generic show call to the three static show routines of TFrmCheckResult.
 * Each lambda reads its arguments by position from the list and passes the owner on as a QWidget,
 * which is null when the owner is not a widget. It returns the routine's bool wrapped in a
 * QVariant.
 */
#include "pesticide/forms/CheckResultWindows.h"

#include "pesticide/forms/CheckResult.h"

#include "foundation/shell/WindowRegistry.h"

#include <QWidget>

void RegisterCheckResultWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.registerShow(WindowKind::CheckResult, [](QObject *owner, const QVariantList &args) {
        // Order is channel, isEdit, rate, vresultId, providerKind, checkModeType; a missing
        // vresultId defaults to -1, a new result, while other missing values become zero or false.
        return QVariant(TFrmCheckResult::ShowCheckResultForm(args.value(0).toInt(), args.value(1).toBool(),
                                                             args.value(2).toDouble(), args.value(3, -1).toInt(),
                                                             args.value(4).toInt(), args.value(5).toInt(),
                                                             qobject_cast<QWidget *>(owner)));
    });
    registry.registerShow(WindowKind::AutoSavedResult, [](QObject *owner, const QVariantList &args) {
        // Order is channel, user id, rate, test time.
        return QVariant(TFrmCheckResult::ShowAutoSavedResult(args.value(0).toInt(), args.value(1).toString(),
                                                             args.value(2).toDouble(), args.value(3).toDateTime(),
                                                             qobject_cast<QWidget *>(owner)));
    });
    registry.registerShow(WindowKind::InstrumentResult, [](QObject *owner, const QVariantList &args) {
        // Order is channel, provider kind, rate, test time.
        return QVariant(TFrmCheckResult::ShowInstrumentResult(args.value(0).toInt(), args.value(1).toInt(),
                                                              args.value(2).toDouble(), args.value(3).toDateTime(),
                                                              qobject_cast<QWidget *>(owner)));
    });
}
