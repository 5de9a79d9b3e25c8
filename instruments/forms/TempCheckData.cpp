/*
 * Holds the SF-510's results in cdsTemp, a model shown by the inherited query form's list. Most
 * toolbar buttons are hidden and the save button is relabelled. AppendTempCheckData reuses the
 * window the registry knows, or creates one, then appends and shows it. Saving hands one row's
 * arguments to the registry's CheckOthersResultPrefilled window. The row is removed only when that
 * window returns true.
 */
#include "instruments/forms/TempCheckData.h"

#include "foundation/shell/WindowRegistry.h"

#include <QToolButton>

TFrmTempCheckData::TFrmTempCheckData(QWidget *owner)
    : TFrmQueryForm(owner)
{
    setObjectName(QStringLiteral("FrmTempCheckData"));
    setWindowTitle(QStringLiteral("临时检测数据"));
    for (QToolButton *b : {tbAdd, tbEdit, tbSend, tbPrint, tbPrintAll})
        SetToolButtonVisible(b, false);
    SetToolButtonVisible(tbImport, true);
    tbSaveto->setText(QStringLiteral("保存"));
    SetQueryPanelShown(false);
    setListModel(&cdsTemp);
    WindowRegistry::instance().markOpen(WindowKind::TempCheckData, this);
}

TFrmTempCheckData::~TFrmTempCheckData()
{
    // The list model is detached before cdsTemp, a member, is destroyed after this body. Otherwise
    // the list would be left pointing at a freed model.
    setListModel(nullptr);
    WindowRegistry::instance().markClosed(WindowKind::TempCheckData, this);
}

TFrmTempCheckData *TFrmTempCheckData::Instance()
{
    // Null when no window is registered or the registered one is not this type.
    return qobject_cast<TFrmTempCheckData *>(WindowRegistry::instance().window(WindowKind::TempCheckData));
}

TFrmTempCheckData *TFrmTempCheckData::AppendTempCheckData(QObject *owner, const QString &sampleName,
                                                         const QString &checkTime, const QString &sampleNo,
                                                         const QString &checkProject, const QString &checkValue,
                                                         const QString &checkValueUnit, const QString &standardValue,
                                                         const QString &checkVerdict)
{
    // The window goes into the main window's MDI area, not inside the owner.
    Q_UNUSED(owner)
    TFrmTempCheckData *w = Instance();
    if (!w)
        w = new TFrmTempCheckData;
    w->cdsTemp.Append(sampleName, checkTime, sampleNo, checkProject, checkValue, checkValueUnit, standardValue,
                      checkVerdict);
    w->ShowRecordCount();
    w->ShowMdiChild();
    return w;
}

void TFrmTempCheckData::tbDeleteClick()
{
    // The count is refreshed only when Remove reports that a row went away.
    if (cdsTemp.Remove(currentRow()))
        ShowRecordCount();
}

void TFrmTempCheckData::tbSavetoClick()
{
    const int row = currentRow();
    // The row index is taken before the modal show and used again afterwards to remove the saved
    // row.
    if (cdsTemp.rowCount() == 0 || row < 0)
        return;
    const std::optional<QVariant> saved =
        WindowRegistry::instance().show(WindowKind::CheckOthersResultPrefilled, this, cdsTemp.EntryArgs(row));
    // If the show returns no value or a false one, such as a cancel, the row stays.
    if (saved && saved->toBool() && cdsTemp.Remove(row))
        ShowRecordCount();
}
