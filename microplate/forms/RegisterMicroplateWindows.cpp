/*
 * Registers four show routines with the WindowRegistry, one for each microplate window kind. Each
 * lambda casts the owner to a QWidget, calls that window's static show routine and returns the
 * window wrapped in a QVariant as a QObject pointer. None of the four reads the argument list the
 * registry passes.
 */
#include "microplate/forms/RegisterMicroplateWindows.h"

#include "microplate/forms/DNM9602Check.h"
#include "microplate/forms/MBYCheck.h"
#include "microplate/forms/MBYCheckQuery.h"
#include "microplate/forms/MK3Check.h"

#include "foundation/shell/WindowRegistry.h"

#include <QVariant>
#include <QWidget>

void RegisterMicroplateWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    // qobject_cast yields null when the owner is not a QWidget, so the window is then shown
    // without an owner.
    registry.registerShow(WindowKind::MBYCheck, [](QObject *owner, const QVariantList &) {
        return QVariant::fromValue<QObject *>(TfrmMBYCheck::ShowMBYCheckForm(qobject_cast<QWidget *>(owner)));
    });
    registry.registerShow(WindowKind::DNM9602Check, [](QObject *owner, const QVariantList &) {
        return QVariant::fromValue<QObject *>(TFrmDNM9602Check::ShowDNM9602CheckForm(qobject_cast<QWidget *>(owner)));
    });
    registry.registerShow(WindowKind::MK3Check, [](QObject *owner, const QVariantList &) {
        return QVariant::fromValue<QObject *>(TfrmMK3Check::ShowMK3Check(qobject_cast<QWidget *>(owner)));
    });
    registry.registerShow(WindowKind::MBYCheckQuery, [](QObject *owner, const QVariantList &) {
        return QVariant::fromValue<QObject *>(TFrmMBYCheckQuery::ShowMBYCheckQuery(qobject_cast<QWidget *>(owner)));
    });
}
