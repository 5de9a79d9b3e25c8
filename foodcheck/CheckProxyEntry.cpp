/*
 * Drives the entrustment dialog over three data sets: the entrustment (T_CheckProxy), its samples
 * and its detail items. The samples and items are reopened whenever the entrustment row changes.
 * Rule functions build entrustment and sample numbers, normalize fees and cut texts to their
 * column widths; the store namespace deletes an entrustment with its children inside one savepoint
 * and looks up the laboratory key used for printing. A new entrustment is posted at once with
 * defaults and reopened alone, because samples and items take its stored key in their insert
 * hooks. The post hooks refuse blank required fields and emit refused with the data set and the
 * field.
 */
#include "foodcheck/CheckProxyEntry.h"

#include "foodcheck/EntryLists.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"
#include "foundation/shell/ShowReport.h"
#include "foundation/text/StrDeal.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>

namespace {
const QString ProxyTable = QStringLiteral("T_CheckProxy");
const QString ProxySampleTable = QStringLiteral("T_CheckProxySample");
const QString ProxyItemTable = QStringLiteral("T_CheckProxyDetails");
const QString ProxyKeyField = QStringLiteral("CheckProxyID");

// The largest amount the money editor holds.
constexpr double MaxProxyFee = 922337203685477.5807;

// Keys are lower case because ColumnWidth lowers the column name, and table names are compared
// case-insensitively. An unknown table or column yields width 0, which Fit treats as no limit.
const QHash<QString, int> &proxyWidths(const QString &table)
{
    static const QHash<QString, int> proxy = {
        {QStringLiteral("checkproxyid"), 45},  {QStringLiteral("checkproxyno"), 10},
        {QStringLiteral("proxycompany"), 80},  {QStringLiteral("proxytel"), 40},
        {QStringLiteral("proxyaddr"), 100},    {QStringLiteral("proxyfax"), 20},
        {QStringLiteral("proxylinkman"), 40},  {QStringLiteral("proxyzip"), 6},
        {QStringLiteral("producer"), 50},      {QStringLiteral("produceraddr"), 80},
        {QStringLiteral("samplestate"), 30},   {QStringLiteral("validperiod"), 20},
        {QStringLiteral("samplepackage"), 30}, {QStringLiteral("spec"), 30},
        {QStringLiteral("mark"), 30},          {QStringLiteral("level"), 30},
        {QStringLiteral("samplestore"), 30},   {QStringLiteral("sampledeal"), 30},
        {QStringLiteral("getter"), 30},        {QStringLiteral("checktype"), 30},
        {QStringLiteral("checkstandard"), 50}, {QStringLiteral("giveproject"), 50},
        {QStringLiteral("giveadvice"), 50},    {QStringLiteral("result"), 30},
        {QStringLiteral("resultstandard"), 30}, {QStringLiteral("payway"), 30},
        {QStringLiteral("checkfee"), 30},      {QStringLiteral("descript"), 200},
        {QStringLiteral("checkunit"), 50},     {QStringLiteral("batchno"), 30},
        {QStringLiteral("company"), 80},       {QStringLiteral("companyaddr"), 80},
        {QStringLiteral("taskmemo"), 200}};
    static const QHash<QString, int> samples = {{QStringLiteral("checkproxyid"), 45},
                                                {QStringLiteral("samplename"), 20},
                                                {QStringLiteral("sampleno"), 25},
                                                {QStringLiteral("samplenum"), 20}};
    static const QHash<QString, int> details = {
        {QStringLiteral("proxydetailsid"), 45}, {QStringLiteral("checkproxyid"), 45},
        {QStringLiteral("checkproject"), 50},   {QStringLiteral("checkstandard"), 80},
        {QStringLiteral("standardvalue"), 20},  {QStringLiteral("unit"), 10}};
    static const QHash<QString, int> none;
    if (table.compare(ProxyTable, Qt::CaseInsensitive) == 0)
        return proxy;
    if (table.compare(ProxySampleTable, Qt::CaseInsensitive) == 0)
        return samples;
    if (table.compare(ProxyItemTable, Qt::CaseInsensitive) == 0)
        return details;
    return none;
}

QString proxyYear(const QDate &today)
{
    return today.toString(QStringLiteral("yy"));
}

// The values of a column's "select distinct" without the empty one.
QStringList proxyDistinct(const QString &table, const QString &column)
{
    QStringList values =
        dmPublic->GetValueList(QStringLiteral("select distinct %1 from %2").arg(column, table), column);
    // Removing QString() drops every empty entry, since null and empty QStrings compare equal.
    values.removeAll(QString());
    return values;
}

// Sets a text field cut to its column's width.
void setProxyText(TDataSet &ds, const QString &field, const QString &text)
{
    // The width is looked up by the data set's own table, so the same field name can have
    // different widths in different tables.
    ds.setFieldValue(field, CheckProxyRules::Fit(ds.table(), field, text));
}
}  // namespace

// The three report callbacks default to the TShowReport display functions. They are fields, so
// they can be replaced.
CheckProxyReports::CheckProxyReports()
    : consign(&TShowReport::ShowCheckConsign)
    , notice(&TShowReport::ShowRpCheckTran)
    , sampleRegist(&TShowReport::ShowSampleRegistTable)
{
}

// ---- rules

namespace CheckProxyRules {

QString ProxyNoPrefix(const QDate &today, const QString &letter)
{
    // The year comes first and then the letter, giving "yyA" for a commissioned entrustment.
    return proxyYear(today) + letter;
}

QString NextProxyNo(const QDate &today, const QString &letter)
{
    QString code;
    dmPublic->NextCode(ProxyTable, QStringLiteral("CheckProxyNo"), code, 3, ProxyNoPrefix(today, letter));
    return code;
}

// Any 'A' in the entrustment number selects "A", and everything else selects "B". The letter comes
// before the year, the reverse of the entrustment prefix: "yyA…" gives "Ayy".
QString SampleNoPrefix(const QString &checkProxyNo, const QDate &today)
{
    return (checkProxyNo.contains(QLatin1Char('A')) ? QStringLiteral("A") : QStringLiteral("B")) +
           proxyYear(today);
}

QString NextSampleNo(const QString &checkProxyNo, const QDate &today)
{
    QString code;
    dmPublic->NextCode(ProxySampleTable, QStringLiteral("SampleNo"), code, 4, SampleNoPrefix(checkProxyNo, today));
    return code;
}

// Three outcomes: blank input gives an empty text that clears the fee, a non-number gives nullopt
// so callers leave the fee as it was, and a magnitude beyond MaxProxyFee gives "0". Any other
// value is rounded to four places, for example "12.34567" becomes "12.3457".
std::optional<QString> FeeText(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QString();
    const std::optional<double> value = NumberText::toDouble(t);
    if (!value)
        return std::nullopt;
    if (std::fabs(*value) > MaxProxyFee)
        return QStringLiteral("0");
    return NumberText::general(NumberText::rounded(*value, 4));
}

int ColumnWidth(const QString &table, const QString &column)
{
    return proxyWidths(table).value(column.toLower());
}

QString Fit(const QString &table, const QString &column, const QString &text)
{
    const int width = ColumnWidth(table, column);
    // Cuts by characters, not bytes. Example: ProxyZip has width 6, so "1234567" becomes "123456".
    return width > 0 ? text.left(width) : text;
}

}  // namespace CheckProxyRules

// ---- store

namespace CheckProxyStore {

bool Delete(const QString &checkProxyID)
{
    // The children are deleted before the entrustment. A failed delete returns before commit, so
    // nothing reaches the commit.
    Savepoint work(dmPublic->Database(), QStringLiteral("deleteproxy"));
    if (!work.isActive()) {
        MyApp::ShowError(work.errorText());
        return false;
    }
    for (const QString &table : {ProxySampleTable, ProxyItemTable, ProxyTable})
        if (!dmPublic->ExecSQL(QStringLiteral("delete from %1 where CheckProxyID = ?").arg(table), true,
                               {checkProxyID}))
            return false;
    return work.commit();
}

QString LaboratoryKey(const QString &checkUnit)
{
    // The unit name is escaped, so '%' or '_' in it match literally inside the surrounding
    // wildcards. The oldest matching row by rowid wins, and callers treat an empty key as no
    // laboratory.
    return dmPublic->Scalar(QStringLiteral("select CheckUnitID from T_CHECKUNIT where CheckUnit like ? escape '\\' "
                                           "order by rowid limit 1"),
                            {QLatin1Char('%') + StrDeal::EscapeLike(checkUnit) + QLatin1Char('%')});
}

bool PrintDocument(const QString &checkProxyID, const CheckProxyReports &reports)
{
    QString unit;
    QSqlQuery q;
    // Reads the stored unit, not one being edited; the member PrintDocument posts first and then
    // reads the data set.
    if (!dmPublic->OpenQuery(q, QStringLiteral("select CheckUnit from T_CheckProxy where CheckProxyID = ?"), true,
                             {checkProxyID}) ||
        !q.next())
        return false;
    unit = q.value(0).toString();
    const QString laboratory = LaboratoryKey(unit);
    if (laboratory.isEmpty())
        return false;
    reports.consign(checkProxyID, laboratory);
    return true;
}

QStringList Clients()
{
    return proxyDistinct(ProxyTable, QStringLiteral("ProxyCompany"));
}

}  // namespace CheckProxyStore

// ---- the dialog's logic

TCheckProxyEntry::TCheckProxyEntry(QObject *parent)
    : QObject(parent)
{
    qryCheckProxy.setTable(ProxyTable);
    qrySampleInfo.setTable(ProxySampleTable);
    qryProxyDetails.setTable(ProxyItemTable);

    // Applies the fee editor's rule to any fee posted through this data set. A fee that is no
    // number is left as it is, and the post is never refused here.
    qryCheckProxy.beforePost = [](TDataSet &ds) {
        // The money editor's rule also for a fee that reached the record another way.
        if (const auto fee = CheckProxyRules::FeeText(ds.fieldText(QStringLiteral("CheckFee")));
            fee && *fee != ds.fieldText(QStringLiteral("CheckFee")))
            ds.setFieldValue(QStringLiteral("CheckFee"), *fee);
        return true;
    };
    // Keeps the sample and item lists on the current entrustment whenever its row changes.
    connect(&qryCheckProxy, &TDataSet::currentRowChanged, this, &TCheckProxyEntry::openDetails);

    qrySampleInfo.afterInsert = [this](TDataSet &ds) {
        // New samples take the current entrustment's key, which is why AddSample needs a stored
        // entrustment.
        ds.setFieldValue(ProxyKeyField, ProxyID());
        ds.setFieldValue(QStringLiteral("SampleNo"),
                         CheckProxyRules::NextSampleNo(qryCheckProxy.fieldText(QStringLiteral("CheckProxyNo")),
                                                       Clock::now().date()));
    };
    qrySampleInfo.beforePost = [this](TDataSet &ds) {
        using Required = std::pair<QString, QString>;   // a field and the message that asks for it
        // SampleName is checked before SampleNo, and only the first blank is reported.
        for (const auto &[field, message] : {Required{QStringLiteral("SampleName"), QStringLiteral("样品名称不能为空！")},
                                             Required{QStringLiteral("SampleNo"), QStringLiteral("样品编号不能为空！")}})
            if (ds.fieldText(field).trimmed().isEmpty()) {
                MyApp::ShowWarning(message);
                emit refused(&ds, field);
                return false;
            }
        return true;
    };
    qryProxyDetails.afterInsert = [this](TDataSet &ds) {
        // Each item gets its own GUID key as well as the entrustment's key.
        ds.setFieldValue(QStringLiteral("ProxyDetailsID"), MyApp::NewGuidString());
        ds.setFieldValue(ProxyKeyField, ProxyID());
    };
    qryProxyDetails.beforePost = [this](TDataSet &ds) {
        if (ds.fieldText(QStringLiteral("CheckProject")).trimmed().isEmpty()) {
            MyApp::ShowWarning(QStringLiteral("检测项目不能为空！"));
            emit refused(&ds, QStringLiteral("CheckProject"));
            return false;
        }
        return true;
    };
}

QString TCheckProxyEntry::ProxyID() const
{
    return qryCheckProxy.fieldText(ProxyKeyField);
}

// A row being inserted has no stored key yet, so children cannot point at it.
bool TCheckProxyEntry::HasStoredProxy() const
{
    return qryCheckProxy.currentRow() >= 0 && qryCheckProxy.state() != TDataSet::State::Insert &&
           !ProxyID().isEmpty();
}

void TCheckProxyEntry::openDetails()
{
    // Without a stored entrustment the lists are empty (no key matches "= null").
    const QVariant key = HasStoredProxy() ? QVariant(ProxyID()) : QVariant();
    qrySampleInfo.open(QStringLiteral("where CheckProxyID = ? order by AutoID"), {key});
    qryProxyDetails.open(QStringLiteral("where CheckProxyID = ? order by OrderNo"), {key});
}

void TCheckProxyEntry::cancelAll()
{
    // The children are cancelled before the entrustment they belong to.
    qrySampleInfo.cancel();
    qryProxyDetails.cancel();
    qryCheckProxy.cancel();
}

bool TCheckProxyEntry::Open(int mode, const QString &checkProxyID)
{
    // Mode 1 opens an empty list ("where 1=2" matches nothing) and then creates an "A"
    // entrustment. Any other mode opens one entrustment by key, and the children are reopened even
    // when that open fails.
    if (mode == 1) {
        if (!qryCheckProxy.open(QStringLiteral("where 1=2")))
            return false;
        openDetails();
        return NewProxy(QStringLiteral("A"));
    }
    const bool ok = qryCheckProxy.open(QStringLiteral("where CheckProxyID = ?"), {checkProxyID});
    openDetails();
    return ok;
}

bool TCheckProxyEntry::NewProxy(const QString &letter)
{
    // What was typed into the former entrustment is kept (a piece that cannot be saved keeps it current).
    if (!SaveAll())
        return false;
    // When every pending post succeeds, this opens the list only if it is closed, so a new
    // entrustment can be appended.
    if (!qryCheckProxy.isOpen() && !qryCheckProxy.open(QStringLiteral("where 1=2")))
        return false;
    const QDate today = Clock::now().date();
    const QString key = MyApp::NewGuidString();
    TDataSet &ds = qryCheckProxy;
    if (!ds.append())
        return false;
    ds.setFieldValue(ProxyKeyField, key);
    ds.setFieldValue(QStringLiteral("CheckProxyNo"), CheckProxyRules::NextProxyNo(today, letter));
    // Letter "A" gives "委托", and any other letter gives "监督".
    ds.setFieldValue(QStringLiteral("CheckType"), letter == QLatin1String("A") ? QStringLiteral("委托")
                                                                               : QStringLiteral("监督"));
    ds.setFieldValue(QStringLiteral("SampleState"), QStringLiteral("鲜样"));
    ds.setFieldValue(QStringLiteral("SampleDeal"), QStringLiteral("委托检验单位处理"));
    ds.setFieldValue(QStringLiteral("GetDate"), DateText::FormatDate(today));
    ds.setFieldValue(QStringLiteral("CheckStandard"), QStringLiteral("由本所选定合适标准"));
    ds.setFieldValue(QStringLiteral("Result"), QStringLiteral("提供实测值下结论"));
    ds.setFieldValue(QStringLiteral("PayWay"), QStringLiteral("自取"));
    ds.setFieldValue(QStringLiteral("IsKeepSample"), 0);
    ds.setFieldValue(QStringLiteral("IsQuick"), 0);
    ds.setFieldValue(QStringLiteral("ReportNum"), 1);
    // The pay date defaults to ten days after today.
    ds.setFieldValue(QStringLiteral("PayDate"), DateText::FormatDate(today.addDays(10)));
    if (!ds.post())
        return false;
    // The list holds the new entrustment alone, so that reading it again finds it.
    if (!ds.open(QStringLiteral("where CheckProxyID = ?"), {key}))
        return false;
    openDetails();
    // Leaves the new entrustment in edit mode for the dialog.
    return ds.edit();
}

TCheckProxyEntry::Lists TCheckProxyEntry::ReadLists()
{
    Lists l;
    l.clients = CheckProxyStore::Clients();
    l.producers = proxyDistinct(ProxyTable, QStringLiteral("Producer"));
    l.resultStandards = proxyDistinct(ProxyTable, QStringLiteral("ResultStandard"));
    l.checkUnits = proxyDistinct(QStringLiteral("T_CHECKUNIT"), QStringLiteral("CheckUnit"));
    l.sampleStates = proxyDistinct(ProxyTable, QStringLiteral("SampleState"));
    return l;
}

void TCheckProxyEntry::ClientChosen(const QString &name)
{
    // Without a current row nothing is filled. When no stored entrustment has this client, the
    // contact fields stay as they were.
    if (qryCheckProxy.currentRow() < 0)
        return;
    QSqlQuery q;
    if (!dmPublic->OpenQuery(q,
                             QStringLiteral("select ProxyAddr, ProxyTel, ProxyFax, ProxyLinkman, ProxyZip from "
                                            "T_CheckProxy where ProxyCompany = ? order by rowid limit 1"),
                             true, {name}) ||
        !q.next())
        return;
    const QStringList fields = {QStringLiteral("ProxyAddr"), QStringLiteral("ProxyTel"), QStringLiteral("ProxyFax"),
                                QStringLiteral("ProxyLinkman"), QStringLiteral("ProxyZip")};
    for (int i = 0; i < fields.size(); ++i)
        qryCheckProxy.setFieldValue(fields[i], q.value(i).toString());
}

void TCheckProxyEntry::SetCheckFee(const QString &typed)
{
    if (qryCheckProxy.currentRow() < 0)
        return;
    // A non-numeric typed fee leaves the stored fee unchanged.
    if (const auto fee = CheckProxyRules::FeeText(typed))
        qryCheckProxy.setFieldValue(QStringLiteral("CheckFee"), *fee);
}

// ---- samples and items

bool TCheckProxyEntry::AddSample()
{
    // Needs a stored entrustment because the insert hook copies its key into the sample.
    return HasStoredProxy() && qrySampleInfo.isOpen() && qrySampleInfo.append();
}

bool TCheckProxyEntry::SaveSample()
{
    return qrySampleInfo.post();
}

void TCheckProxyEntry::DeleteSample()
{
    qrySampleInfo.remove();
}

void TCheckProxyEntry::TakeSpecies(const QString &name)
{
    // The name is cut to the SampleName width before it is set.
    if (!name.isEmpty() && qrySampleInfo.currentRow() >= 0)
        setProxyText(qrySampleInfo, QStringLiteral("SampleName"), name);
}

bool TCheckProxyEntry::AddItem()
{
    return HasStoredProxy() && qryProxyDetails.isOpen() && qryProxyDetails.append();
}

bool TCheckProxyEntry::SaveItem()
{
    return qryProxyDetails.post();
}

void TCheckProxyEntry::DeleteItem()
{
    qryProxyDetails.remove();
}

void TCheckProxyEntry::TakeProject(const QStringList &values)
{
    // Values come in the order project, standard, standard value, unit. An empty project, or no
    // current item, changes nothing; missing trailing values become empty texts.
    if (values.value(0).isEmpty() || qryProxyDetails.currentRow() < 0)
        return;
    const QStringList fields = {QStringLiteral("CheckProject"), QStringLiteral("CheckStandard"),
                                QStringLiteral("StandardValue"), QStringLiteral("Unit")};
    for (int i = 0; i < fields.size(); ++i)
        setProxyText(qryProxyDetails, fields[i], values.value(i));
}

bool TCheckProxyEntry::PostPendingItem()
{
    // Succeeds at once when no item is being edited.
    return !qryProxyDetails.isEditing() || qryProxyDetails.post();
}

void TCheckProxyEntry::AppendTemplateItems(const QString &modelId, bool keepItems)
{
    if (!HasStoredProxy())
        return;
    // Replacing first cancels the pending item, deletes every stored item of this entrustment
    // directly in the table, and refreshes the list.
    if (!keepItems) {
        qryProxyDetails.cancel();
        if (!dmPublic->ExecSQL(QStringLiteral("delete from T_CheckProxyDetails where CheckProxyID = ?"), true,
                               {ProxyID()}))
            return;
        qryProxyDetails.refresh();
    }
    for (const auto &item : EntryLists::TemplateItems(modelId)) {
        if (!qryProxyDetails.append())
            return;
        TakeProject({item.value(QStringLiteral("CheckProject")), item.value(QStringLiteral("CheckStandard")),
                     item.value(QStringLiteral("StandardValue")), item.value(QStringLiteral("Unit"))});
        // Stops at the first append or post that fails, leaving the template items already posted
        // in place.
        if (!qryProxyDetails.post())
            return;
    }
}

// ---- the entrustment

bool TCheckProxyEntry::Save()
{
    return qryCheckProxy.post();
}

bool TCheckProxyEntry::SaveAll()
{
    // Posts in order entrustment, samples, items, and stops at the first refusal.
    return qryCheckProxy.post() && qrySampleInfo.post() && qryProxyDetails.post();
}

bool TCheckProxyEntry::Delete()
{
    if (qryCheckProxy.currentRow() < 0)
        return false;
    // An entrustment never stored is only cancelled and still counts as deleted.
    if (!HasStoredProxy()) {
        cancelAll();
        return true;
    }
    const QString key = ProxyID();
    qrySampleInfo.cancel();
    qryProxyDetails.cancel();
    qryCheckProxy.cancel();
    const bool ok = CheckProxyStore::Delete(key);
    // Refreshes after the delete so the removed row leaves the list and the children follow the
    // new current row.
    qryCheckProxy.refresh();
    openDetails();
    return ok;
}

bool TCheckProxyEntry::PrintDocument()
{
    // Posting first makes the report show what was typed. The laboratory is then found from the
    // entrustment's unit.
    if (!HasStoredProxy() || !qryCheckProxy.post())
        return false;
    const QString laboratory = CheckProxyStore::LaboratoryKey(qryCheckProxy.fieldText(QStringLiteral("CheckUnit")));
    if (laboratory.isEmpty())
        return false;
    reports.consign(ProxyID(), laboratory);
    return true;
}

bool TCheckProxyEntry::PrintNotice()
{
    // The notice is shown only for a stored entrustment whose pending changes have been posted.
    if (!HasStoredProxy() || !qryCheckProxy.post())
        return false;
    reports.notice(ProxyID());
    return true;
}
