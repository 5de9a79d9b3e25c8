/*
 * Registers the two batch-upload dialogs with the window registry, so callers can open them by
 * kind. Each handler casts the owner to a widget and returns its result as a QVariant.
 */
#include "exchange/forms/RegisterExchangeWindows.h"

#include "exchange/forms/DataNetSend.h"
#include "exchange/forms/UploadFile.h"
#include "foundation/shell/WindowRegistry.h"

#include <QWidget>

void RegisterExchangeWindows(WindowRegistry &registry)
{
    // [package file, condition, its values] on OK, nothing on cancel.
    registry.registerShow(WindowKind::DataNetSend, [](QObject *owner, const QVariantList &) {
        // qobject_cast yields nullptr when the owner is not a widget, so a non-widget owner is
        // passed on as nullptr.
        QString file, condition;
        QVariantList values;
        if (!ShowDataNetSendDialog(qobject_cast<QWidget *>(owner), file, condition, values))
            return QVariant();
        return QVariant(QVariantList{file, condition, QVariant(values)});
    });
    registry.registerShow(WindowKind::UploadFile, [](QObject *owner, const QVariantList &) {
        ShowUploadFileForm(qobject_cast<QWidget *>(owner));
        // The upload form gives no result, so this handler always returns a null QVariant.
        return QVariant();
    });
}
