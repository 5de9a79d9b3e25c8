/*
 * Registers a show routine for each instrument window kind with the WindowRegistry. Callers then
 * open a window by its kind, with an owner and a list of arguments, and get a QVariant back.
 * Windows that return nothing give an invalid QVariant. KHBST360 gives whether it was accepted,
 * DeviceOptions gives the wrapped result of ShowDeviceOptions, and the PR202 question gives its
 * answer as a list.
 */
#include "instruments/forms/RegisterInstrumentWindows.h"

#include "foundation/shell/MainInstrument.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/forms/DeviceOptions.h"
#include "instruments/forms/GDYNLoadData.h"
#include "instruments/forms/ImportMecasys.h"
#include "instruments/forms/KHBSTSet.h"
#include "instruments/forms/LoadOData.h"
#include "instruments/forms/PR202ReadCheckResult.h"
#include "instruments/forms/RecordFileImportForms.h"
#include "instruments/forms/TempCheckData.h"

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
        // This is true only when the dialog was accepted.
        return QVariant(TfrmKHBST360::Execute(owner) == QDialog::Accepted);
    });
    // [readAll, sinceDate] on "读取", nothing on "取消".
    registry.registerShow(WindowKind::PR202ReadCheckResult, [](QObject *owner, const QVariantList &) {
        const auto answer = TfrmPR202ReadCheckResult::ShowPR202ReadCheckResultForm(owner);
        // An invalid QVariant on cancel lets the caller tell a cancel apart from an answer whose
        // readAll is false.
        return answer ? QVariant(QVariantList{answer->readAll, answer->sinceDate}) : QVariant();
    });
    registry.registerShow(WindowKind::ImportGDYQ501MA2, [](QObject *owner, const QVariantList &) {
        TfrmImportCheckResultGDYQ501MA2::ShowImportCheckResultGDYQ501MA2Form(owner);
        return QVariant();
    });
    registry.registerShow(WindowKind::ImportWQSR, [](QObject *owner, const QVariantList &) {
        TFrmImportCheckResultWQSR::ShowImportCheckResultWQSRForm(owner);
        return QVariant();
    });
    registry.registerShow(WindowKind::LoadTMFileData, [](QObject *owner, const QVariantList &) {
        TfrmLoadTMFileData::ShowLoadTMFileDataForm(owner);
        return QVariant();
    });
    // [kind (0 workbook, 1 Access file), file name, device label]; creation failures reach the caller.
    registry.registerShow(WindowKind::LoadOData, [](QObject *owner, const QVariantList &a) {
        // value() gives 0 or empty text for a missing entry, so a list without a kind opens the
        // workbook path.
        TfrmLoadOData::ShowLoadODataForm(owner, a.value(0).toInt(), a.value(1).toString(), a.value(2).toString());
        return QVariant();
    });
    registry.registerShow(WindowKind::ImportMecasys, [](QObject *owner, const QVariantList &a) {
        // The single argument is passed as text, and is empty when the list is empty.
        TFrmImportMecasys::ShowImportMecasysForm(owner, a.value(0).toString());
        return QVariant();
    });
    // Modal; a second link reply while the list is open opens no second one.
    registry.registerShow(WindowKind::GDYNLoadData, [](QObject *owner, const QVariantList &) {
        // The registry's isOpen is checked first, so a second request while the window is open
        // does nothing and returns an invalid QVariant.
        if (!WindowRegistry::instance().isOpen(WindowKind::GDYNLoadData))
            TfrmGDYNLoadData::ShowGDYNLoadDataForm(owner);
        return QVariant();
    });
    registry.registerShow(WindowKind::TempCheckData, [](QObject *owner, const QVariantList &a) {
        // Eight arguments are passed by position as text; any missing one arrives empty.
        TFrmTempCheckData::AppendTempCheckData(owner, a.value(0).toString(), a.value(1).toString(),
                                               a.value(2).toString(), a.value(3).toString(), a.value(4).toString(),
                                               a.value(5).toString(), a.value(6).toString(), a.value(7).toString());
        return QVariant();
    });
}
