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

#include <QNetworkAccessManager>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace SecondServerUpload {

namespace {

using CheckDataInfo::RowKind;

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
QString pesticideSelect(const QString &condition)
{
    const QString from = UploadPackage::PesticideFrom();
    return QStringLiteral("SELECT T_VRESULT.*, T_SPECIALS.Specials AS Specials, T_LittleKind.LittleKind AS specialskind, "
                          "T_PRODUCEPLACE.ProducePlace AS ProducePlace, "
                          "T_PRODUCEPLACE.ProducePlaceType AS ProducePlaceType, T_USERINFO.UserName AS UserName FROM ") +
           from + QStringLiteral(" WHERE T_VRESULT.VRESULTID IN (SELECT T_VRESULT.VRESULTID FROM ") + from +
           QLatin1Char(' ') + condition + QStringLiteral(") AND ") + SentMarks::KeyInArray(QStringLiteral("T_VRESULT.VRESULTID")) +
           QStringLiteral(" ORDER BY T_VRESULT.TIMEDO DESC");
}

// One row per item; records without items give one row.
QString foodCheckSelect(const QString &condition)
{
    return QStringLiteral("SELECT f.FoodCheckID AS FoodCheckID, f.BillNo AS billNo, f.aprodtracid AS aprodTracId, "
                          "f.BatchNo AS BatchNo, f.SampleName AS SampleName, f.Producer AS Producer, "
                          "fi.CheckProject AS CheckProject, fi.ResultValue AS ResultValue, "
                          "fi.CheckStandard AS CheckStandard, f.VerdictID AS VerdictID, f.CheckUser AS CheckUser, "
                          "f.CheckDate AS CheckDate, f.LittleKind AS LittleKind, f.Company AS Company "
                          "FROM T_FoodCheck f LEFT JOIN T_FoodCheckItem fi ON f.FoodCheckID = fi.FoodCheckID "
                          "WHERE f.FoodCheckID IN (SELECT FoodCheckID FROM T_FoodCheck ") +
           condition + QStringLiteral(") AND ") + SentMarks::KeyInArray(QStringLiteral("f.FoodCheckID")) +
           QStringLiteral(" ORDER BY f.CheckDate DESC, fi.OrderNo");
}

}  // namespace

const Caller *FindCaller(const QString &name)
{
    for (const Caller &c : Callers)
        if (c.name == name)
            return &c;
    return nullptr;
}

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
    if (caller->kind == RowKind::Pesticide)
        s.sql = pesticideSelect(own ? whereClause : QStringLiteral(" where T_VRESULT.IsSend is null or T_VRESULT.IsSend=0"));
    else
        s.sql = foodCheckSelect(own ? whereClause : QStringLiteral(" where IsSend is null or IsSend=0"));
    if (own)
        s.params = whereValues;
    s.params << SentMarks::KeysArray(keys);
    return s;
}

}  // namespace SecondServerUpload

namespace {
const QString RowCategory = QStringLiteral("UpdateUpState");
const QString CallCategory = QStringLiteral("ThirdPartyUpData");
}  // namespace

TUpData::TUpData(SecondServerUpload::Selection selection, QObject *parent)
    : QThread(parent)
    , selection_(std::move(selection))
    , address_(ServiceSettings::DrTServiceURL(1))
    , stationID_(MyApp::StationID(1))
    , threshold_(MyReg::ReadString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"), false,
                                   QStringLiteral("50")))
    , callLimitMs_(ServiceSettings::SecondServiceCallLimitMs())
    , rowCount_(rowsRead_.get_future())
{
    ++Instances;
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

int TUpData::WaitForRows()
{
    return rowCount_.valid() ? rowCount_.get() : -1;
}

void TUpData::run()
{
    QList<QSqlRecord> rows;
    {
        QSqlQuery query(dmPublic ? dmPublic->Database() : QSqlDatabase());
        query.setForwardOnly(true);
        bool ok = query.prepare(selection_.sql);
        if (ok) {
            for (const QVariant &p : selection_.params)
                query.addBindValue(p);
            ok = query.exec();
        }
        while (ok && query.next())
            rows << query.record();
        if (!ok || query.lastError().isValid()) {
            readError_ = QStringLiteral("读取上传数据失败：") + query.lastError().text();
            rowsRead_.set_value(-1);
            return;
        }
    }
    rowsRead_.set_value(int(rows.size()));

    const auto threshold = NumberText::toDouble(threshold_);
    if (!threshold) {
        // As the window knows no such end, it gives up after its silence count.
        Mylog::WriteQuietly(QStringLiteral("RateNow '%1' 不是数值，第二服务器不上传").arg(threshold_), RowCategory);
        return;
    }

    QNetworkAccessManager network;
    for (const QSqlRecord &row : rows) {
        if (isInterruptionRequested())
            return;
        const QString key = row.value(selection_.keyColumn).toString();
        QString document;
        try {
            document = CheckDataInfo::Build(selection_.kind, row, stationID_, *threshold);
        } catch (const AppError &e) {
            Mylog::WriteQuietly(QStringLiteral("%1 %2: %3").arg(selection_.table, key, e.message()), RowCategory);
        }
        if (!document.isEmpty()) {
            try {
                // A fresh client for every row, bound by the service description.
                const auto client = GetDrTServiceSoap(true, address_, &network, callLimitMs_);
                if (DrTServiceSoap::IsSuccess(client->DrTCheckUpLoad(document))) {
                    QString error;
                    if (!MarkKeysSent(selection_.table, selection_.keyColumn, {key}, Clock::now(), &error))
                        Mylog::WriteQuietly(QStringLiteral("%1 %2: %3").arg(selection_.table, key, error), RowCategory);
                }
            } catch (const SoapError &e) {
                const bool timedOut = e.kind() == SoapError::Kind::Timeout;
                if (!timedOut)
                    Mylog::WriteQuietly(e.message(), CallCategory);
                post([h = onFailure_, timedOut] { if (h) h(timedOut); });
                return;
            } catch (const std::exception &e) {
                Mylog::WriteQuietly(ErrorText(e), CallCategory);
                post([h = onFailure_] { if (h) h(false); });
                return;
            }
        }
        post([h = onRowDone_] { if (h) h(); });
    }
    if (!isInterruptionRequested())
        post([h = onDone_] { if (h) h(0); });
}
