/*
 * Builds the queries for the second-server upload of a calling form, and runs the upload on a
 * `TUpData` thread. `Select` turns the caller's name and condition into a `Selection`: one query
 * lists documents not yet taken, another reads their rows by key. `run` lists the documents, then
 * reads rows in batches, builds each document with `CheckDataInfo::Build`, posts it via
 * `DrTServiceSoap`, and records accepted ones through `SecondServerMarks` once per batch. Its
 * handlers run on the main thread in order: `onListed_` first, `onRowDone_` after each document,
 * then one of `onFailure_` or `onDone_` unless the run stops early.
 */
#include "exchange/UpData.h"

#include "exchange/DrTServiceSoap.h"
#include "exchange/MainThread.h"
#include "exchange/SentMarks.h"
#include "exchange/ServiceSettings.h"
#include "exchange/SoapClient.h"
#include "exchange/UploadPackage.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace SecondServerUpload {

namespace {

using CheckDataInfo::RowKind;

// The fields are the caller's name, table, key column, whether it has a selection, and row kind.
// An entry with `false` is found by `FindCaller` but refused by `Select`.
const Caller Callers[] = {
    {QStringLiteral("FrmStatistics"), QStringLiteral("T_VRESULT"), QStringLiteral("VRESULTID"), true,
     RowKind::Pesticide},
    {QStringLiteral("FrmQueryCheckOthers"), QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID"), true,
     RowKind::FoodCheck},
    {QStringLiteral("FrmQueryGCCheck"), QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID"), false,
     RowKind::FoodCheck},
    {QStringLiteral("frmQueryStatDaily"), QStringLiteral("T_StatDaily"), QStringLiteral("StatDailyID"), false,
     RowKind::FoodCheck},
};

// The caller's condition applies to the same FROM as the caller's package writer, inside a sub-select, so that
// it neither meets the aliases of the selection nor changes its precedence.
QString pesticideDocuments(const QString &condition)
{
    // The pesticide documents carry an empty item key, which matches the empty item key under
    // which `run` files rows when `itemColumn` is empty.
    const QString from = UploadPackage::PesticideFrom();
    return QStringLiteral("SELECT CAST(VRESULTID AS TEXT), '' FROM T_VRESULT WHERE VRESULTID IN "
                          "(SELECT T_VRESULT.VRESULTID FROM ") +
           from + QLatin1Char(' ') + condition + QStringLiteral(") AND ") + SentMarks::KeyInArray(QStringLiteral("VRESULTID")) +
           QStringLiteral(" AND ") +
           SecondServerMarks::NotTaken(QStringLiteral("T_VRESULT"), QStringLiteral("CAST(T_VRESULT.VRESULTID AS TEXT)"),
                                       QStringLiteral("''")) +
           QStringLiteral(" ORDER BY TIMEDO DESC");
}

QString pesticideRows()
{
    // These rows are restricted only by the keys array, so `run` binds that array alone to this
    // query.
    return QStringLiteral("SELECT T_VRESULT.*, T_SPECIALS.Specials AS Specials, T_LittleKind.LittleKind AS specialskind, "
                          "T_PRODUCEPLACE.ProducePlace AS ProducePlace, "
                          "T_PRODUCEPLACE.ProducePlaceType AS ProducePlaceType, T_USERINFO.UserName AS UserName FROM ") +
           UploadPackage::PesticideFrom() + QStringLiteral(" WHERE ") +
           SentMarks::KeyInArray(QStringLiteral("T_VRESULT.VRESULTID"));
}

// One document per item; a record without items gives one.
QString foodCheckDocuments(const QString &condition)
{
    // `COALESCE` gives an item-less record the item key `''`, the same value `foodCheckRows`
    // yields, so both queries agree on the key of that document.
    return QStringLiteral("SELECT f.FoodCheckID, COALESCE(fi.FoodCheckItemID, '') "
                          "FROM T_FoodCheck f LEFT JOIN T_FoodCheckItem fi ON f.FoodCheckID = fi.FoodCheckID "
                          "WHERE f.FoodCheckID IN (SELECT FoodCheckID FROM T_FoodCheck ") +
           condition + QStringLiteral(") AND ") + SentMarks::KeyInArray(QStringLiteral("f.FoodCheckID")) +
           QStringLiteral(" AND ") +
           SecondServerMarks::NotTaken(QStringLiteral("T_FoodCheck"), QStringLiteral("f.FoodCheckID"),
                                       QStringLiteral("COALESCE(fi.FoodCheckItemID, '')")) +
           QStringLiteral(" ORDER BY f.CheckDate DESC, fi.OrderNo");
}

QString foodCheckRows()
{
    // The `FoodCheckItemID` alias is the column `run` reads as `itemColumn`; together with
    // `FoodCheckID` it locates each document's row.
    return QStringLiteral("SELECT f.FoodCheckID AS FoodCheckID, COALESCE(fi.FoodCheckItemID, '') AS FoodCheckItemID, "
                          "f.BillNo AS billNo, f.aprodtracid AS aprodTracId, "
                          "f.BatchNo AS BatchNo, f.SampleName AS SampleName, f.Producer AS Producer, "
                          "fi.CheckProject AS CheckProject, fi.ResultValue AS ResultValue, "
                          "fi.CheckStandard AS CheckStandard, f.VerdictID AS VerdictID, f.CheckUser AS CheckUser, "
                          "f.CheckDate AS CheckDate, f.LittleKind AS LittleKind, f.Company AS Company "
                          "FROM T_FoodCheck f LEFT JOIN T_FoodCheckItem fi ON f.FoodCheckID = fi.FoodCheckID WHERE ") +
           SentMarks::KeyInArray(QStringLiteral("f.FoodCheckID"));
}

}  // namespace

const Caller *FindCaller(const QString &name)
{
    for (const Caller &c : Callers)
        if (c.name == name)
            return &c;
    return nullptr;
}

// With `mode` 1 the caller's own clause and values select the records; any other mode takes all
// records not yet sent and ignores `whereValues`.
Selection Select(const QString &callerName, int mode, const QString &whereClause, const QVariantList &whereValues,
                 const QStringList &keys)
{
    const Caller *caller = FindCaller(callerName);
    if (!caller || !caller->hasSelection)
        throw AppError(QStringLiteral("'%1' 没有第二服务器的上传数据").arg(callerName));
    Selection s;
    s.kind = caller->kind;
    s.table = caller->table;
    s.keyColumn = caller->keyColumn;
    const bool own = mode == 1;
    if (caller->kind == RowKind::Pesticide) {
        s.documentsSql = pesticideDocuments(
            own ? whereClause : QStringLiteral(" where T_VRESULT.IsSend is null or T_VRESULT.IsSend=0"));
        s.rowsSql = pesticideRows();
    } else {
        s.documentsSql = foodCheckDocuments(own ? whereClause : QStringLiteral(" where IsSend is null or IsSend=0"));
        s.rowsSql = foodCheckRows();
        s.itemColumn = QStringLiteral("FoodCheckItemID");
    }
    if (own)
        s.params = whereValues;
    // The keys array is bound after the caller's values, because its placeholder follows the
    // caller's condition in `documentsSql`.
    s.params << SentMarks::KeysArray(keys);
    return s;
}

}  // namespace SecondServerUpload

namespace {
const QString RowCategory = QStringLiteral("UpdateUpState");
const QString CallCategory = QStringLiteral("ThirdPartyUpData");
}  // namespace

// The service address and station are those of server 1; the threshold is kept as text and only
// parsed in `run`.
TUpData::TUpData(SecondServerUpload::Selection selection, QObject *parent)
    : QThread(parent)
    , selection_(std::move(selection))
    , address_(ServiceSettings::DrTServiceURL(1))
    , stationID_(MyApp::StationID(1))
    , threshold_(MyReg::ReadString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"), false,
                                   QStringLiteral("50")))
    , callLimitMs_(ServiceSettings::SecondServiceCallLimitMs())
{
    ++Instances;
    // The thread deletes itself after `run` ends, so its owner must not delete it.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TUpData::~TUpData()
{
    --Instances;
}

void TUpData::post(std::function<void()> work)
{
    MainThread::post(std::move(work), CallCategory);
}

// The list is cleared even when marking fails; those documents stay untaken and a later upload can
// list them again.
void TUpData::markTaken(QList<SecondServerMarks::Document> &taken)
{
    QString error;
    if (!SecondServerMarks::Mark(selection_.table, taken, Clock::now(), &error))
        Mylog::WriteQuietly(QStringLiteral("%1: %2 条第二服务器已接收的记录未能标记：%3")
                                .arg(selection_.table)
                                .arg(taken.size())
                                .arg(error),
                            RowCategory);
    taken.clear();
}

void TUpData::run()
{
    using SecondServerMarks::Document;
    QList<Document> documents;
    {
        // Without `dmPublic` the query runs on a default `QSqlDatabase`.
        QSqlQuery query(dmPublic ? dmPublic->Database() : QSqlDatabase());
        query.setForwardOnly(true);
        const bool ok = TdmPublic::ExecBound(query, selection_.documentsSql, selection_.params);
        while (ok && query.next())
            documents.append({query.value(0).toString(), query.value(1).toString()});
        // On a listing failure only `onListed_` is told, with -1; no failure or done handler
        // follows.
        if (!ok || query.lastError().isValid()) {
            const QString error = QStringLiteral("读取上传数据失败：") + query.lastError().text();
            post([h = onListed_, error] { if (h) h(-1, error); });
            return;
        }
    }
    post([h = onListed_, rows = int(documents.size())] { if (h) h(rows, QString()); });

    const auto threshold = NumberText::toDouble(threshold_);
    if (!threshold) {
        // As the window knows no such end, it gives up after its silence count.
        Mylog::WriteQuietly(QStringLiteral("RateNow '%1' 不是数值，第二服务器不上传").arg(threshold_), RowCategory);
        return;
    }

    QNetworkAccessManager network;
    std::unique_ptr<DrTServiceSoap> client;  // bound through the service description once, for every row
    QList<Document> taken;                   // accepted since the last mark
    // Each batch reads its rows with one query and marks its accepted documents at its end.
    for (qsizetype first = 0; first < documents.size(); first += BatchRows) {
        const QList<Document> batch = documents.mid(first, BatchRows);
        // The batch's rows by their document; a row gone since the list was read builds no document.
        QHash<QString, QHash<QString, QSqlRecord>> rows;
        {
            QStringList keys;
            // The items of one record listed one after another add its key only once.
            for (const Document &d : batch)
                if (keys.isEmpty() || keys.last() != d.rowKey)
                    keys << d.rowKey;
            QSqlQuery query(dmPublic ? dmPublic->Database() : QSqlDatabase());
            query.setForwardOnly(true);
            bool ok = TdmPublic::ExecBound(query, selection_.rowsSql, {SentMarks::KeysArray(keys)});
            while (ok && query.next()) {
                const QSqlRecord row = query.record();
                // Rows are filed by key and then item; kinds without `itemColumn` file under `''`,
                // for example pesticide row 42 under `rows["42"][""]`.
                rows[row.value(selection_.keyColumn).toString()]
                    [selection_.itemColumn.isEmpty() ? QString() : row.value(selection_.itemColumn).toString()] = row;
            }
            if (!ok || query.lastError().isValid()) {
                Mylog::WriteQuietly(QStringLiteral("读取上传数据失败：") + query.lastError().text(), RowCategory);
                post([h = onFailure_] { if (h) h(false, QString()); });
                return;
            }
        }
        for (const Document &d : batch) {
            // An interrupted run keeps what was accepted so far and posts no final handler.
            if (isInterruptionRequested()) {
                markTaken(taken);
                return;
            }
            // When the row is missing or `Build` throws, `document` stays empty; the failure is
            // logged and the document is skipped, yet it still counts as done.
            QString document;
            try {
                const QHash<QString, QSqlRecord> items = rows.value(d.rowKey);
                const auto row = items.constFind(d.itemKey);
                if (row == items.constEnd())
                    throw AppError(QStringLiteral("记录已不存在"));
                document = CheckDataInfo::Build(selection_.kind, *row, stationID_, *threshold);
            } catch (const AppError &e) {
                Mylog::WriteQuietly(QStringLiteral("%1 %2: %3").arg(selection_.table, d.rowKey, e.message()), RowCategory);
            }
            if (!document.isEmpty()) {
                try {
                    // The client is made on the first document that was built, so a batch with no
                    // buildable document never contacts the service.
                    if (!client)
                        client = GetDrTServiceSoap(true, address_, &network, callLimitMs_);
                    // A rejected upload is neither marked nor treated as an error; the run goes on
                    // with the next document.
                    if (DrTServiceSoap::IsSuccess(client->DrTCheckUpLoad(document)))
                        taken << d;
                } catch (const SoapError &e) {
                    markTaken(taken);
                    // Timeouts are not logged; the handler gets `timedOut` and the refusal text,
                    // which is non-empty only for a refused certificate.
                    const bool timedOut = e.kind() == SoapError::Kind::Timeout;
                    if (!timedOut)
                        Mylog::WriteQuietly(e.libraryText(), CallCategory);
                    const QString refusal = RefusedCertificate(e) ? e.message() : QString();
                    post([h = onFailure_, timedOut, refusal] { if (h) h(timedOut, refusal); });
                    return;
                } catch (const std::exception &e) {
                    markTaken(taken);
                    Mylog::WriteQuietly(ErrorText(e), CallCategory);
                    post([h = onFailure_] { if (h) h(false, QString()); });
                    return;
                }
            }
            post([h = onRowDone_] { if (h) h(); });
        }
        // One commit per batch: a cut can make the second server receive a batch's documents again, no more.
        markTaken(taken);
    }
    // `onDone_` is posted only when every batch ran and no stop was requested, even if the request
    // came after the last document.
    if (!isInterruptionRequested())
        post([h = onDone_] { if (h) h(0); });
}
