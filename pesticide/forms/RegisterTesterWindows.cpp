/*
 * Registers the show routines of the two multi-channel tester windows; each routine ignores its
 * arguments and returns the shown window as a QObject.
 */
#include "pesticide/forms/RegisterTesterWindows.h"

#include "foundation/shell/WindowRegistry.h"
#include "pesticide/forms/SPR88Check.h"
#include "pesticide/forms/YXXPR8TCheck.h"

#include <QWidget>

void RegisterTesterWindows(WindowRegistry &registry)
{
    registry.registerShow(WindowKind::SPR88Check, [](QObject *owner, const QVariantList &) {
        return QVariant::fromValue<QObject *>(TfrmSPR88Check::ShowSPR88Check(qobject_cast<QWidget *>(owner)));
    });
    registry.registerShow(WindowKind::YXXPR8TCheck, [](QObject *owner, const QVariantList &) {
        return QVariant::fromValue<QObject *>(TfrmYXXPR8TCheck::ShowYXXPR8TCheck(qobject_cast<QWidget *>(owner)));
    });
}
