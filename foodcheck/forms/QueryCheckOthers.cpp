#include "foodcheck/forms/QueryCheckOthers.h"

#include "foodcheck/FoodCheckRecord.h"
#include "foodcheck/TavExport.h"
#include "foodcheck/forms/OptizenPanelWidget.h"
#include "foundation/settings/MyApp.h"
#include "foundation/shell/ShowReport.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/ButtonEdit.h"
#include "foundation/widgets/DateEdit.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>
#include <QTimer>

std::function<void(const QStringList &, const QString &)> TFrmQueryCheckOthers::printReport =
    [](const QStringList &ids, const QString &title) { TShowReport::ShowRpUniversalCheckResult(ids, title); };

TFrmQueryCheckOthers::TFrmQueryCheckOthers(bool clenbuterolMode, QWidget *owner)
    : TFoodCheckQueryForm({FoodCheck::OtherMethods, &OthersCheckQuery::ListSelect, &OthersCheckQuery::WorkbookSelect,
                           &OthersCheckQuery::Upload, &MyApp::AskYesNo},
                          owner)
    , clenbuterol_(clenbuterolMode)
{
    setObjectName(QStringLiteral("FrmQueryCheckOthers"));
    setWindowTitle(clenbuterol_ ? QStringLiteral("瘦肉精检测结果查询") : QStringLiteral("其它速测法检测数据查询"));
    buildPanel();
    BuildRecordMenus(QStringLiteral("转存为Excel文件"), [this](QMenu *menu) {
        Word1 = menu->addAction(QStringLiteral("转存为Word文件"), this, &TFrmQueryCheckOthers::Word1Click);
        Word1->setObjectName(QStringLiteral("Word1"));
    });
    const bool meat = clenbuterol_;
    SetUpList(OthersCheckQuery::ShownFields(clenbuterol_), &OthersCheckQuery::Caption,
              [meat](const QVariant &v) { return OthersCheckQuery::VerdictText(v, meat); }, true);
    WindowRegistry::instance().markOpen(WindowKind::QueryCheckOthers, this);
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

TFrmQueryCheckOthers *TFrmQueryCheckOthers::ShowOptizen2120Form(QWidget *owner)
{
    Q_UNUSED(owner)  // an MDI child of the main window, as the query
    // The panel keeps an open window (a measurement may be running in it); readings refresh its list.
    TFrmQueryCheckOthers *w = Instance();
    const bool created = !w;
    if (created)
        w = new TFrmQueryCheckOthers(false);
    w->optizen_ = true;
    w->setWindowTitle(QStringLiteral("美卡希斯Optizen2120检测"));
    w->pnlMecasys->show();
    w->SetQueryPanelShown(false);
    // A measurement under way keeps its item, channels and progress.
    if (!w->pnlMecasys->Timer1->isActive() && !w->pnlMecasys->Timer2->isActive())
        w->pnlMecasys->Prepare();
    // A window made here lists its records at once, as one made for a query does; a reused one keeps its list.
    if (created)
        w->RunQuery();
    w->ShowMdiChild();
    return w;
}

QString TFrmQueryCheckOthers::OptizenItemName() const { return pnlMecasys->OptizenItemName(); }
void TFrmQueryCheckOthers::setOptizenItemName(const QString &name) { pnlMecasys->setOptizenItemName(name); }
QString TFrmQueryCheckOthers::OptizenUnit() const { return pnlMecasys->OptizenUnit(); }
void TFrmQueryCheckOthers::setOptizenUnit(const QString &unit) { pnlMecasys->setOptizenUnit(unit); }

void TFrmQueryCheckOthers::StartOptizenMeasurement()
{
    if (optizen_)
        pnlMecasys->StartOptizenMeasurement();
}

void TFrmQueryCheckOthers::QueryOptizenItemUnit()
{
    if (optizen_)
        pnlMecasys->QueryOptizenItemUnit();
}

void TFrmQueryCheckOthers::EnableBeginCheck()
{
    if (optizen_)
        pnlMecasys->EnableBeginCheck();
}

void TFrmQueryCheckOthers::buildPanel()
{
    AddRecordFilters();
    AddSentFilter();
    const QString all = QStringLiteral("全部");
    edtSampleAddress = AddTextFilter(QStringLiteral("edtSampleAddress"), QStringLiteral("抽样地点"));
    const QStringList verdicts = clenbuterol_ ? QStringList{QStringLiteral("阴性"), QStringLiteral("阳性"), all}
                                              : QStringList{QStringLiteral("合格"), QStringLiteral("不合格"), all};
    cmbCheckVerdict = AddChoiceFilter(QStringLiteral("cmbCheckVerdict"), QStringLiteral("检测结论"), verdicts, all);
    cmbSampleNo = AddChoiceFilter(QStringLiteral("cmbSampleNo"), QStringLiteral("样品编号"), {}, QString());
    cmbSampleNo->setEditable(true);
    QLabel *earLabel = nullptr, *cardLabel = nullptr, *methodLabel = nullptr;
    edtEarCode = AddTextFilter(QStringLiteral("edtEarCode"), QStringLiteral("耳标号码"), &earLabel);
    edtCheckCardNo = AddTextFilter(QStringLiteral("edtCheckCardNo"), QStringLiteral("检疫证号码"), &cardLabel);
    cmbCheckMethod = AddChoiceFilter(QStringLiteral("cmbCheckMethod"), QStringLiteral("检测方法"),
                                     {QStringLiteral("酶标仪法"), QStringLiteral("速测试纸条法"), QStringLiteral("其它"), all},
                                     all, &methodLabel);
    // The clenbuterol filters are offered in that mode only; the query button then moves up in their place.
    for (QWidget *w : {static_cast<QWidget *>(earLabel), static_cast<QWidget *>(edtEarCode),
                       static_cast<QWidget *>(cardLabel), static_cast<QWidget *>(edtCheckCardNo),
                       static_cast<QWidget *>(methodLabel), static_cast<QWidget *>(cmbCheckMethod)})
        w->setVisible(clenbuterol_);
    AddSendColor();

    // The Optizen photometer's panel on the left of the list, shown in Optizen mode only.
    pnlMecasys = new OptizenPanelWidget(this);
    BodyLayout()->insertWidget(0, pnlMecasys);
    pnlMecasys->hide();
}

OthersCheckQuery::Filter TFrmQueryCheckOthers::CurrentFilter() const
{
    OthersCheckQuery::Filter f;
    ReadRecordFilter(f);
    f.clenbuterol = clenbuterol_;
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

void TFrmQueryCheckOthers::ReopenQuery(const QString &select, const QVariantList &values)
{
    ADOQuery1->setUniqueOrder(false);
    ADOQuery1->open(select, values);
}

void TFrmQueryCheckOthers::tbAddClick()
{
    const QString kind = clenbuterol_ ? WindowKind::CheckMeatResult : WindowKind::CheckOthersResult;
    const auto saved = WindowRegistry::instance().show(kind, this, {false, QString(), true});
    if (saved && saved->toBool())
        ReopenList();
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
        ReopenList();
}

void TFrmQueryCheckOthers::tbPrintClick()
{
    const QString key = CurrentText(QStringLiteral("FoodCheckID"));
    if (!key.isEmpty())
        printReport({key}, clenbuterol_ ? QStringLiteral("瘦肉精检测结果报告") : QStringLiteral("检测报告"));
}

void TFrmQueryCheckOthers::tbPrintAllClick()
{
    // Every grid row in order: a record with several items is printed once per item.
    const QString title = clenbuterol_ ? QStringLiteral("瘦肉精检测结果报告") : QStringLiteral("食品检测结果报告");
    PrintListedKeys([title](const QStringList &keys) { printReport(keys, title); });
}

void TFrmQueryCheckOthers::Word1Click()
{
    OthersCheckQuery::SaveWord(Runner(), ListStatement::Of(*ADOQuery1), deBegin->value(), deEnd->value());
}

void TFrmQueryCheckOthers::TAV1Click()
{
    TavExport::Export(Runner(), TavExport::ResultTitle, TavExport::OtherMethodsName,
                      TavExport::FoodCheck(*ADOQuery1, TavExport::OtherMethodColumns()));
}
