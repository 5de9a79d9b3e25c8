/*
 * Downloads the regional platform's producers and packages on a worker thread and replaces two
 * local tables with them. DownloadRegionalBaseData checks that the second server is on, then
 * configures and starts a TquenvaleDataTrans. Its run fetches each JSON answer with
 * SoapClient::get, turns it into rows of member texts with ReadRows, and stores the rows with
 * ReplaceProducers and ReplacePackages, each going through replace in a savepoint of its own.
 * Progress texts, the closing of the wait form and any error message are posted to the main
 * thread.
 */
#include "exchange/quenvaleDataTrans.h"

#include "exchange/MainThread.h"
#include "exchange/ServiceSettings.h"
#include "exchange/SoapClient.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/Savepoint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace {

// The member order here is the column order ReadRows returns: ReplaceProducers joins the third and
// fourth into ADDRESS, and ReplacePackages stores all four in turn.
const QStringList ProducerMembers{QStringLiteral("CoFarmer_ID"), QStringLiteral("CoFarmer_Name"),
                                  QStringLiteral("Area_ID__show"), QStringLiteral("Town_ID__show")};
const QStringList PackageMembers{QStringLiteral("Package_UID"), QStringLiteral("Package_No"),
                                 QStringLiteral("Package_Date"), QStringLiteral("CoFarmer_ID__show")};

// Every refusal raises AppError with the same prefix; run logs it under DownloadBaseDataError, and
// the table for that answer is not touched.
[[noreturn]] void refuse(const QString &why)
{
    throw AppError(QStringLiteral("区域平台的应答无法识别：") + why);
}

// Example: 12 gives "12", true gives "true", and null or a missing member gives an empty text; an
// object or an array is refused.
QString memberText(const QJsonValue &value, const QString &member)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined: return {};
    case QJsonValue::Bool:
    case QJsonValue::Double: return value.toVariant().toString();
    default: refuse(QStringLiteral("成员 %1 不是文本").arg(member));
    }
}

// Deletes the table's rows and inserts the given ones, in one piece of work on the calling thread's connection.
bool replace(const QString &table, const QString &insert, const QList<QVariantList> &rows, QString *error)
{
    QSqlDatabase db = dmPublic->Database();
    // The delete and the inserts share this savepoint, and each failure below returns before
    // commit is reached.
    Savepoint work(db, QStringLiteral("regional"));
    QSqlQuery q(db);
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!work.isActive())
        return fail(work.errorText());
    // The insert is prepared once and executed once per row, its values bound in order to the
    // question marks.
    if (!q.exec(QStringLiteral("delete from ") + table) || !q.prepare(insert))
        return fail(q.lastError().text());
    for (const QVariantList &row : rows) {
        // A missing member is an empty text, not a missing value.
        for (const QVariant &v : row)
            q.addBindValue(v.toString().isEmpty() ? QVariant(QString::fromLatin1("", 0)) : v);
        if (!q.exec())
            return fail(q.lastError().text());
    }
    if (!work.commit())
        return fail(work.errorText());
    return true;
}

}  // namespace

// The timeout is read from the settings once, when the object is made.
TquenvaleDataTrans::TquenvaleDataTrans(QObject *parent)
    : DownloadThread(parent)
    , timeoutMs_(ServiceSettings::RequestTimeoutMs())
{
}

TquenvaleDataTrans::~TquenvaleDataTrans() = default;

QString TquenvaleDataTrans::ProducerPath()
{
    return QStringLiteral("/e2/CoFarmer_Help/CoFarmer_Help/GetTableData2");
}

QString TquenvaleDataTrans::PackagePath()
{
    return QStringLiteral("/e2/Package_Help/Package_Help/GetTableData2");
}

QUrl TquenvaleDataTrans::RequestUrl(const QString &baseAddress, const QString &path)
{
    // Joined as text: the base ends with "/", and the platform is addressed with the doubled slash. The network
    // layer folds a path's leading pair of slashes into one before it sends the request, so a third keeps the pair.
    QUrl url(baseAddress + path);
    if (url.path().startsWith(QLatin1String("//")))
        url.setPath(QLatin1Char('/') + url.path());
    return url;
}

QList<std::pair<QByteArray, QByteArray>> TquenvaleDataTrans::RequestHeaders()
{
    return {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}, {"Accept-Charset", "utf-8"}};
}

QList<QStringList> TquenvaleDataTrans::ReadRows(const QByteArray &body, const QStringList &members)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Text that is not JSON is refused with the parser's own message after the prefix.
    if (parseError.error != QJsonParseError::NoError)
        refuse(parseError.errorString());
    if (!document.isObject())
        refuse(QStringLiteral("不是对象"));
    const QJsonValue data = document.object().value(QStringLiteral("data"));
    if (!data.isArray())
        refuse(QStringLiteral("没有数组 data"));
    const QJsonArray array = data.toArray();
    // The limit is checked before any row is built, so an oversized answer is refused without
    // building its rows.
    if (array.size() > MaxRows)
        refuse(QStringLiteral("超过 %1 行").arg(MaxRows));
    QList<QStringList> rows;
    rows.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            refuse(QStringLiteral("data 中有一项不是对象"));
        const QJsonObject object = element.toObject();
        QStringList row;
        for (const QString &member : members)
            row << memberText(object.value(member), member);
        rows << row;
    }
    return rows;
}

bool TquenvaleDataTrans::ReplaceProducers(const QList<QStringList> &rows, QString *error)
{
    QList<QVariantList> values;
    for (const QStringList &r : rows)
        values.append({r.value(0), r.value(1), r.value(2) + r.value(3)});
    return replace(QStringLiteral("T_PRODUCER"),
                   QStringLiteral("insert into T_PRODUCER (PRODUCERID, PRODUCERNAMES, ADDRESS, ISLOCK) values (?, ?, ?, 0)"),
                   values, error);
}

bool TquenvaleDataTrans::ReplacePackages(const QList<QStringList> &rows, QString *error)
{
    QList<QVariantList> values;
    for (const QStringList &r : rows)
        values.append({r.value(0), r.value(1), r.value(2), r.value(3)});
    return replace(QStringLiteral("FoodPack"),
                   QStringLiteral("insert into FoodPack (PackCode, PackID, PackDate, Productor) values (?, ?, ?, ?)"),
                   values, error);
}

void TquenvaleDataTrans::run()
{
    // The posted lambdas can run after this thread object has deleted itself, so they carry a copy
    // of the wait form instead of this.
    const WaitFormSteps waitForm = waitForm_;
    const auto setText = [waitForm](const QString &text) { MainThread::post([waitForm, text] { waitForm.SetText(text); }); };
    try {
        QNetworkAccessManager network;
        const auto fetch = [&](const QString &path, const QStringList &members) {
            return ReadRows(SoapClient::get(&network, RequestUrl(baseAddress_, path), timeoutMs_, RequestHeaders()),
                            members);
        };
        QString error;
        // error is shared by both replacements; each one throws right after its own failure, so
        // the text thrown is always the current one.
        const QList<QStringList> producers = fetch(ProducerPath(), ProducerMembers);
        setText(QStringLiteral("正在处理数据......"));
        if (!ReplaceProducers(producers, &error))
            throw AppError(error);
        setText(QStringLiteral("生产单位信息下载成功"));

        const QList<QStringList> packages = fetch(PackagePath(), PackageMembers);
        setText(QStringLiteral("正在处理数据......"));
        if (!ReplacePackages(packages, &error))
            throw AppError(error);
        setText(QStringLiteral("产品包装信息下载成功"));
        // Closing is the last posted step on success; on failure the catch closes the form before
        // it shows the error message.
        MainThread::post([waitForm] { waitForm.Close(); });
    } catch (const std::exception &e) {
        // Network, JSON and database failures all end here.
        Mylog::WriteQuietly(QString::fromUtf8(e.what()), QStringLiteral("DownloadBaseDataError"));
        MainThread::post([waitForm] {
            waitForm.Close();
            MyApp::ShowError(QStringLiteral("下载基础数据失败！请稍后再试"));
        });
    }
}

void DownloadRegionalBaseData(const WaitFormSteps &waitForm)
{
    // Nothing is started while the second server is off, and the wait form is closed here because
    // no thread will close it.
    if (!MyApp::SecondServerActive()) {
        MyApp::ShowWarning(QStringLiteral("请开启第二服务器！"));
        waitForm.Close();
        return;
    }
    try {
        // run executes on the new thread after start, and this function returns at once.
        auto *download = new TquenvaleDataTrans;  // deletes itself when its run has ended
        download->SetBaseAddress(MyApp::ServerAddress(1));
        download->SetMode(TquenvaleDataTrans::Mode::Download);
        download->SetWaitForm(waitForm);
        download->start();
    } catch (const std::exception &e) {
        Mylog::WriteQuietly(QString::fromUtf8(e.what()), QStringLiteral("DownloadBaseDataError"));
        waitForm.Close();
        MyApp::ShowError(QStringLiteral("基础数据下载失败！"));
    }
}
