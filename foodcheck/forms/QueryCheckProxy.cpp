/*
 * Shows entrustments in a plain query form. The constructor adds client, date-range and choice
 * controls, hides the send and print tools and the gauge, and sets the list's columns and captions
 * from one fixed table. btnQueryClick turns the controls into a CheckProxyQuery filter and opens
 * the list on the resulting select and bound values. Add and edit open the entrustment dialog in
 * mode 1 or 2, then refill the clients and rerun the query. Delete asks for confirmation first.
 * The save-to button prints the current entrustment's document through reports.
 */
#include "foodcheck/forms/QueryCheckProxy.h"

#include "foodcheck/CheckProxyQuery.h"
#include "foodcheck/forms/CheckProxy.h"
#include "foundation/settings/MyApp.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/DateEdit.h"

#include <QComboBox>
#include <QProgressBar>
#include <QToolButton>

namespace {
// The proxyListColumns of the list with their captions, in the table's order.
const QList<std::pair<const char *, const char *>> &proxyListColumns()
{
    // The entries are field and caption pairs, and their order is the column order. IsQuick and
    // IsKeepSample get 是/否 display text in the constructor.
    static const QList<std::pair<const char *, const char *>> all = {
        {"CheckProxyID", "委托书标识"}, {"CheckProxyNo", "委托书编号"}, {"ProxyCompany", "委托单位"}, {"ProxyTel", "电话"},
        {"ProxyAddr", "委托单位地址"}, {"ProxyFax", "传真"}, {"ProxyLinkman", "联系人"}, {"ProxyZip", "邮编"},
        {"Producer", "生产单位"}, {"ProducerAddr", "生产单位地址"}, {"SampleState", "样品状态"},
        {"ValidPeriod", "保质期"}, {"SamplePackage", "样品包装"}, {"Spec", "规格"}, {"Mark", "商标"},
        {"Level", "等级"}, {"ProduceDate", "生产日期"}, {"SampleStore", "保存的特殊要求"},
        {"SampleDeal", "样品处置"}, {"Getter", "接样人"}, {"GetDate", "接样日期"}, {"CheckType", "检验性质"},
        {"CheckStandard", "检测依据"}, {"GiveProject", "分包项目"}, {"GiveAdvice", "分包意见"},
        {"Result", "检验结论"}, {"ResultStandard", "判定依据"}, {"PayWay", "交付方式"}, {"IsQuick", "加急"},
        {"ReportNum", "报告份数"}, {"PayDate", "交付日期"}, {"CheckFee", "检测费用"}, {"Descript", "约定事项"},
        {"CheckUnit", "检测单位"}, {"BatchNo", "批号"}, {"Company", "受检单位"}, {"CompanyAddr", "受检单位地址"},
        {"GiveTaskDate", "下任务时间"}, {"FinishTaskDate", "完成任务时间"}, {"TaskMemo", "任务备注"},
        {"IsKeepSample", "是否留样"}};
    return all;
}

QComboBox *proxyChoices(const QString &name, const QStringList &items)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    combo->addItems(items);
    // An empty list gives index -1, which leaves the combo with no selection.
    combo->setCurrentIndex(int(items.size()) - 1);   // "全部"
    return combo;
}

TcxDateEdit *proxyDateField(const QString &name)
{
    auto *date = new TcxDateEdit;
    date->setObjectName(name);
    // The date is cleared so the filter starts blank instead of on a default date.
    date->clear();
    return date;
}
}  // namespace

TFrmQueryCheckProxy::TFrmQueryCheckProxy(QWidget *owner)
    : TFrmQueryForm(owner)
{
    setObjectName(QStringLiteral("FrmQueryCheckProxy"));
    setWindowTitle(QStringLiteral("检验委托书查询"));
    // The combo is editable so a client that is not in the list can be typed. fillClients keeps
    // that typed text.
    cmbProxyCompany = new QComboBox;
    cmbProxyCompany->setObjectName(QStringLiteral("cmbProxyCompany"));
    cmbProxyCompany->setEditable(true);
    AddQueryControl(QStringLiteral("委托单位"), cmbProxyCompany);
    deBeginGet = proxyDateField(QStringLiteral("deBeginGet"));
    AddQueryControl(QStringLiteral("接样日期"), deBeginGet);
    deEndGet = proxyDateField(QStringLiteral("deEndGet"));
    AddQueryControl(QStringLiteral("至"), deEndGet);
    cmbCheckType = proxyChoices(QStringLiteral("cmbCheckType"), CheckProxyQuery::CheckTypes());
    AddQueryControl(QStringLiteral("检验性质"), cmbCheckType);
    cmbCheckStandard = proxyChoices(QStringLiteral("cmbCheckStandard"), CheckProxyQuery::CheckStandards());
    AddQueryControl(QStringLiteral("检测依据"), cmbCheckStandard);
    cmbPayWay = proxyChoices(QStringLiteral("cmbPayWay"), CheckProxyQuery::PayWays());
    AddQueryControl(QStringLiteral("交付方式"), cmbPayWay);
    cmbIsQuick = proxyChoices(QStringLiteral("cmbIsQuick"), CheckProxyQuery::QuickChoices());
    AddQueryControl(QStringLiteral("加急"), cmbIsQuick);
    deBeginPay = proxyDateField(QStringLiteral("deBeginPay"));
    AddQueryControl(QStringLiteral("交付日期"), deBeginPay);
    deEndPay = proxyDateField(QStringLiteral("deEndPay"));
    AddQueryControl(QStringLiteral("至"), deEndPay);

    // Entrustments are neither sent nor printed through the list tools.
    for (QToolButton *b : {tbSend, tbPrint, tbPrintAll})
        SetToolButtonVisible(b, false);
    // The save-to button is repurposed to print the current entrustment document, as tbSavetoClick
    // shows.
    tbSaveto->setText(QStringLiteral("委托书"));
    gauge->setVisible(false);

    QStringList shown;
    // Every field in the table becomes a visible column. Its caption is decoded from the UTF-8
    // byte string.
    for (const auto &[field, caption] : proxyListColumns()) {
        shown << QLatin1String(field);
        ADOQuery1->setCaption(QLatin1String(field), QString::fromUtf8(caption));
    }
    ADOQuery1->setVisibleFields(shown);
    for (const char *flag : {"IsQuick", "IsKeepSample"})
        ADOQuery1->setDisplayText(QLatin1String(flag), [](const QVariant &v) {
            // Only the value 1 shows 是. Null or any other value converts to something other than 1
            // and shows 否.
            return v.toInt() == 1 ? QStringLiteral("是") : QStringLiteral("否");
        });

    // The mark under QueryCheckProxy is what Instance finds; the destructor clears it.
    WindowRegistry::instance().markOpen(WindowKind::QueryCheckProxy, this);
}

TFrmQueryCheckProxy::~TFrmQueryCheckProxy()
{
    WindowRegistry::instance().markClosed(WindowKind::QueryCheckProxy, this);
}

TFrmQueryCheckProxy *TFrmQueryCheckProxy::Instance()
{
    return qobject_cast<TFrmQueryCheckProxy *>(WindowRegistry::instance().window(WindowKind::QueryCheckProxy));
}

TFrmQueryCheckProxy *TFrmQueryCheckProxy::ShowQueryCheckProxyForm(QWidget *owner)
{
    // The window goes into the main window's MDI area, not inside the owner.
    Q_UNUSED(owner)
    TFrmQueryCheckProxy *w = Instance();
    // Only a new window fills the clients and runs its query. A reused window keeps its list and
    // typed client.
    if (!w) {
        w = new TFrmQueryCheckProxy;
        w->fillClients();
        w->RunQuery();
    }
    w->ShowMdiChild();
    return w;
}

void TFrmQueryCheckProxy::fillClients()
{
    // The typed client is saved across the clear and refill, so a refresh after the dialog keeps
    // the client filter.
    const QString typed = cmbProxyCompany->currentText();
    cmbProxyCompany->clear();
    cmbProxyCompany->addItems(CheckProxyStore::Clients());
    cmbProxyCompany->setEditText(typed);
}

void TFrmQueryCheckProxy::btnQueryClick()
{
    CheckProxyQuery::Filter f;
    f.proxyCompany = cmbProxyCompany->currentText();
    f.getFrom = deBeginGet->value();
    f.getTo = deEndGet->value();
    f.checkType = cmbCheckType->currentText();
    f.checkStandard = cmbCheckStandard->currentText();
    f.payWay = cmbPayWay->currentText();
    f.isQuick = cmbIsQuick->currentText();
    f.payFrom = deBeginPay->value();
    f.payTo = deEndPay->value();
    // The select and its bound values come from the same condition, so the placeholders and values
    // stay in step.
    const QueryCondition c = CheckProxyQuery::Condition(f);
    ADOQuery1->open(CheckProxyQuery::Select(c), c.values());
}

QString TFrmQueryCheckProxy::currentKey() const
{
    const int row = currentRow();
    // With no current row the key is empty, and every caller then returns without acting.
    return row < 0 ? QString() : ADOQuery1->text(row, QStringLiteral("CheckProxyID"));
}

void TFrmQueryCheckProxy::refresh()
{
    fillClients();
    RunQuery();
}

void TFrmQueryCheckProxy::tbAddClick()
{
    // Mode 1 with no key opens a new entrustment. The clients and list are refreshed whatever the
    // dialog did.
    TFrmCheckProxy::ShowCheckProxyForm(this, 1, QString());
    refresh();
}

void TFrmQueryCheckProxy::tbEditClick()
{
    const QString key = currentKey();
    if (key.isEmpty())
        return;
    // Mode 2 opens the stored entrustment with this key.
    TFrmCheckProxy::ShowCheckProxyForm(this, 2, key);
    refresh();
}

void TFrmQueryCheckProxy::tbDeleteClick()
{
    const QString key = currentKey();
    // The question is asked only when a row is selected.
    if (key.isEmpty() || !MyApp::AskYesNo(QStringLiteral("该操作将会删除当前选中的委托书，你确定要删除吗？")))
        return;
    CheckProxyStore::Delete(key);
    // Only the list is rerun; the client list is left as it was.
    RunQuery();
}

void TFrmQueryCheckProxy::tbSavetoClick()
{
    const QString key = currentKey();
    // The reports member is passed in so that a replaced print call is the one used.
    if (!key.isEmpty())
        CheckProxyStore::PrintDocument(key, reports);
}
