#include "foodcheck/forms/QueryCheckOthers.h"

#include "foodcheck/FoodCheckImport.h"
#include "foodcheck/FoodCheckRecord.h"
#include "foodcheck/FoodCheckWorkbook.h"
#include "foodcheck/TavExport.h"
#include "foodcheck/forms/QueryPickers.h"
#include "foodcheck/forms/QueryUploadRun.h"
#include "foundation/Clock.h"
#include "foundation/MyApp.h"
#include "foundation/Presenter.h"
#include "foundation/ShowReport.h"
#include "foundation/WindowRegistry.h"
#include "foundation/forms/ButtonEdit.h"
#include "foundation/forms/DateEdit.h"
#include "foundation/forms/SendColorSwatch.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

std::function<void(const QStringList &, const QString &)> TFrmQueryCheckOthers::printReport =
    [](const QStringList &ids, const QString &title) { TShowReport::ShowRpUniversalCheckResult(ids, title); };

TFrmQueryCheckOthers::TFrmQueryCheckOthers(bool clenbuterolMode, QWidget *owner)
    : TFrmQueryForm(owner)
    , clenbuterol_(clenbuterolMode)
{
    setObjectName(QStringLiteral("FrmQueryCheckOthers"));
    setWindowTitle(clenbuterol_ ? QStringLiteral("瘦肉精检测结果查询") : QStringLiteral("其它速测法检测数据查询"));
    buildPanel();
    buildMenus();
    setUpList();
    WindowRegistry::instance().markOpen(WindowKind::QueryCheckOthers, this);

    const QDate today = Clock::now().date();
    deBegin->setValue(today.addDays(-3));
    deEnd->setValue(today);
}

TFrmQueryCheckOthers::~TFrmQueryCheckOthers()
{
    WindowRegistry::instance().markClosed(WindowKind::QueryCheckOthers, this);
}

TFrmQueryCheckOthers *TFrmQueryCheckOthers::Instance()
{
    return qobject_cast<TFrmQueryCheckOthers *>(WindowRegistry::instance().window(WindowKind::QueryCheckOthers));
}

TFrmQueryCheckOthers *TFrmQueryCheckOthers::ShowQueryCheckOthersForm(QWidget *owner, bool clenbuterolMode)
{
    // The window goes into the main window's MDI area, not inside the owner itself.
    Q_UNUSED(owner)
    // A query opens anew in the mode asked for; an upload of the old window still marks its rows when it ends.
    if (TFrmQueryCheckOthers *old = Instance()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(old->parentWidget()))
            delete sub;
        else
            delete old;
    }
    auto *w = new TFrmQueryCheckOthers(clenbuterolMode);
    w->RunQuery();
    w->ShowMdiChild();
    return w;
}

void TFrmQueryCheckOthers::buildPanel()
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
    const QString all = QStringLiteral("全部");
    cmbIsSend = combo("cmbIsSend", {QStringLiteral("是"), QStringLiteral("否"), all}, all);
    AddQueryControl(QStringLiteral("已发送"), cmbIsSend);
    edtSampleAddress = line("edtSampleAddress");
    AddQueryControl(QStringLiteral("抽样地点"), edtSampleAddress);
    const QStringList verdicts = clenbuterol_ ? QStringList{QStringLiteral("阴性"), QStringLiteral("阳性"), all}
                                              : QStringList{QStringLiteral("合格"), QStringLiteral("不合格"), all};
    cmbCheckVerdict = combo("cmbCheckVerdict", verdicts, all);
    AddQueryControl(QStringLiteral("检测结论"), cmbCheckVerdict);
    cmbSampleNo = combo("cmbSampleNo", {}, QString());
    cmbSampleNo->setEditable(true);
    AddQueryControl(QStringLiteral("样品编号"), cmbSampleNo);
    edtEarCode = line("edtEarCode");
    QLabel *earLabel = AddQueryControl(QStringLiteral("耳标号码"), edtEarCode);
    edtCheckCardNo = line("edtCheckCardNo");
    QLabel *cardLabel = AddQueryControl(QStringLiteral("检疫证号码"), edtCheckCardNo);
    cmbCheckMethod = combo("cmbCheckMethod",
                           {QStringLiteral("酶标仪法"), QStringLiteral("速测试纸条法"), QStringLiteral("其它"), all}, all);
    QLabel *methodLabel = AddQueryControl(QStringLiteral("检测方法"), cmbCheckMethod);
    // The clenbuterol filters are offered in that mode only; the query button then moves up in their place.
    for (QWidget *w : {static_cast<QWidget *>(earLabel), static_cast<QWidget *>(edtEarCode),
                       static_cast<QWidget *>(cardLabel), static_cast<QWidget *>(edtCheckCardNo),
                       static_cast<QWidget *>(methodLabel), static_cast<QWidget *>(cmbCheckMethod)})
        w->setVisible(clenbuterol_);
    AddQuerySplitter();
    lblSendColor = new TSendColorSwatch(this);

    // Room for the Optizen photometer's panel above the list; unused until a photometer is set up.
    pnlMecasys = new QFrame(pnlList);
    pnlMecasys->setObjectName(QStringLiteral("pnlMecasys"));
    if (auto *listLayout = qobject_cast<QVBoxLayout *>(pnlList->layout()))
        listLayout->insertWidget(0, pnlMecasys);
    pnlMecasys->hide();
}

void TFrmQueryCheckOthers::buildMenus()
{
    SetToolButtonVisible(tbPrintAll, true);
    SetToolButtonVisible(tbImport, false);

    pmSend = new QMenu(this);
    pmSend->setObjectName(QStringLiteral("pmSend"));
    pmiSendUnSendedData = pmSend->addAction(QStringLiteral("发送所有未发送的数据"), this, &TFrmQueryCheckOthers::SendUnsent);
    pmiSendUnSendedData->setObjectName(QStringLiteral("pmiSendUnSendedData"));
    pmiSendQueryData = pmSend->addAction(QStringLiteral("发送查询的数据"), this, &TFrmQueryCheckOthers::SendQueried);
    pmiSendQueryData->setObjectName(QStringLiteral("pmiSendQueryData"));
    // The button only drops its menu down; the menu's items say what to send.
    disconnect(tbSend, &QToolButton::clicked, this, &TFrmQueryForm::Send);
    tbSend->setMenu(pmSend);
    tbSend->setPopupMode(QToolButton::InstantPopup);

    pmSave = new QMenu(this);
    pmSave->setObjectName(QStringLiteral("pmSave"));
    Word1 = pmSave->addAction(QStringLiteral("转存为Word文件"), this, &TFrmQueryCheckOthers::Word1Click);
    Word1->setObjectName(QStringLiteral("Word1"));
    TAV1 = pmSave->addAction(QStringLiteral("转存为TAV文件"), this, &TFrmQueryCheckOthers::TAV1Click);
    TAV1->setObjectName(QStringLiteral("TAV1"));
    EXECL1 = pmSave->addAction(QStringLiteral("转存为Excel文件"), this, &TFrmQueryCheckOthers::EXECL1Click);
    EXECL1->setObjectName(QStringLiteral("EXECL1"));
    tbSaveto->setMenu(pmSave);
    tbSaveto->setPopupMode(QToolButton::InstantPopup);
}

void TFrmQueryCheckOthers::setUpList()
{
    const QStringList shown = OthersCheckQuery::ShownFields(clenbuterol_);
    ADOQuery1->setVisibleFields(shown);
    for (const QString &field : shown)
        ADOQuery1->setCaption(field, OthersCheckQuery::Caption(field));
    const bool meat = clenbuterol_;
    ADOQuery1->setDisplayText(QStringLiteral("VerdictID"),
                              [meat](const QVariant &v) { return OthersCheckQuery::VerdictText(v, meat); });
    ADOQuery1->setStyleHook([this](const QueryListModel &list, int row, const QString &, int role) -> QVariant {
        if (role == Qt::BackgroundRole)
            return lblSendColor->rowBackground(list, row);
        if (role == Qt::ForegroundRole && list.value(row, QStringLiteral("VerdictID")).toInt() == FoodCheck::VerdictFail)
            return QColor(Qt::red);
        return {};
    });
}

OthersCheckQuery::Filter TFrmQueryCheckOthers::CurrentFilter() const
{
    OthersCheckQuery::Filter f;
    f.clenbuterol = clenbuterol_;
    f.begin = deBegin->value();
    f.end = deEnd->value();
    f.greatKind = beGreatKind->text();
    f.littleKind = beLittleKind->text();
    f.company = beCompany->text();
    f.checker = beChecker->text();
    f.producer = beProducer->text();
    f.isSend = cmbIsSend->currentText();
    f.sampleAddress = edtSampleAddress->text();
    f.verdict = cmbCheckVerdict->currentText();
    f.sampleNo = cmbSampleNo->currentText();
    if (clenbuterol_) {
        f.earCode = edtEarCode->text();
        f.checkCardNo = edtCheckCardNo->text();
        f.checkMethod = cmbCheckMethod->currentText();
    }
    return f;
}

void TFrmQueryCheckOthers::btnQueryClick()
{
    const QueryCondition c = CurrentCondition();
    ADOQuery1->open(OthersCheckQuery::ListSelect(c), c.values());
}

void TFrmQueryCheckOthers::ReopenQuery(const QString &select, const QVariantList &values)
{
    cxGrid1->setEnabled(false);
    ADOQuery1->open(select, values);
    cxGrid1->setEnabled(true);
}

void TFrmQueryCheckOthers::pick(TcxButtonEdit *edit)
{
    if (edit == beGreatKind)
        QueryPickers::PickGreatKind(this, edit, txtGreatKindID);
    else if (edit == beLittleKind)
        QueryPickers::PickLittleKind(this, edit, txtGreatKindID->text());
    else if (edit == beCompany)
        QueryPickers::Pick(this, edit, DictionaryKind::InspectedCompany, QStringLiteral("CompanyName"));
    else if (edit == beChecker)
        QueryPickers::Pick(this, edit, DictionaryKind::UserInfo, QStringLiteral("UserName"));
    else if (edit == beProducer)
        QueryPickers::Pick(this, edit, DictionaryKind::Producer, QStringLiteral("PRODUCERNAMES"));
}

QString TFrmQueryCheckOthers::currentKey() const
{
    const int row = currentRow();
    return row < 0 ? QString() : ADOQuery1->text(row, QStringLiteral("FoodCheckID"));
}

void TFrmQueryCheckOthers::reopenList()
{
    cxGrid1->setEnabled(false);
    ADOQuery1->reopen();
    cxGrid1->setEnabled(true);
}

void TFrmQueryCheckOthers::tbAddClick()
{
    const QString kind = clenbuterol_ ? WindowKind::CheckMeatResult : WindowKind::CheckOthersResult;
    const auto saved = WindowRegistry::instance().show(kind, this, {false, QString(), true});
    if (saved && saved->toBool())
        reopenList();
}

void TFrmQueryCheckOthers::tbEditClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString key = ADOQuery1->text(row, QStringLiteral("FoodCheckID"));
    // In the normal mode every record, a clenbuterol one too, opens the other-method entry.
    const bool meat = clenbuterol_ && ADOQuery1->value(row, QStringLiteral("IsCheckMeat")).toInt() == 1;
    const auto saved = WindowRegistry::instance().show(meat ? WindowKind::CheckMeatResult : WindowKind::CheckOthersResult,
                                                       this, {true, key, false});
    if (saved && saved->toBool())
        reopenList();
}

void TFrmQueryCheckOthers::tbDeleteClick()
{
    const QString key = currentKey();
    if (key.isEmpty())
        return;
    if (!MyApp::AskYesNo(QStringLiteral("该操作将会删除当前选中的检测记录及子项，\r\n确定要进行吗？")))
        return;
    // A failed delete leaves the record and its items as they were; it is only logged.
    FoodCheckStore::Delete(key);
    reopenList();
}

void TFrmQueryCheckOthers::SendUnsent()
{
    sendMode_ = 0;
    Send();
}

void TFrmQueryCheckOthers::SendQueried()
{
    sendMode_ = 1;
    Send();
}

void TFrmQueryCheckOthers::tbSendClick()
{
    const int listed = ADOQuery1->isOpen() ? RecordCount() : 0;
    RunQueryUpload(*this, OthersCheckQuery::Upload(), sendMode_, CurrentCondition(), listed, [this] { reopenList(); });
}

void TFrmQueryCheckOthers::tbPrintClick()
{
    const QString key = currentKey();
    if (!key.isEmpty())
        printReport({key}, clenbuterol_ ? QStringLiteral("瘦肉精检测结果报告") : QStringLiteral("检测报告"));
}

void TFrmQueryCheckOthers::tbPrintAllClick()
{
    // Every grid row in order: a record with several items is printed once per item.
    ADOQuery1->fetchAll();
    QStringList keys;
    for (int row = 0; row < ADOQuery1->fetchedCount(); ++row)
        keys << ADOQuery1->text(row, QStringLiteral("FoodCheckID"));
    if (!keys.isEmpty())
        printReport(keys, clenbuterol_ ? QStringLiteral("瘦肉精检测结果报告") : QStringLiteral("食品检测结果报告"));
}

void TFrmQueryCheckOthers::Word1Click()
{
    OthersCheckQuery::SaveWord(*ADOQuery1, deBegin->value(), deEnd->value());
}

void TFrmQueryCheckOthers::TAV1Click()
{
    TavExport::Export(TavExport::ResultTitle, TavExport::OtherMethodsName,
                      TavExport::FoodCheck(*ADOQuery1, TavExport::OtherMethodColumns()));
}

void TFrmQueryCheckOthers::EXECL1Click()
{
    if (!ADOQuery1->isOpen() || RecordCount() <= 0) {
        MyApp::ShowWarning(QStringLiteral("您还没有选定数据！"));
        return;
    }
    // The workbook lists the records by sample number, and so does the window afterwards until the next query.
    const QueryCondition c = CurrentCondition();
    ADOQuery1->open(OthersCheckQuery::WorkbookSelect(c), c.values());
    FoodCheckWorkbook::Export(*ADOQuery1);
}

void TFrmQueryCheckOthers::ImportWorkbook()
{
    FileRequest request;
    request.filter = QStringLiteral(" Excel File(*.xls)|*.xls");
    const QString file = Presenter::current().openFileName(request);
    if (file.isEmpty())
        return;
    FoodCheckImport::ImportWorkbook(file, FoodCheck::OtherMethods);
    RunQuery();
}
