#include "foodcheck/forms/QueryCheckGC.h"

#include "foodcheck/FoodCheckImport.h"
#include "foodcheck/FoodCheckRecord.h"
#include "foodcheck/FoodCheckWorkbook.h"
#include "foodcheck/TavExport.h"
#include "foodcheck/forms/QueryUploadRun.h"
#include "foundation/Clock.h"
#include "foundation/MyApp.h"
#include "foundation/MyReg.h"
#include "foundation/Presenter.h"
#include "foundation/PublicDM.h"
#include "foundation/ShowReport.h"
#include "foundation/WinColor.h"
#include "foundation/WindowRegistry.h"
#include "foundation/forms/ButtonEdit.h"
#include "foundation/forms/DateEdit.h"
#include "foundation/forms/PublicEdit.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTableView>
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
    sendColor_ = WinColor::ReadNumber(MyReg::ReadString(QStringLiteral("System"), QStringLiteral("SendColor"), false,
                                                        QString::number(WinColor::InfoBackground)),
                                      WinColor::InfoBackground);
    paintSendColor();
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
    auto combo = [](const char *name, const QStringList &items, const QString &current) {
        auto *c = new QComboBox;
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        c->setCurrentText(current);
        return c;
    };
    auto line = [](const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto picker = [this](const char *name, const QString &caption) {
        auto *e = new TcxButtonEdit;
        e->setObjectName(QLatin1String(name));
        AddQueryControl(caption, e);
        connect(e, &TcxButtonEdit::buttonClicked, this, [this, e] { pick(e); });
        return e;
    };
    deBegin = new TcxDateEdit;
    deBegin->setObjectName(QStringLiteral("deBegin"));
    AddQueryControl(QStringLiteral("开始日期"), deBegin);
    deEnd = new TcxDateEdit;
    deEnd->setObjectName(QStringLiteral("deEnd"));
    AddQueryControl(QStringLiteral("结束日期"), deEnd);
    beGreatKind = picker("beGreatKind", QStringLiteral("样品大类"));
    txtGreatKindID = line("txtGreatKindID");
    txtGreatKindID->setParent(pnlQuery);
    txtGreatKindID->hide();
    beLittleKind = picker("beLittleKind", QStringLiteral("样品小类"));
    beCompany = picker("beCompany", QStringLiteral("被检单位"));
    beChecker = picker("beChecker", QStringLiteral("检测员"));
    beProducer = picker("beProducer", QStringLiteral("生产单位"));
    beFarmer = picker("beFarmer", QStringLiteral("户/档主"));
    cmbIsSend = combo("cmbIsSend", {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("全部")},
                      QStringLiteral("全部"));
    AddQueryControl(QStringLiteral("已发送"), cmbIsSend);
    edtCheckPrj = line("edtCheckPrj");
    AddQueryControl(QStringLiteral("检测项目"), edtCheckPrj);
    edtProxyNo = line("edtProxyNo");
    QLabel *proxyLabel = AddQueryControl(QStringLiteral("委托单号"), edtProxyNo);
    edtSampleNo = line("edtSampleNo");
    AddQueryControl(QStringLiteral("样品编号"), edtSampleNo);
    cmbCheckResult = combo("cmbCheckResult", {QStringLiteral("合格"), QStringLiteral("不合格"), QStringLiteral("全部")},
                           QStringLiteral("全部"));
    AddQueryControl(QStringLiteral("检测结果"), cmbCheckResult);
    cmbCompanyType = combo("cmbCompanyType", {}, QString());
    AddQueryControl(QStringLiteral("被检企业性质"), cmbCompanyType);
    cmbIsCheckOut = combo("cmbIsCheckOut", {QStringLiteral("检出"), QStringLiteral("未检出"), QStringLiteral("全部")},
                          QStringLiteral("全部"));
    QLabel *checkOutLabel = AddQueryControl(QStringLiteral("是否检出"), cmbIsCheckOut);
    // The entrustment number and the detected filter take part in the condition but are not offered.
    for (QWidget *hidden : {static_cast<QWidget *>(proxyLabel), static_cast<QWidget *>(edtProxyNo),
                            static_cast<QWidget *>(checkOutLabel), static_cast<QWidget *>(cmbIsCheckOut)})
        hidden->hide();
    AddQuerySplitter();

    lblSendColor = new QLabel(QStringLiteral("已上传"), pnlStatus);
    lblSendColor->setObjectName(QStringLiteral("lblSendColor"));
    lblSendColor->setAutoFillBackground(true);
    lblSendColor->installEventFilter(this);
    if (auto *status = qobject_cast<QHBoxLayout *>(pnlStatus->layout()))
        status->insertWidget(status->indexOf(gauge), lblSendColor);
}

void TFrmQueryGCCheck::buildMenus()
{
    tbPrint->setText(QStringLiteral("打印"));
    SetToolButtonVisible(tbPrintAll, true);
    SetToolButtonVisible(tbImport, false);

    pmSend = new QMenu(this);
    pmSend->setObjectName(QStringLiteral("pmSend"));
    pmiSendUnSendedData = pmSend->addAction(QStringLiteral("发送所有未发送的数据"), this, &TFrmQueryGCCheck::SendUnsent);
    pmiSendUnSendedData->setObjectName(QStringLiteral("pmiSendUnSendedData"));
    pmiSendQueryData = pmSend->addAction(QStringLiteral("发送查询的数据"), this, &TFrmQueryGCCheck::SendQueried);
    pmiSendQueryData->setObjectName(QStringLiteral("pmiSendQueryData"));
    // The button only drops its menu down; the menu's items say what to send.
    disconnect(tbSend, &QToolButton::clicked, this, &TFrmQueryForm::Send);
    tbSend->setMenu(pmSend);
    tbSend->setPopupMode(QToolButton::InstantPopup);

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
        if (role == Qt::BackgroundRole && list.value(row, QStringLiteral("IsSend")).toInt() == 1)
            return WinColor::ToColor(sendColor_);
        return {};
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

QString TFrmQueryGCCheck::currentKey() const
{
    const int row = currentRow();
    return row < 0 ? QString() : ADOQuery1->text(row, QStringLiteral("FoodCheckID"));
}

void TFrmQueryGCCheck::reopenList(const QString &key)
{
    cxGrid1->setEnabled(false);
    ADOQuery1->reopen();
    cxGrid1->setEnabled(true);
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
    const QString key = currentKey();
    if (key.isEmpty())
        return;
    const auto saved = WindowRegistry::instance().show(WindowKind::GCCheck, this, {true, key});
    if (saved && saved->toBool())
        reopenList(key);
}

void TFrmQueryGCCheck::tbDeleteClick()
{
    const QString key = currentKey();
    if (key.isEmpty())
        return;
    if (!MyApp::Confirm(QStringLiteral("该操作将会删除当前选中的检测记录及子项，\r\n确定要进行吗？")))
        return;
    // A failed delete leaves the record and its items as they were; it is only logged.
    GCCheckQuery::Delete(key);
    reopenList();
}

void TFrmQueryGCCheck::SendUnsent()
{
    sendMode_ = 0;
    Send();
}

void TFrmQueryGCCheck::SendQueried()
{
    sendMode_ = 1;
    Send();
}

void TFrmQueryGCCheck::tbSendClick()
{
    const int listed = ADOQuery1->isOpen() ? RecordCount() : 0;
    RunQueryUpload(*this, GCCheckQuery::Upload(), sendMode_, CurrentCondition(), listed, [this] { reopenList(); });
}

void TFrmQueryGCCheck::tbPrintClick()
{
    const QString key = currentKey();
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

void TFrmQueryGCCheck::paintSendColor()
{
    QPalette p = lblSendColor->palette();
    p.setColor(QPalette::Window, WinColor::ToColor(sendColor_));
    lblSendColor->setPalette(p);
}

void TFrmQueryGCCheck::lblSendColorDblClick()
{
    const std::optional<int> chosen = Presenter::current().chooseColor(sendColor_);
    if (!chosen)
        return;
    sendColor_ = *chosen;
    MyReg::WriteString(QStringLiteral("System"), QStringLiteral("SendColor"), false, QString::number(sendColor_));
    paintSendColor();
    cxGrid1->viewport()->update();
}

bool TFrmQueryGCCheck::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblSendColor && event->type() == QEvent::MouseButtonDblClick) {
        lblSendColorDblClick();
        return true;
    }
    return TFrmQueryForm::eventFilter(watched, event);
}
