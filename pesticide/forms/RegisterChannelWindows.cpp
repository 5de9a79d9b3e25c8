/*
 * Registers three show routines with the window registry: the channel test window, the pesticide
 * options dialog and the calibration form.
 */
#include "pesticide/forms/RegisterChannelWindows.h"

#include "foundation/shell/WindowRegistry.h"
#include "pesticide/forms/CheckPesticideChild.h"
#include "pesticide/forms/CheckPesticideOptions.h"
#include "pesticide/forms/PesticideMeasure.h"

#include <QWidget>

void RegisterChannelWindows(WindowRegistry &registry)
{
    // The channel is args[0], 0 when absent; the window is returned as a QObject in the QVariant.
    registry.registerShow(WindowKind::CheckPesticideChild, [](QObject *owner, const QVariantList &args) {
        QObject *w = TFrmCheckPesticideChild::ShowCheckPesticideChild(qobject_cast<QWidget *>(owner),
                                                                      args.value(0).toInt());
        return QVariant::fromValue(w);
    });
    // Returns true whatever happens in the dialog.
    registry.registerShow(WindowKind::CheckPesticideOptions, [](QObject *owner, const QVariantList &) {
        TfrmCheckPesticideOptions::ShowCheckPesticideOptions(qobject_cast<QWidget *>(owner));
        return QVariant(true);
    });
    // args[0] is the name, empty when absent (a new calibration row), args[1] the rate; returns
    // whether the row was stored.
    registry.registerShow(WindowKind::PesticideMeasure, [](QObject *owner, const QVariantList &args) {
        return QVariant(TFrmPesticideMeasure::ShowPesticideMeasure(args.value(0).toString(), args.value(1).toDouble(),
                                                                   qobject_cast<QWidget *>(owner)));
    });
}
