/*
 * Builds the qualitative/quantitative query window on the shared food-check query form. The base
 * form is handed the GC check type and the GCCheckQuery list, workbook and upload calls. This
 * class adds its own filter controls and turns them into a GCCheckQuery::Filter. It routes add,
 * edit, print and export to the GC entry window, the report call and the export file. The
 * constructor builds the panel first, then sets up the list, registers the window, fills the
 * company types and runs the query. Add and edit reopen the list only when the entry window hands
 * back a true result.
 */
#include "foodcheck/forms/QueryCheckGC.h"

#include "foodcheck/FoodCheckRecord.h"
#include "foodcheck/TavExport.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "foundation/shell/ShowReport.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/ButtonEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Print and print all both go through this one replaceable call. The default shows the GC result
// report for the given FoodCheckID keys.
std::function<void(const QStringList &)> TFrmQueryGCCheck::printReport = [](const QStringList &ids) {
    TShowReport::ShowRpGCCheckResult(ids);
};

TFrmQueryGCCheck::TFrmQueryGCCheck(QWidget *owner)
    : TFoodCheckQueryForm({FoodCheck::GCType, &GCCheckQuery::ListSelect, &GCCheckQuery::WorkbookSelect,
                           &GCCheckQuery::Upload, &MyApp::Confirm},
                          owner)
{
    setObjectName(QStringLiteral("FrmQueryGCCheck"));
    setWindowTitle(QStringLiteral("定性定量检测查询"));
    // CurrentFilter dereferences every filter widget made here, so the panel must be built before
    // anything reads the condition.
    buildPanel();
    tbPrint->setText(QStringLiteral("打印"));
    BuildRecordMenus(QStringLiteral("转存为Excel表格"));
    SetUpList(GCCheckQuery::ShownFields(), &GCCheckQuery::Caption, &GCCheckQuery::VerdictText, false);
    // The mark under QueryGCCheck is what Instance looks up; the destructor removes it again.
    WindowRegistry::instance().markOpen(WindowKind::QueryGCCheck, this);

    // The company types are filled before the first query, so the company filter starts on the
    // blank entry.
    fillCompanyTypes();
    RunQuery();
}

TFrmQueryGCCheck::~TFrmQueryGCCheck()
{
    WindowRegistry::instance().markClosed(WindowKind::QueryGCCheck, this);
}

TFrmQueryGCCheck *TFrmQueryGCCheck::Instance()
{
    return qobject_cast<TFrmQueryGCCheck *>(WindowRegistry::instance().window(WindowKind::QueryGCCheck));
}

TFrmQueryGCCheck *TFrmQueryGCCheck::ShowQueryGCCheckForm(QWidget *owner)
{
    // The window goes into the main window's MDI area, not inside the owner itself.
    Q_UNUSED(owner)
    TFrmQueryGCCheck *w = Instance();
    // Only a new window runs its query, in the constructor. A window that is already open keeps
    // its list as it was.
    if (!w)
        w = new TFrmQueryGCCheck;
    w->ShowMdiChild();
    return w;
}

void TFrmQueryGCCheck::buildPanel()
{
    AddRecordFilters();
    // The farmer edit goes through pick, which keeps the old text when the dictionary is
    // cancelled.
    beFarmer = AddPickerFilter(QStringLiteral("beFarmer"), QStringLiteral("户/档主"), [this](TcxButtonEdit *edit) {
        pick(edit);
    });
    AddSentFilter();
    const QString all = QStringLiteral("全部");
    edtCheckPrj = AddTextFilter(QStringLiteral("edtCheckPrj"), QStringLiteral("检测项目"));
    QLabel *proxyLabel = nullptr, *checkOutLabel = nullptr;
    edtProxyNo = AddTextFilter(QStringLiteral("edtProxyNo"), QStringLiteral("委托单号"), &proxyLabel);
    edtSampleNo = AddTextFilter(QStringLiteral("edtSampleNo"), QStringLiteral("样品编号"));
    cmbCheckResult = AddChoiceFilter(QStringLiteral("cmbCheckResult"), QStringLiteral("检测结果"),
                                     {QStringLiteral("合格"), QStringLiteral("不合格"), all}, all);
    cmbCompanyType = AddChoiceFilter(QStringLiteral("cmbCompanyType"), QStringLiteral("被检企业性质"), {}, QString());
    cmbIsCheckOut = AddChoiceFilter(QStringLiteral("cmbIsCheckOut"), QStringLiteral("是否检出"),
                                    {QStringLiteral("检出"), QStringLiteral("未检出"), all}, all, &checkOutLabel);
    // The entrustment number and the detected filter take part in the condition but are not offered.
    for (QWidget *hidden : {static_cast<QWidget *>(proxyLabel), static_cast<QWidget *>(edtProxyNo),
                            static_cast<QWidget *>(checkOutLabel), static_cast<QWidget *>(cmbIsCheckOut)})
        hidden->hide();
    AddSendColor();
}

void TFrmQueryGCCheck::fillCompanyTypes()
{
    cmbCompanyType->clear();
    // The empty first item stands for no company type. It is the current item after the refill.
    cmbCompanyType->addItem(QString());
    // Without the data module the choice holds only the empty entry.
    if (dmPublic)
        cmbCompanyType->addItems(dmPublic->GetValueList(
            QStringLiteral("select ICTNames from T_InspectedCompanyType where IsLock = 0 or IsLock is null"),
            QStringLiteral("ICTNames")));
}

GCCheckQuery::Filter TFrmQueryGCCheck::CurrentFilter() const
{
    GCCheckQuery::Filter f;
    // The shared record filters are read first, then this window's own fields. The hidden
    // entrustment-number and detected controls still give their texts.
    ReadRecordFilter(f);
    f.checkProject = edtCheckPrj->text();
    f.proxyNo = edtProxyNo->text();
    f.sampleNo = edtSampleNo->text();
    f.checkResult = cmbCheckResult->currentText();
    f.companyType = cmbCompanyType->currentText();
    f.isCheckOut = cmbIsCheckOut->currentText();
    f.farmer = beFarmer->text();
    return f;
}

void TFrmQueryGCCheck::pick(TcxButtonEdit *edit)
{
    const auto keep = QueryPickers::OnCancel::Keep;
    // Keep means a cancelled farmer picker leaves the farmer filter as it was. Every other button
    // edit goes to the base form's record-filter picker under the same rule.
    if (edit == beFarmer)
        QueryPickers::Pick(this, edit, DictionaryKind::Farmer, QStringLiteral("FarmerName"), {}, {}, keep);
    else
        pickRecordFilter(edit, keep);
}

int TFrmQueryGCCheck::SendColor() const
{
    return lblSendColor->color();
}


void TFrmQueryGCCheck::tbAddClick()
{
    // The GC entry window opens in new-record mode (false, no key). The list is reopened only when
    // the result exists and converts to true.
    const auto saved = WindowRegistry::instance().show(WindowKind::GCCheck, this, {false, QString()});
    if (saved && saved->toBool())
        ReopenList();
}

void TFrmQueryGCCheck::tbEditClick()
{
    const QString key = CurrentText(QStringLiteral("FoodCheckID"));
    // With no current record there is nothing to edit.
    if (key.isEmpty())
        return;
    const auto saved = WindowRegistry::instance().show(WindowKind::GCCheck, this, {true, key});
    // The edited record's field name and key are passed along with the reopen.
    if (saved && saved->toBool())
        ReopenList(QStringLiteral("FoodCheckID"), key);
}

void TFrmQueryGCCheck::tbPrintClick()
{
    const QString key = CurrentText(QStringLiteral("FoodCheckID"));
    // Only the current row's record is printed; with no row, nothing is.
    if (!key.isEmpty())
        printReport({key});
}

void TFrmQueryGCCheck::tbPrintAllClick()
{
    // The lambda calls printReport at print time, so a replaced printReport is the one used for
    // the listed keys.
    PrintListedKeys([](const QStringList &keys) { printReport(keys); });
}

void TFrmQueryGCCheck::TAV1Click()
{
    // The open list goes into the result export file under the GC check name.
    TavExport::Export(Runner(), TavExport::ResultTitle, TavExport::GCCheckName, TavExport::FoodCheck(*ADOQuery1));
}
