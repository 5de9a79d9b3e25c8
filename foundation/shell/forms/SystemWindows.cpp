/*
 * Registers one show routine for each window kind with the WindowRegistry singleton. Each lambda
 * turns the registry's owner object and argument list into the window's own show call and wraps
 * the result in a QVariant.
 */
#include "foundation/shell/forms/SystemWindows.h"

#include "foundation/shell/WindowRegistry.h"
#include "foundation/shell/forms/AutoSaveHistory.h"
#include "foundation/shell/forms/SetPW.h"
#include "foundation/settings/forms/SystemOptions.h"

#include <QWidget>

void RegisterSystemWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.registerShow(WindowKind::AutoSaveHistory, [](QObject *owner, const QVariantList &args) {
        // args.value(0) gives 0 when no argument was passed. qobject_cast yields nullptr for an
        // owner that is not a widget, and the returned window is wrapped as a QObject pointer.
        return QVariant::fromValue<QObject *>(
            TFrmAutoSaveHistory::ShowAutoSaveHistory(qobject_cast<QWidget *>(owner), args.value(0).toInt()));
    });
    registry.registerShow(WindowKind::SystemOptions, [](QObject *, const QVariantList &) {
        return QVariant(ShowSystemOptions());
    });
    registry.registerShow(WindowKind::SetPassword, [](QObject *owner, const QVariantList &) {
        return QVariant(ShowSetPassword(qobject_cast<QWidget *>(owner)));
    });
}
