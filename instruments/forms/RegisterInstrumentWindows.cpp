#include "instruments/forms/RegisterInstrumentWindows.h"

#include "foundation/MainInstrument.h"
#include "foundation/WindowRegistry.h"
#include "instruments/forms/DeviceOptions.h"
#include "instruments/forms/KHBSTSet.h"
#include "instruments/forms/PR202ReadCheckResult.h"

#include <QDialog>
#include <QVariant>
#include <QWidget>

void RegisterInstrumentWindows(WindowRegistry &registry)
{
    // The series buttons number the main window's component, the one attached while the main window exists.
    registry.registerShow(WindowKind::DeviceOptions, [](QObject *owner, const QVariantList &) {
        return QVariant(TFrmDeviceOptions::ShowDeviceOptions(MainInstrument::attached(), qobject_cast<QWidget *>(owner)));
    });
    registry.registerShow(WindowKind::KHBST360, [](QObject *owner, const QVariantList &) {
        return QVariant(TfrmKHBST360::Execute(owner) == QDialog::Accepted);
    });
    // [readAll, sinceDate] on "读取", nothing on "取消".
    registry.registerShow(WindowKind::PR202ReadCheckResult, [](QObject *owner, const QVariantList &) {
        const auto answer = TfrmPR202ReadCheckResult::ShowPR202ReadCheckResultForm(owner);
        return answer ? QVariant(QVariantList{answer->readAll, answer->sinceDate}) : QVariant();
    });
}
