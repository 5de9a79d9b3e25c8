#include "foundation/data/PublicDM.h"

#include "foundation/data/BackgroundTask.h"

#include "foundation/data/AccessOperator.h"
#include "foundation/data/BulkStatement.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PrivateFile.h"
#include "foundation/data/DatabaseWait.h"
#include "foundation/data/SchemaUpgrade.h"
#include "foundation/data/StationDatabase.h"
#include "foundation/data/StorageFault.h"
#include "foundation/text/StrDeal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QThread>
#include <QSet>
#include <QThreadStorage>
#include <atomic>
#include <sqlite3.h>

TdmPublic *dmPublic = nullptr;

namespace {
constexpr int BusyTimeoutMs = 10000;
}  // namespace

// While the start waits for another program to let go of the database, the splash window says so (after a short
// moment, then every second); the start gives up after LimitMs of waiting in all. Nothing else runs during the
// start, so announcing from SQLite's busy callback reaches only the splash window.
class DatabaseStartWait
{
public:
    static constexpr int LimitMs = 10000;
    static constexpr int NoticeAfterMs = 500;

    ~DatabaseStartWait()
    {
        if (noticed_)
            emit DatabaseWait::instance().Ended();
    }
    void install(sqlite3 *db) { sqlite3_busy_handler(db, &DatabaseStartWait::busy, this); }

private:
    static int busy(void *self, int)
    {
        auto *wait = static_cast<DatabaseStartWait *>(self);
        if (wait->waitedMs_ >= LimitMs)
            return 0;
        constexpr int step = 50;
        QThread::msleep(step);
        wait->waitedMs_ += step;
        const int second = int(wait->waitedMs_ / 1000);
        if (wait->waitedMs_ >= NoticeAfterMs && second != wait->shownSecond_) {
            wait->shownSecond_ = second;
            wait->noticed_ = true;
            emit DatabaseWait::instance().Waiting(
                QStringLiteral("数据库 %1 正被其他程序占用，正在等待它释放……（已等待 %2 秒，最多等待 %3 秒）")
                    .arg(TdmPublic::DatabaseFileName())
                    .arg(second)
                    .arg(LimitMs / 1000));
        }
        return 1;
    }

    qint64 waitedMs_ = 0;
    int shownSecond_ = -1;
    bool noticed_ = false;
};

namespace {

const QString MainConnection = QStringLiteral("adoConn");
std::atomic<int> workerConnections{0};
// Readers of the main thread lent to workers now.
std::atomic<int> lentReaders{0};
std::atomic<quint64> workerSerial{0};

// Opens a connection on the database file with the settings every connection shares. The file must exist:
// opening never makes an empty database of a missing name. `code` receives SQLite's result code of a failure;
// `wait` takes over the busy handling while the start opens the connection.
bool openConnection(QSqlDatabase &db, QString *error, int *code = nullptr, DatabaseStartWait *wait = nullptr)
{
    const auto failed = [&](const QSqlError &e) {
        if (error)
            *error = e.text();
        if (code) {
            bool ok = false;
            *code = e.nativeErrorCode().toInt(&ok);
            if (!ok)
                *code = SQLITE_ERROR;
        }
        return false;
    };
    if (!QFile::exists(TdmPublic::DatabasePath())) {
        if (error)
            *error = QStringLiteral("找不到文件 ") + TdmPublic::DatabasePath();
        if (code)
            *code = SQLITE_CANTOPEN;
        return false;
    }
    db.setDatabaseName(QString::fromLatin1(StationDatabase::FileUri(TdmPublic::DatabasePath(), "mode=rw")));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(BusyTimeoutMs));
    if (!db.open())
        return failed(db.lastError());
    if (wait)
        wait->install(BulkStatement::Handle(db));
    QSqlQuery q(db);
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=ON"}) {
        if (!q.exec(QLatin1String(pragma))) {
            failed(q.lastError());
            q.finish();
            db.close();
            return false;
        }
    }
    q.finish();
    // What the program reports as saved is on the disk when the commit returns, on every thread's connection.
    QString durable;
    if (!StationDatabase::Durable(BulkStatement::Handle(db), &durable)) {
        if (error)
            *error = durable;
        if (code)
            *code = SQLITE_ERROR;
        db.close();
        return false;
    }
    return true;
}

// A worker thread's own connection, removed when the thread ends.
struct ThreadConnection {
    QString name;
    QSqlQuery *query = nullptr;
    ThreadConnection()
        : name(QStringLiteral("worker-%1").arg(++workerSerial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QString error;
        if (openConnection(db, &error))
            ++workerConnections;
        else
            Mylog::WriteQuietly(error, QStringLiteral("ConfigAccessError"));
    }
    ~ThreadConnection()
    {
        delete query;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen()) {
                BulkStatement::ReleaseAll(db);
                db.close();
                --workerConnections;
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
};

QThreadStorage<ThreadConnection *> threadConnections;
QSqlQuery *mainQuery = nullptr;
// The readerConnections' connections of the main thread, by name.
QSet<QString> readerConnections;
// Readers given back, open for the next list: opening one and reading the schema costs more than a month's first
// screen of the history.
QStringList idleReaders;
constexpr int IdleReaders = 4;
int readerSerial = 0;

void closeNamedConnection(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    BulkStatement::ReleaseAll(db);
    db.close();
}

void bindAll(QSqlQuery &q, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
}

QString errorText(const QSqlQuery &q)
{
    return q.lastError().text();
}

void logQuietly(const QString &text, const QString &category)
{
    Mylog::WriteQuietly(text, category);
}

// The error box of a failed statement: the operator reads what to do in Chinese, the log keeps SQLite's own text.
void showErrorDialog(const QSqlError &error)
{
    MyApp::ShowError(StorageFault::OperatorText(error, TdmPublic::DatabasePath()));
}

bool isMainThread(const QObject *module)
{
    return QThread::currentThread() == module->thread();
}

}  // namespace

StrTriple MakeStrTriple(const QStringList &texts)
{
    if (texts.size() != 3)
        throw AppError(QStringLiteral("传入参数错误！"));
    return {texts[0], texts[1], texts[2]};
}

TdmPublic::TdmPublic(QObject *parent)
    : QObject(parent)
{
    if (!QSqlDatabase::contains(MainConnection))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), MainConnection);
    dmPublic = this;
}

TdmPublic::~TdmPublic()
{
    // No worker reads or writes the file once the module is gone.
    BackgroundTask::CancelAndWaitAll();
    delete mainQuery;
    mainQuery = nullptr;
    for (const QString &name : std::as_const(readerConnections)) {
        closeNamedConnection(name);
        QSqlDatabase::removeDatabase(name);
    }
    readerConnections.clear();
    idleReaders.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(MainConnection, false);
        BulkStatement::ReleaseAll(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(MainConnection);
    if (dmPublic == this)
        dmPublic = nullptr;
}

QString TdmPublic::DatabasePath()
{
    return MyApp::AppPath() + DatabaseFileName();
}

bool TdmPublic::DataModuleCreate()
{
    return ConnectDatabase();
}

bool TdmPublic::ConnectDatabase()
{
    CloseAll();
    const QString file = DatabasePath();
    // The last connection to close folds the -wal into the file and removes it: one left with content means that
    // the previous run ended without closing (or that another program has the file open).
    const bool endedUnclosed = QFileInfo(file + QStringLiteral("-wal")).size() > 0;
    // Over before any message: the splash then no longer says that the start waits.
    std::optional<DatabaseStartWait> wait(std::in_place);
    QString error;
    StorageFault::Cause cause = StorageFault::Cause::None;
    bool upgradeFailed = false;
    if (openMain(&error, &cause, &*wait)) {
        sqlite3 *handle = BulkStatement::Handle(adoConn());
        // The compaction waits only a moment for another program's write and is otherwise left for a later start.
        if (!HostLaunched)
            AccessOperator::CompactIfReclaimable(handle, file, endedUnclosed);
        wait->install(handle);
        if (UpgradeSchema(&error)) {
            sqlite3_busy_timeout(handle, BusyTimeoutMs);
            return true;
        }
        cause = StorageFault::FromText(error, file);
        upgradeFailed = true;
    }
    CloseAll();
    wait.reset();
    const QString text =
        QStringLiteral("数据库配置错误！") + QStringLiteral("\r\n") +
        (upgradeFailed && cause == StorageFault::Cause::Unknown
             ? QStringLiteral("数据库 %1 不能升级到本版本程序的数据结构，数据没有改动。\n"
                              "详细信息请查看日志，并与系统管理员联系。")
                   .arg(QDir::toNativeSeparators(file))
             : StorageFault::Message(cause, file));
    logQuietly(text + QLatin1Char(' ') + error, QStringLiteral("ConfigAccessError"));
    MyApp::ShowError(text);
    return false;
}

bool TdmPublic::UpgradeSchema(QString *error)
{
    QSqlDatabase db = adoConn();
    sqlite3 *handle = BulkStatement::Handle(db);
    if (!handle) {
        *error = db.lastError().text();
        return false;
    }
    QStringList conflicts;
    if (!SchemaUpgrade::Upgrade(handle, SchemaUpgrade::EmbeddedSchema(), error, &conflicts) ||
        !StationDatabase::Mark(handle, error))
        return false;
    // Left alone on purpose (the upgrade never drops, renames or retypes); noted once, when the schema changed.
    for (const QString &conflict : std::as_const(conflicts))
        logQuietly(conflict, QStringLiteral("DatabaseUpgrade"));
    return true;
}

bool TdmPublic::openMain(QString *error, StorageFault::Cause *cause, DatabaseStartWait *startWait)
{
    QSqlDatabase db = QSqlDatabase::database(MainConnection, false);
    if (db.isOpen())
        return true;
    const QString file = DatabasePath();
    const auto refuse = [&](StorageFault::Cause why, const QString &detail) {
        if (error)
            *error = detail;
        if (cause)
            *cause = why;
        return false;
    };
    // Only a station database is opened for writing; anything else in its place stays exactly as it is.
    const StationDatabase::Finding finding = StationDatabase::Inspect(file);
    if (finding.kind != StationDatabase::Kind::Ours)
        return refuse(StorageFault::FromFinding(finding.kind), finding.detail);
    const QString folder = QFileInfo(file).absolutePath();
    if (!StationDatabase::Writable(folder))
        return refuse(StorageFault::Cause::FolderNotWritable, folder + QStringLiteral(": not writable"));
    const QString readOnly = StationDatabase::ReadOnlyPart(file);
    if (!readOnly.isEmpty())
        return refuse(StorageFault::Cause::DatabaseNotWritable, readOnly + QStringLiteral(": read-only"));
    // The file holds the users' password hashes: owner-only, also where an earlier build laid it out for all.
    PrivateFile::RestrictDatabase(file);
    QString detail;
    int code = SQLITE_OK;
    if (openConnection(db, &detail, &code, startWait))
        return true;
    return refuse(StorageFault::FromSqlite(code, file), detail);
}

bool TdmPublic::Reopen(QString *error)
{
    return openMain(error, nullptr, nullptr);
}

void TdmPublic::CloseAll()
{
    if (mainQuery)
        mainQuery->finish();
    for (const QString &name : std::as_const(readerConnections))
        closeNamedConnection(name);
    closeNamedConnection(MainConnection);
}

int TdmPublic::WorkerConnectionCount()
{
    return workerConnections.load() + lentReaders.load();
}

void TdmPublic::LendReader()
{
    ++lentReaders;
}

void TdmPublic::GiveBackReader()
{
    --lentReaders;
}

void TdmPublic::CloseThreadConnection()
{
    // Setting new data deletes the old, which closes and removes the connection.
    if (threadConnections.hasLocalData())
        threadConnections.setLocalData(nullptr);
}

QSqlDatabase TdmPublic::adoConn()
{
    QSqlDatabase db = QSqlDatabase::database(MainConnection, false);
    // Closed by maintenance: the next statement opens it again.
    if (!db.isOpen())
        openConnection(db, nullptr);
    return db;
}

QSqlDatabase TdmPublic::Reader(const QString &name)
{
    if (!readerConnections.contains(name)) {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        readerConnections.insert(name);
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isOpen() && openConnection(db, nullptr)) {
        // It only reads: a write through it would fail instead of waiting on another snapshot.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only=ON"));
    }
    return db;
}

QString TdmPublic::ReaderName()
{
    if (!idleReaders.isEmpty())
        return idleReaders.takeLast();
    return QStringLiteral("list-%1").arg(++readerSerial);
}

void TdmPublic::CloseReader(const QString &name)
{
    if (!readerConnections.contains(name) || idleReaders.contains(name))
        return;
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isOpen() && idleReaders.size() < IdleReaders) {
        // Without statements it holds no snapshot of the file.
        BulkStatement::ReleaseAll(db);
        idleReaders.append(name);
        return;
    }
    readerConnections.remove(name);
    closeNamedConnection(name);
    QSqlDatabase::removeDatabase(name);
}

QSqlDatabase TdmPublic::Database()
{
    if (isMainThread(this))
        return adoConn();
    if (!threadConnections.hasLocalData())
        threadConnections.setLocalData(new ThreadConnection);
    return QSqlDatabase::database(threadConnections.localData()->name, false);
}

QSqlQuery &TdmPublic::adoQuery()
{
    if (isMainThread(this)) {
        // adoConn() also opens the connection again after maintenance closed it.
        QSqlDatabase db = adoConn();
        if (!mainQuery)
            mainQuery = new QSqlQuery(db);
        return *mainQuery;
    }
    Database();
    ThreadConnection *tc = threadConnections.localData();
    if (!tc->query)
        tc->query = new QSqlQuery(QSqlDatabase::database(tc->name, false));
    return *tc->query;
}

bool TdmPublic::ExecBound(QSqlQuery &query, const QString &sql, const QVariantList &params)
{
    if (!query.prepare(sql))
        return false;
    bindAll(query, params);
    return query.exec();
}

bool TdmPublic::ExecSQL(const QString &sql, bool showError, const QVariantList &params)
{
    QSqlQuery q(Database());
    bool ok = q.prepare(sql);
    if (ok) {
        bindAll(q, params);
        ok = q.exec();
    }
    if (ok)
        return true;
    logQuietly(errorText(q), QStringLiteral("ExcelSQLQueryError"));
    if (showError)
        showErrorDialog(q.lastError());
    return false;
}

bool TdmPublic::OpenQuery(QSqlQuery &query, const QString &sql, bool openIt, const QVariantList &params)
{
    Q_UNUSED(openIt)  // opening and executing are the same call on SQLite
    query = QSqlQuery(Database());
    bool ok = query.prepare(sql);
    if (ok) {
        bindAll(query, params);
        ok = query.exec();
    }
    if (!ok)
        logQuietly(errorText(query), QStringLiteral("ExecSQLQueryError"));
    return ok;
}

bool TdmPublic::OpenQueryOn(QSqlDatabase connection, QSqlQuery &query, bool openIt, const QString &sql,
                            const QVariantList &params)
{
    Q_UNUSED(openIt)
    query = QSqlQuery(connection);
    bool ok = query.prepare(sql);
    if (ok) {
        bindAll(query, params);
        ok = query.exec();
    }
    if (!ok) {
        logQuietly(errorText(query), QStringLiteral("ExecSQLQueryError"));
        showErrorDialog(query.lastError());
    }
    return ok;
}

bool TdmPublic::OpenDataSet(QSqlQueryModel &dataSet, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(Database());
    bool ok = q.prepare(sql);
    if (ok) {
        bindAll(q, params);
        ok = q.exec();
    }
    if (ok) {
        dataSet.setQuery(std::move(q));
        while (dataSet.canFetchMore())
            dataSet.fetchMore();
        if (!dataSet.lastError().isValid())
            return true;
        logQuietly(dataSet.lastError().text(), QStringLiteral("FillDatasetError"));
        MyApp::ShowError(StorageFault::OperatorText(dataSet.lastError(), DatabasePath()));
        return false;
    }
    logQuietly(errorText(q), QStringLiteral("FillDatasetError"));
    MyApp::ShowError(StorageFault::OperatorText(q.lastError(), DatabasePath()));
    return false;
}

namespace {
// The shared query stays on the first row of its statement, as callers read further columns from it, but from
// its cache: an SQLite statement left stepping would hold its read transaction, so this connection would neither
// see what worker threads write nor be able to write after them.
bool firstRowCached(QSqlQuery &q)
{
    if (!q.exec() || !q.first())
        return false;
    q.last();
    return q.first();
}
}  // namespace

void TdmPublic::GetScalar(const QString &sql, int column, QString &result, const QVariantList &params)
{
    QSqlQuery &q = adoQuery();
    if (!q.prepare(sql))
        return;
    bindAll(q, params);
    if (firstRowCached(q) && column >= 0 && column < q.record().count())
        result = q.value(column).toString();
}

void TdmPublic::GetFieldValue(const QString &sql, const QString &column, QString &result, const QVariantList &params)
{
    QSqlQuery &q = adoQuery();
    if (!q.prepare(sql))
        return;
    bindAll(q, params);
    if (firstRowCached(q)) {
        const int index = q.record().indexOf(column);
        if (index >= 0)
            result = q.value(index).toString();
    }
}

void TdmPublic::GetFieldText(const QString &sql, const QString &column, QString &result, const QVariantList &params)
{
    QSqlQuery &q = adoQuery();
    if (!q.prepare(sql))
        return;
    bindAll(q, params);
    if (!q.exec())
        return;
    const int index = q.record().indexOf(column);
    if (index < 0)
        return;
    QString text;
    while (q.next())
        text += q.value(index).toString().trimmed() + QStringLiteral("\r\n");
    result = text;
}

void TdmPublic::GetColumnText(const QString &sql, int column, QString &result, const QVariantList &params)
{
    QSqlQuery &q = adoQuery();
    if (!q.prepare(sql))
        return;
    bindAll(q, params);
    if (!q.exec() || column < 0 || column >= q.record().count())
        return;
    QString text;
    while (q.next())
        text += q.value(column).toString() + QStringLiteral("\r\n");
    result = text;
}

QString TdmPublic::Scalar(const QString &sql, const QVariantList &params)
{
    QString result;
    GetScalar(sql, 0, result, params);
    return result;
}

QString TdmPublic::GetQuotedList(const QString &sql, const QString &column, const QVariantList &params)
{
    QSqlQuery &q = adoQuery();
    if (!q.prepare(sql))
        return {};
    bindAll(q, params);
    if (!q.exec())
        return {};
    const int index = q.record().indexOf(column);
    if (index < 0)
        return {};
    QStringList items;
    while (q.next()) {
        QString v = q.value(index).toString();
        v.replace(QLatin1Char('\''), QLatin1String("''"));
        items << QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    return items.join(QLatin1Char(','));
}

QStringList TdmPublic::GetValueList(const QString &sql, const QString &column, const QVariantList &params)
{
    QStringList out;
    QSqlQuery q(Database());
    bool ok = q.prepare(sql);
    if (ok) {
        bindAll(q, params);
        ok = q.exec();
    }
    if (!ok) {
        logQuietly(errorText(q), QStringLiteral("FillStringsError"));
        return out;
    }
    const int index = q.record().indexOf(column);
    if (index < 0) {
        logQuietly(QStringLiteral("no column ") + column, QStringLiteral("FillStringsError"));
        return out;
    }
    while (q.next())
        out << q.value(index).toString();
    return out;
}

QString TdmPublic::BuildAssignList(const QVector<StrTriple> &columns, int mode)
{
    auto quoted = [](QString v) { return v.replace(QLatin1Char('\''), QLatin1String("''")); };
    if (mode == 0) {
        QStringList items;
        for (const StrTriple &c : columns)
            items << c[0] + QStringLiteral("='") + quoted(c[1]) + QLatin1Char('\'');
        return QLatin1Char(' ') + items.join(QLatin1Char(',')) + QLatin1Char(' ');
    }
    if (mode == 1) {
        QStringList names, values;
        for (const StrTriple &c : columns) {
            names << c[0];
            values << QLatin1Char('\'') + quoted(c[1]) + QLatin1Char('\'');
        }
        return QStringLiteral("( ") + names.join(QLatin1Char(',')) + QStringLiteral(") values(") +
               values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return {};
}

bool TdmPublic::UpdateRecords(const QString &table, const QString &condition, const QVector<StrTriple> &columns,
                              const QVariantList &conditionParams)
{
    QStringList assigns;
    QVariantList params;
    for (const StrTriple &c : columns) {
        assigns << c[0] + QStringLiteral("=?");
        params << c[1];
    }
    QString sql = QStringLiteral("update ") + table + QStringLiteral(" set ") + assigns.join(QLatin1Char(','));
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" where ") + condition;
    return ExecSQL(sql, false, params + conditionParams);
}

void TdmPublic::FillCodeNameList(QList<TStringsAssistant> &items, const StrTriple &columns, const QString &condition,
                                 const QString &table, const QVariantList &conditionParams)
{
    QString sql = QStringLiteral("select ") + columns[0] + QLatin1Char(',') + columns[1] + QStringLiteral(" from ") +
                  table;
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" where ") + condition;
    QSqlQuery q(Database());
    bool ok = q.prepare(sql);
    if (ok) {
        bindAll(q, conditionParams);
        ok = q.exec();
    }
    if (!ok)
        throw AppError(errorText(q));
    items.clear();
    while (q.next())
        items.append({q.value(1).toString(), q.value(0).toString(), QString()});
}

bool TdmPublic::NextCode(const QString &table, const QString &column, QString &code, int width, const QString &prefix)
{
    // The numeric maximum of every code with the prefix, so codes that outgrew the width still count.
    const QString sql = QStringLiteral("select max(cast(substr(") + column + QStringLiteral(", ?) as integer)) from ") +
                        table + QStringLiteral(" where ") + column + QStringLiteral(" like ? escape '\\' and substr(") +
                        column + QStringLiteral(", ?) glob '[0-9]*' and substr(") + column +
                        QStringLiteral(", ?) not glob '*[^0-9]*'");
    const QString escaped = StrDeal::EscapeLike(prefix);
    const int from = int(prefix.size()) + 1;
    QString highest;
    GetScalar(sql, 0, highest, {from, escaped + QLatin1Char('%'), from, from});
    bool ok = false;
    const qlonglong n = highest.toLongLong(&ok);
    code = prefix + QStringLiteral("%1").arg(ok ? n + 1 : 1, width, 10, QLatin1Char('0'));
    return true;
}

void TdmPublic::LoadSampleSerial(int width)
{
    // Serials of exactly `width` digits, and those that outgrew it by one digit (no leading zero), so the month
    // keeps counting past 9999; longer numbers of the month (well numbers of a plate) are not serials.
    const QString prefix = Clock::now().toString(QStringLiteral("yyMM"));
    QString value;
    GetScalar(QStringLiteral("select max(cast(substr(SampleNo, 5) as integer)) from T_VResult where SampleNo like ? "
                             "and substr(SampleNo, 5) not glob '*[^0-9]*' and (length(SampleNo) = ? or "
                             "(length(SampleNo) = ? and substr(SampleNo, 5, 1) <> '0'))"),
              0, value, {prefix + QLatin1Char('%'), 4 + width, 5 + width});
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    SampleSerial = QStringLiteral("%1").arg(ok ? n : 0, width, 10, QLatin1Char('0'));
}

void TdmPublic::LoadCurrentUser(const QString &userID)
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("select UserID, UserCode, UserName from T_UserInfo where UserID = ?"));
    q.addBindValue(userID);
    if (q.exec() && q.next()) {
        MyApp::SetUserID(q.value(0).toString());
        MyApp::SetUserCode(q.value(1).toString());
        MyApp::SetUserName(q.value(2).toString());
        return;
    }
    MyApp::SetUserID(QString());
    MyApp::SetUserCode(QString());
    MyApp::SetUserName(QString());
}

TdmPublic::PostErrorKind TdmPublic::ClassifyPostError(const QString &errorText)
{
    if (errorText.contains(QStringLiteral("无法为更新定位行")))
        return PostErrorKind::Stale;
    if ((errorText.contains(QStringLiteral("相关记录")) && errorText.contains(QStringLiteral("删除或改变"))) ||
        errorText.contains(QLatin1String("FOREIGN KEY constraint failed"), Qt::CaseInsensitive))
        return PostErrorKind::Referenced;
    return PostErrorKind::Other;
}

TdmPublic::PostErrorKind TdmPublic::HandlePostError(const QString &errorText)
{
    const PostErrorKind kind = ClassifyPostError(errorText);
    switch (kind) {
    case PostErrorKind::Stale:
        MyApp::ShowError(QStringLiteral("您修改的数据已经变动，系统将取消您的修改操作，并重新刷新数据！"));
        break;
    case PostErrorKind::Referenced:
        MyApp::ShowError(QStringLiteral("您修改的数据已经被相关记录使用，不能删除或修改！"));
        break;
    case PostErrorKind::Other:
        logQuietly(errorText, QStringLiteral("PostError"));
        MyApp::ShowError(QStringLiteral("系统发生不明错误，详细信息请查看日志！"));
        break;
    }
    return kind;
}
