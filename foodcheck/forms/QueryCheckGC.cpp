#include "foodcheck/forms/QueryCheckGC.h"

#include "foodcheck/FoodCheckImport.h"
#include "foodcheck/FoodCheckRecord.h"
#include "foodcheck/FoodCheckWorkbook.h"
#include "foodcheck/TavExport.h"
#include "foodcheck/forms/QueryUploadRun.h"
#include "foundation/Clock.h"
#include "foundation/MyApp.h"
#include "foundation/PublicDM.h"
#include "foundation/ShowReport.h"
#include "foundation/WindowRegistry.h"
#include "foundation/forms/ButtonEdit.h"
#include "foundation/forms/DateEdit.h"
#include "foundation/forms/PublicEdit.h"
#include "foundation/forms/SendColorSwatch.h"
#include "platform/Presenter.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

std::function<void(const QStringList &)> TFrmQueryGCCheck::printReport = [](const QStringList &ids) {
    TShowReport::ShowRpGCCheckResult(ids);
};

TFrmQueryGCCheck::TFrmQueryGCCheck(QWidget *owner)
    : TFrmQueryForm(owner)
{
    setObjectName(QStringLiteral("FrmQueryGCCheck"));
    setWindowTitle(QStringLiteral("定性定量检测查询"));
    buildPanel();
    buildMenus();
    setUpList();
    WindowRegistry::instance().markOpen(WindowKind::QueryGCCheck, this);

    const QDate today = Clock::now().date();
    deBegin->setValue(today.addDays(-3));
    deEnd->setValue(today);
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
    if (!w)
        w = new TFrmQueryGCCheck;
    w->ShowMdiChild();
    return w;
}

void TFrmQueryGCCheck::buildPanel()
{
    const auto pickWith = [this](TcxButtonEdit *edit) { pick(edit); };
    const QString all = QStringLiteral("全部");
    deBegin = AddDateFilter(QStringLiteral("deBegin"), QStringLiteral("开始日期"));
    deEnd = AddDateFilter(QStringLiteral("deEnd"), QStringLiteral("结束日期"));
    beGreatKind = AddPickerFilter(QStringLiteral("beGreatKind"), QStringLiteral("样品大类"), pickWith);
    txtGreatKindID = new QLineEdit(pnlQuery);
    txtGreatKindID->setObjectName(QStringLiteral("txtGreatKindID"));
    txtGreatKindID->hide();
    beLittleKind = AddPickerFilter(QStringLiteral("beLittleKind"), QStringLiteral("样品小类"), pickWith);
    beCompany = AddPickerFilter(QStringLiteral("beCompany"), QStringLiteral("被检单位"), pickWith);
    beChecker = AddPickerFilter(QStringLiteral("beChecker"), QStringLiteral("检测员"), pickWith);
    beProducer = AddPickerFilter(QStringLiteral("beProducer"), QStringLiteral("生产单位"), pickWith);
    beFarmer = AddPickerFilter(QStringLiteral("beFarmer"), QStringLiteral("户/档主"), pickWith);
    cmbIsSend = AddChoiceFilter(QStringLiteral("cmbIsSend"), QStringLiteral("已发送"),
                                {QStringLiteral("是"), QStringLiteral("否"), all}, all);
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
    AddQuerySplitter();
    lblSendColor = new TSendColorSwatch(this);
}

void TFrmQueryGCCheck::buildMenus()
{
    tbPrint->setText(QStringLiteral("打印"));
    SetToolButtonVisible(tbPrintAll, true);
    SetToolButtonVisible(tbImport, false);

    AddSendMenu();

    pmSave = new QMenu(this);
    pmSave->setObjectName(QStringLiteral("pmSave"));
    TAV1 = pmSave->addAction(QStringLiteral("转存为TAV文件"), this, &TFrmQueryGCCheck::TAV1Click);
    TAV1->setObjectName(QStringLiteral("TAV1"));
    EXECL1 = pmSave->addAction(QStringLiteral("转存为Excel表格"), this, &TFrmQueryGCCheck::EXECL1Click);
    EXECL1->setObjectName(QStringLiteral("EXECL1"));
    tbSaveto->setMenu(pmSave);
    tbSaveto->setPopupMode(QToolButton::InstantPopup);
}

void TFrmQueryGCCheck::setUpList()
{
    const QStringList shown = GCCheckQuery::ShownFields();
    ADOQuery1->setVisibleFields(shown);
    for (const QString &field : shown)
        ADOQuery1->setCaption(field, GCCheckQuery::Caption(field));
    ADOQuery1->setDisplayText(QStringLiteral("VerdictID"), &GCCheckQuery::VerdictText);
    ADOQuery1->setStyleHook([this](const QueryListModel &list, int row, const QString &, int role) -> QVariant {
        return role == Qt::BackgroundRole ? lblSendColor->rowBackground(list, row) : QVariant();
    });
}

void TFrmQueryGCCheck::fillCompanyTypes()
{
    cmbCompanyType->clear();
    cmbCompanyType->addItem(QString());
    if (dmPublic)
        cmbCompanyType->addItems(dmPublic->GetValueList(
            QStringLiteral("select ICTNames from T_InspectedCompanyType where IsLock = 0 or IsLock is null"),
            QStringLiteral("ICTNames")));
}

GCCheckQuery::Filter TFrmQueryGCCheck::CurrentFilter() const
{
    GCCheckQuery::Filter f;
    f.begin = deBegin->value();
    f.end = deEnd->value();
    f.greatKind = beGreatKind->text();
    f.littleKind = beLittleKind->text();
    f.company = beCompany->text();
    f.checker = beChecker->text();
    f.producer = beProducer->text();
    f.isSend = cmbIsSend->currentText();
    f.checkProject = edtCheckPrj->text();
    f.proxyNo = edtProxyNo->text();
    f.sampleNo = edtSampleNo->text();
    f.checkResult = cmbCheckResult->currentText();
    f.companyType = cmbCompanyType->currentText();
    f.isCheckOut = cmbIsCheckOut->currentText();
    f.farmer = beFarmer->text();
    return f;
}

void TFrmQueryGCCheck::btnQueryClick()
{
    const QueryCondition c = CurrentCondition();
    ADOQuery1->open(GCCheckQuery::ListSelect(c), c.values());
}

void TFrmQueryGCCheck::pick(TcxButtonEdit *edit)
{
    QStringList got;
    auto choose = [&](DictionaryKind kind, const QString &nameField, const QStringList &fields,
                      const QString &filter = {}, const QVariantList &params = {}) {
        return TFrmPublicEdit::ChooseFromDictionary(kind, this, nameField, fields, got, edit, filter, false, params);
    };
    if (edit == beGreatKind) {
        if (choose(DictionaryKind::GreatKind, QStringLiteral("GreatKind"),
                   {QStringLiteral("GreatKindID"), QStringLiteral("GreatKind")})) {
            txtGreatKindID->setText(got.value(0));
            edit->setText(got.value(1));
        }
        return;
    }
    bool chosen = false;
    if (edit == beLittleKind) {
        const QString greatKindID = txtGreatKindID->text();
        chosen = greatKindID.isEmpty()
                     ? choose(DictionaryKind::LittleKind, QStringLiteral("LittleKind"), {QStringLiteral("LittleKind")})
                     : choose(DictionaryKind::LittleKind, QStringLiteral("LittleKind"), {QStringLiteral("LittleKind")},
                              QStringLiteral("GreatKindID = ?"), {greatKindID});
    } else if (edit == beCompany) {
        chosen = choose(DictionaryKind::InspectedCompany, QStringLiteral("CompanyName"), {QStringLiteral("CompanyName")});
    } else if (edit == beChecker) {
        chosen = choose(DictionaryKind::UserInfo, QStringLiteral("UserName"), {QStringLiteral("UserName")});
    } else if (edit == beProducer) {
        chosen = choose(DictionaryKind::Producer, QStringLiteral("PRODUCERNAMES"), {QStringLiteral("PRODUCERNAMES")});
    } else if (edit == beFarmer) {
        chosen = choose(DictionaryKind::Farmer, QStringLiteral("FarmerName"), {QStringLiteral("FarmerName")});
    }
    if (chosen)
        edit->setText(got.value(0));
}

int TFrmQueryGCCheck::SendColor() const
{
    return lblSendColor->color();
}

void TFrmQueryGCCheck::reopenList(const QString &key)
{
    ReopenList();
    if (key.isEmpty())
        return;
    for (int row = 0; row < ADOQuery1->recordCount(); ++row) {
        if (ADOQuery1->text(row, QStringLiteral("FoodCheckID")) == key) {
            setCurrentRow(row);
            return;
        }
    }
}

void TFrmQueryGCCheck::tbAddClick()
{
    const auto saved = WindowRegistry::instance().show(WindowKind::GCCheck, this, {false, QString()});
    if (saved && saved->toBool())
        reopenList();
}

void TFrmQueryGCCheck::tbEditClick()
{
    const QString key = CurrentText(QStringLiteral("FoodCheckID"));
    if (key.isEmpty())
        return;
    const auto saved = WindowRegistry::instance().show(WindowKind::GCCheck, this, {true, key});
    if (saved && saved->toBool())
        reopenList(key);
}

void TFrmQueryGCCheck::tbDeleteClick()
{
    const QString key = CurrentText(QStringLiteral("FoodCheckID"));
    if (key.isEmpty())
        return;
    if (!MyApp::Confirm(QStringLiteral("该操作将会删除当前选中的检测记录及子项，\r\n确定要进行吗？")))
        return;
    // A failed delete leaves the record and its items as they were; it is only logged.
    FoodCheckStore::Delete(key);
    reopenList();
}

void TFrmQueryGCCheck::tbSendClick()
{
    RunQueryUpload(*this, GCCheckQuery::Upload(), SendMode(), CurrentCondition(), [this] { reopenList(); });
}

void TFrmQueryGCCheck::tbPrintClick()
{
    const QString key = CurrentText(QStringLiteral("FoodCheckID"));
    if (!key.isEmpty())
        printReport({key});
}

void TFrmQueryGCCheck::tbPrintAllClick()
{
    ADOQuery1->fetchAll();
    QStringList keys;
    for (int row = 0; row < ADOQuery1->fetchedCount(); ++row)
        keys << ADOQuery1->text(row, QStringLiteral("FoodCheckID"));
    if (!keys.isEmpty())
        printReport(keys);
}

void TFrmQueryGCCheck::TAV1Click()
{
    TavExport::Export(TavExport::ResultTitle, TavExport::GCCheckName, TavExport::FoodCheck(*ADOQuery1));
}

void TFrmQueryGCCheck::EXECL1Click()
{
    if (!ADOQuery1->isOpen() || RecordCount() <= 0) {
        MyApp::ShowWarning(QStringLiteral("您还没有选定数据！"));
        return;
    }
    // The workbook lists the records by sample number, and so does the window afterwards.
    const QueryCondition c = CurrentCondition();
    ADOQuery1->open(GCCheckQuery::WorkbookSelect(c), c.values());
    FoodCheckWorkbook::Export(*ADOQuery1);
}

void TFrmQueryGCCheck::ImportWorkbook()
{
    FileRequest request;
    request.filter = QStringLiteral(" Excel File(*.xls)|*.xls");
    const QString file = Presenter::current().openFileName(request);
    if (file.isEmpty())
        return;
    FoodCheckImport::ImportWorkbook(file, FoodCheck::GCType);
    RunQuery();
}
