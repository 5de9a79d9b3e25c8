/*
 * Runs the dictionary updates on a worker thread, chosen by mode. Modes 1, 2 and 5 ask the first
 * server's file service to prepare files or to name a library file, then close the wait form and
 * start the update program with the addresses. Mode 3 fetches two name lists and inserts the new
 * names into two tables. Every touch of the window (warnings, notices, the wait form, the gauge)
 * is posted to the main thread through MainThread::run. Each mode catches its own exceptions, logs
 * them and shows a warning, and the wait form is closed again at the end of each mode.
 */
#include "exchange/UpdateThread.h"

#include "exchange/MainThread.h"
#include "exchange/UpdateProgram.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PrivateFile.h"
#include "foundation/data/PublicDM.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString LiveUpdateLog = QStringLiteral("liveupdate");
const QString Unreachable = QStringLiteral("不能连接到服务器，请检查您的网络是否正常！");

QString describe(const std::exception &e)
{
    // An AppError gives its own message; any other exception gives what() read as UTF-8.
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

void showWarning(const QString &text)
{
    // The text is captured by value because the call runs later on the main thread, after this
    // function has returned.
    MainThread::run([text] { MyApp::ShowWarning(text); });
}

void showInfo(const QString &text)
{
    MainThread::run([text] { MyApp::ShowInfo(text); });
}

void closeWaitForm(const WaitFormSteps &waitForm)
{
    MainThread::run([waitForm] { waitForm.Close(); });
}

void startProgram(const UpdateSettings &settings, const QString &productID, const QStringList &addresses)
{
    QString failure;
    // A failed start becomes an AppError, so the caller's catch logs its cause and shows the same
    // warning as a failed server call.
    if (!UpdateProgram::Start(settings.program, OnlineUpdate::ProgramArguments(productID, addresses), &failure))
        throw AppError(failure);
}

// The exception path of modes 1, 2 and 5.
void unreachable(const std::exception &e)
{
    Mylog::WriteQuietly(describe(e), LiveUpdateLog);
    showWarning(Unreachable);
}

// The gauge of mode 3, moved on the main thread; it remembers its maximum as the thread set it.
class Gauge
{
public:
    // A null target means no gauge was given: every property change is dropped, but setMaximum
    // still records the maximum.
    explicit Gauge(QPointer<QObject> target)
        : target_(std::move(target))
    {
    }
    int maximum() const { return maximum_; }
    void setMaximum(int value)
    {
        // The maximum is kept here so that maximum() can answer without reading the widget from
        // the main thread.
        maximum_ = value;
        set("maximum", value);
    }
    void setValue(int value) { set("value", value); }
    void hide() { set("visible", false); }

private:
    void set(const char *property, const QVariant &value)
    {
        if (!target_)  // a hidden gauge of the thread's own
            return;
        MainThread::run([target = target_, property, value] {
            // Checked again on the main thread, because the gauge can be destroyed between posting
            // and running.
            if (target)
                target->setProperty(property, value);
        });
    }

    QPointer<QObject> target_;
    int maximum_ = 100;
};

bool exists(QSqlQuery &q, const QString &sql, const QString &value)
{
    if (!q.prepare(sql))
        throw AppError(q.lastError().text());
    q.addBindValue(value);
    // A count query that gives no row is treated as an error, like a failed exec.
    if (!q.exec() || !q.next())
        throw AppError(q.lastError().text());
    return q.value(0).toLongLong() > 0;
}

// Adds a name to a dictionary unless it is there: a new key from the time "yyyyMMddhhmmsszzz", taken again until
// no row has it (a frozen clock moves on by a millisecond), and IsLock 0.
void addName(const QString &table, const QString &keyColumn, const QString &nameColumn, const QString &name)
{
    QSqlQuery q(dmPublic->Database());
    // A name already present is left alone, so running the update again adds no duplicates.
    if (exists(q, QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, nameColumn), name))
        return;
    const QString keyTaken = QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, keyColumn);
    QDateTime stamp = Clock::now();
    const QString format = QStringLiteral("yyyyMMddhhmmsszzz");
    while (exists(q, keyTaken, stamp.toString(format))) {
        const QDateTime now = Clock::now();
        // When the clock has moved past the taken stamp, the current time is tried next; otherwise
        // the stamp moves on by one millisecond, so the loop cannot spin on a stopped clock.
        stamp = now > stamp ? now : stamp.addMSecs(1);
    }
    // Only the table and column names go into the text; the key and the name are bound.
    if (!q.prepare(QStringLiteral("insert into %1 (%2, %3, IsLock) values (?, ?, 0)").arg(table, keyColumn, nameColumn)))
        throw AppError(q.lastError().text());
    q.addBindValue(stamp.toString(format));
    q.addBindValue(name);
    if (!q.exec())
        throw AppError(q.lastError().text());
}

// Element 0 of an answer, which must exist.
const QString &status(const QStringList &answer, const char *operation)
{
    // An empty list throws here instead of being indexed.
    if (answer.isEmpty())
        throw AppError(QStringLiteral("%1: an empty answer").arg(QLatin1String(operation)));
    return answer.first();
}

}  // namespace

UpdateSettings UpdateSettings::Read()
{
    UpdateSettings s;
    s.service = FileServiceAccess::Of(0);
    s.serverAddress = MyApp::ServerAddress(0);
    s.stationID = MyApp::StationID(0);
    s.stationPassword = MyApp::StationPassword(0);
    s.softVersion = MyApp::SoftVersion();
    s.program = UpdateProgram::Path();
    return s;
}

namespace OnlineUpdate {

QStringList BaseDataFiles(const UpdateSettings &settings)
{
    // Mode 1's folder carries "v2010M" before the version; the files follow in this order, and
    // update.ini comes last.
    const QString folder = settings.serverAddress + QStringLiteral("FileService/NORVEX基础数据/v2010M") +
                           settings.softVersion + QLatin1Char('/') + settings.stationID + QLatin1Char('/');
    QStringList files;
    for (const char *name : {"果蔬品种.sql", "计量单位类型.sql", "计量单位.sql", "食品大类.sql", "食品小类.sql",
                             "检测项目.sql", "检测结论.sql", "检测项目类型.sql", "检测单位.sql", "生产单位.sql",
                             "被检单位类型.sql", "产地.sql", "处理结果.sql", "被检单位.sql", "update.ini"})
        files << folder + QString::fromUtf8(name);
    return files;
}

QStringList UnitAndFarmerFiles(const UpdateSettings &settings)
{
    const QString folder = settings.serverAddress + QStringLiteral("FileService/NORVEX基础数据/") +
                           settings.softVersion + QLatin1Char('/') + settings.stationID + QLatin1Char('/');
    return {folder + QStringLiteral("被检单位.sql"), folder + QStringLiteral("种植户.sql"),
            folder + QStringLiteral("update.ini")};
}

QString StdLibAddress(const UpdateSettings &settings, const QString &fileName)
{
    return settings.serverAddress + QStringLiteral("FileService/标样库/") + fileName;
}

bool IsSafeFileName(const QString &fileName)
{
    for (const QChar c : fileName)
        if (c == QLatin1Char('"') || c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    // Any quote, slash, backslash or control character rejects the name before the GBK check runs.
    return Gbk::canEncode(fileName);
}

QByteArray StdLibScript(const QString &fileName)
{
    // The update program resolves "$" to its own folder; the text after "Password=" is the database password,
    // and the station's database has none.
    const QString text = QStringLiteral("set connstring \"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=$\\.\\NORVEXdb.mdb;"
                                        "Persist Security Info=False;Jet OLEDB:Database Password=\"\r\n"
                                        "execSqltext \"") +
                         fileName + QStringLiteral("\" OnErrorNoExit");
    // Encoded in GBK because the update program reads the script in that encoding.
    return Gbk::encode(text);
}

QString ScriptFile()
{
    return MyApp::AppPath() + QStringLiteral("UpdateFiles/Update.ini");
}

QStringList ProgramArguments(const QString &productID, const QStringList &addresses)
{
    // For instance, product "P" and the addresses "a" and "b" give the arguments "1", "P" and
    // "a,b".
    return {QStringLiteral("1"), productID, addresses.join(QLatin1Char(','))};
}

}  // namespace OnlineUpdate

void RunBaseDataUpdate(const QString &productArgument, const WaitFormSteps &waitForm)
{
    // HostLaunched chooses whether the product comes from the given argument or from the
    // application's own SoftID.
    RunBaseDataUpdate(UpdateSettings::Read(), HostLaunched ? productArgument : MyApp::SoftID(), waitForm);
}

void RunBaseDataUpdate(const UpdateSettings &settings, const QString &productID, const WaitFormSteps &waitForm)
{
    try {
        QNetworkAccessManager network;
        const QString version = QStringLiteral("v2010M") + settings.softVersion;
        const QStringList files = OnlineUpdate::BaseDataFiles(settings);
        // This call goes without the station password.
        const int result = settings.service.Client(&network)->ExportNORVEXBaseData1(settings.stationID, QString(), version);
        // Only 0 starts the program; any other result starts nothing, and the wait form is still
        // closed below.
        if (result == 0) {
            closeWaitForm(waitForm);
            startProgram(settings, productID, files);
        }
    } catch (const std::exception &e) {
        unreachable(e);
    }
    // This close also covers the paths that skipped the one above: a result other than 0, or an
    // exception.
    closeWaitForm(waitForm);
}

TUpdateThread::TUpdateThread(int mode, QObject *parent)
    : DownloadThread(parent)
    , mode_(mode)
    , settings_(UpdateSettings::Read())
    , productArgument_(HostLaunched ? QCoreApplication::arguments().value(1) : MyApp::SoftID())
{
}

TUpdateThread::~TUpdateThread() = default;

void TUpdateThread::run()
{
    switch (mode_) {
    case 1:
        RunBaseDataUpdate(settings_, productArgument_, waitForm_);
        break;
    case 2:
        runStdLib();
        break;
    case 3:
        runProducersAndFarmers();
        break;
    case 5:
        runUnitAndFarmer();
        break;
    // Any other mode only closes the wait form.
    default:
        closeWaitForm(waitForm_);
        break;
    }
}

void TUpdateThread::runStdLib()
{
    try {
        QNetworkAccessManager network;
        // This call passes "v2010" before the version, not "v2010M", and sends the station
        // password.
        const QString answer = settings_.service.Client(&network)->GetStdLibSqlFile(
            settings_.stationID, settings_.stationPassword, MyApp::SoftID(), QStringLiteral("v2010") + settings_.softVersion,
            true);
        closeWaitForm(waitForm_);
        // An answer longer than two characters is taken as the library file name; "0" and "-2"
        // show their warnings, and any other short answer shows nothing.
        if (answer.size() > 2) {
            if (!OnlineUpdate::IsSafeFileName(answer))
                throw AppError(QStringLiteral("refused the library file name from the server: ") + answer.left(200));
            const QString script = OnlineUpdate::ScriptFile();
            // The script's folder must already exist, and an old script is removed, so the file is
            // always written anew and never appended to.
            if (!QDir(QFileInfo(script).path()).exists())
                throw AppError(QStringLiteral("missing folder ") + QFileInfo(script).path());
            if (QFile::exists(script) && !QFile::remove(script))
                throw AppError(QStringLiteral("cannot remove ") + script);
            const QByteArray bytes = OnlineUpdate::StdLibScript(answer);
            QFile file(script);
            // The file is created owner-only before it is opened, and a short write or a failed
            // flush throws into the catch below.
            if (!PrivateFile::CreateEmpty(script) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                !file.flush())
                throw AppError(QStringLiteral("cannot write ") + script);
            file.close();
            // The update program is given the one library address.
            startProgram(settings_, MyApp::SoftID(), {OnlineUpdate::StdLibAddress(settings_, answer)});
        } else if (answer == QLatin1String("0")) {
            showWarning(QStringLiteral("用户验证失败，请确认您的系统设置是否正确！"));
        } else if (answer == QLatin1String("-2")) {
            showWarning(QStringLiteral("对不起服务器暂时无您需要的标样库！"));
        }
    } catch (const std::exception &e) {
        unreachable(e);
    }
    closeWaitForm(waitForm_);
}

void TUpdateThread::runUnitAndFarmer()
{
    try {
        QNetworkAccessManager network;
        const int result = settings_.service.Client(&network)->UpdateUnitAndFarmer(
            settings_.stationID, settings_.stationPassword, settings_.softVersion);
        if (result == 0) {
            closeWaitForm(waitForm_);
            startProgram(settings_, MyApp::SoftID(), OnlineUpdate::UnitAndFarmerFiles(settings_));
        }
    } catch (const std::exception &e) {
        unreachable(e);
    }
    closeWaitForm(waitForm_);
    // The main window showed its gauge for this mode too: it must not stay.
    Gauge(gauges_.value(0)).hide();
}

void TUpdateThread::runProducersAndFarmers()
{
    // With an empty gauge list the gauge has no target, and the names are still added.
    Gauge gauge(gauges_.value(0));
    try {
        QNetworkAccessManager network;
        const QStringList producers = settings_.service.Client(&network)->GetSourceCorpByFarmID(
            settings_.stationID, settings_.stationPassword, settings_.softVersion);
        const QStringList farmers = settings_.service.Client(&network)->GetSourceFarmers(
            settings_.stationID, settings_.stationPassword, settings_.softVersion);
        closeWaitForm(waitForm_);
        // A list counts as fresh when its status element is anything other than "-1" or "0".
        const auto fresh = [](const QString &s) { return s != QLatin1String("-1") && s != QLatin1String("0"); };
        // When either list is fresh, both lists are processed. Because || stops at the first true,
        // the farmers' status is not checked when the producers' list is fresh.
        if (fresh(status(producers, "GetSourceCorpByFarmID")) || fresh(status(farmers, "GetSourceFarmers"))) {
            // Element 0 is the status, so the names start at 1; for example, ["1","A","B"] gives a
            // maximum of 2, the values 1 and 2 during the loop, and 2 again after it.
            gauge.setMaximum(int(producers.size()) - 1);
            for (int i = 1; i < producers.size(); ++i) {
                // The producer loop moves the gauge before each insert; the farmer loop moves it
                // after each one.
                gauge.setValue(i);
                addName(QStringLiteral("T_Producer"), QStringLiteral("PRODUCERID"), QStringLiteral("PRODUCERNAMES"),
                        producers[i]);
            }
            gauge.setValue(gauge.maximum());
            gauge.setMaximum(int(farmers.size()) - 1);
            for (int j = 1; j < farmers.size(); ++j) {
                addName(QStringLiteral("T_InspectedCompany"), QStringLiteral("InspectedCompanyID"),
                        QStringLiteral("CompanyName"), farmers[j]);
                gauge.setValue(j);
            }
            gauge.setValue(gauge.maximum());
            showInfo(QStringLiteral("生产单位和农户更新完成！"));
        } else {
            showInfo(QStringLiteral("没有可用更新！"));
        }
    } catch (const std::exception &e) {
        // The wait form is closed here as well, because a throw can come before the close in the
        // try block; names inserted before the failure stay.
        closeWaitForm(waitForm_);
        Mylog::WriteQuietly(describe(e), QStringLiteral("ErrorLog"));
        showWarning(QStringLiteral("更新生产单位和农户出错！"));
    }
    // The gauge is hidden on every path, whether the update succeeded or failed.
    gauge.hide();
}
