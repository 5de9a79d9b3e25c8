/*
 * Keeps the report library's named SQLite connection to the program's database file in the program
 * folder, plus a read-only connection opened on demand for SQL texts that come from callers. The
 * constructor registers the connection and publishes itself through dmPublic. ConnectDatabase must
 * succeed before any query helper is used. The helpers prepare each statement on the shared
 * connection and bind values by position. The destructor closes both connections and removes their
 * registrations. ExportToExcel writes a workbook into the temporary folder and opens it.
 */
#include "reports/PublicDM.h"

#include "platform/DurableFile.h"

#include "reports/ReportLib.h"

#include "foundation/data/BulkStatement.h"
#include "foundation/data/StationDatabase.h"
#include "foundation/data/StorageFault.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "platform/Presenter.h"
#include "platform/ReportViewer.h"
#include "platform/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace reportslib {

// Set by the constructor; the destructor clears it only while it still points at that module, so a
// newer module stays published.
TdmPublic *dmPublic = nullptr;

namespace {
QString databasePath()
{
    return MyApp::AppPath() + QStringLiteral("NORVEXdb.mdb");
}

// Value i goes to placeholder i, so params must follow the order of the statement's "?" marks.
void bindAll(QSqlQuery &q, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
}

// A failed prepare leaves its error in q.lastError() for the caller to show or log.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &params)
{
    if (!q.prepare(sql))
        return false;
    bindAll(q, params);
    return q.exec();
}
}  // namespace

TdmPublic::TdmPublic()
{
    // A name is registered only once, so a later module reuses the existing registration.
    if (!QSqlDatabase::contains(ConnectionName()))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName());
    dmPublic = this;
}

TdmPublic::~TdmPublic()
{
    Close();
    QSqlDatabase::removeDatabase(ConnectionName());
    QSqlDatabase::removeDatabase(ReadOnlyConnectionName());
    if (dmPublic == this)
        dmPublic = nullptr;
}

// Each handle lives in its own block, so no copy is still held when the destructor removes the
// connections.
void TdmPublic::Close()
{
    {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName(), false);
        if (db.isValid())
            db.close();
    }
    {
        QSqlDatabase ro = QSqlDatabase::database(ReadOnlyConnectionName(), false);
        if (ro.isValid())
            ro.close();
    }
}

QSqlDatabase TdmPublic::adoConn() const
{
    // false: only looks up the connection and never opens it.
    return QSqlDatabase::database(ConnectionName(), false);
}

bool TdmPublic::ConnectDatabase()
{
    QSqlDatabase db = adoConn();
    // Closing first lets ConnectDatabase be called again to reconnect.
    if (db.isOpen())
        db.close();
    QString error;
    // SQLite would make an empty database where the file is missing; the library only ever opens the program's.
    if (!QFile::exists(databasePath())) {
        error = QStringLiteral("找不到文件 ") + databasePath();
    } else {
        db.setDatabaseName(databasePath());
        // Waits up to 10000 ms on a lock held by another writer instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // Opening may not read the file, so counting sqlite_master makes a file that is not a
            // database fail here rather than at the first report.
            if (!q.exec(QStringLiteral("PRAGMA foreign_keys=ON")) || !q.exec(QStringLiteral("select count(*) from sqlite_master"))) {
                error = q.lastError().text();
                q.finish();
                db.close();
            } else {
                q.finish();
                // The library's writes are durable as the program's are.
                if (!StationDatabase::Durable(BulkStatement::Handle(db), &error))
                    db.close();
            }
        }
    }
    if (error.isEmpty())
        return true;
    // The operator reads the cause and what to do; the log keeps SQLite's own text.
    const StorageFault::Cause cause = QFile::exists(databasePath()) ? StorageFault::FromText(error, databasePath())
                                                                    : StorageFault::Cause::Missing;
    const QString text = QStringLiteral("数据库配置错误！\r\n") + StorageFault::Message(cause, databasePath());
    MyApp::ShowError(text);
    Mylog::WriteQuietly(text + QLatin1Char(' ') + error, QStringLiteral("ConfigAccessError"));
    return false;
}

QSqlDatabase TdmPublic::ReadOnlyConnection()
{
    if (!QSqlDatabase::contains(ReadOnlyConnectionName()))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ReadOnlyConnectionName());
    QSqlDatabase db = QSqlDatabase::database(ReadOnlyConnectionName(), false);
    // Opened on first use and reopened after Close.
    if (!db.isOpen()) {
        db.setDatabaseName(databasePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        db.open();
    }
    return db;
}

bool TdmPublic::OpenCallerQuery(QSqlQuery &query, const QString &sql)
{
    QString statement = sql.trimmed();
    // Trailing semicolons are dropped, so "select 1;;" runs as "select 1".
    while (statement.endsWith(QLatin1Char(';')))
        statement = statement.chopped(1).trimmed();
    const QString head = statement.section(QRegularExpression(QStringLiteral("\\s")), 0, 0).toLower();
    QString error;
    // "select 1; delete from t" is refused for its inner ';', "update t ..." for its first word; a
    // ';' inside a quoted value is refused too.
    if (statement.contains(QLatin1Char(';')) || (head != QLatin1String("select") && head != QLatin1String("with"))) {
        error = QStringLiteral("只能查询一条 SELECT 语句：") + sql;
    } else {
        query = QSqlQuery(ReadOnlyConnection());
        if (!query.exec(statement))
            error = query.lastError().text();
    }
    if (error.isEmpty())
        return true;
    // An executed statement's error is shown in operator wording; a refused text is shown as the
    // rejection message.
    MyApp::ShowError(query.lastError().isValid() ? StorageFault::OperatorText(query.lastError(), databasePath()) : error);
    Mylog::WriteQuietly(error, QStringLiteral("ExecSQLQueryError"));
    return false;
}

bool TdmPublic::ExecSQL(const QString &sql, bool showError, const QVariantList &params)
{
    QSqlQuery q(adoConn());
    if (run(q, sql, params))
        return true;
    const QString text = q.lastError().text();
    if (showError)
        MyApp::ShowError(StorageFault::OperatorText(q.lastError(), databasePath()));
    Mylog::WriteQuietly(text, QStringLiteral("ExcelSQLQueryError"));
    return false;
}

bool TdmPublic::OpenQuery(QSqlQuery &query, const QString &sql, bool openIt, const QVariantList &params)
{
    // The statement always runs, whatever openIt says.
    Q_UNUSED(openIt);
    query = QSqlQuery(adoConn());
    if (run(query, sql, params))
        return true;
    Mylog::WriteQuietly(query.lastError().text(), QStringLiteral("ExecSQLQueryError"));
    return false;
}

void TdmPublic::GetFieldValue(const QString &sql, const QString &fieldName, QString &value, const QVariantList &params)
{
    QSqlQuery q;
    // Only the first row's field is read.
    if (OpenQuery(q, sql, true, params) && q.next())
        value = q.value(fieldName).toString();
}

bool TdmPublic::OpenDataSet(QSqlQuery &query, const QString &sql, const QVariantList &params)
{
    query = QSqlQuery(adoConn());
    if (run(query, sql, params))
        return true;
    if (DurableFile::Cancelled())
        return false;  // ended by the operator's cancel: no failure to tell
    const QString text = query.lastError().text();
    MyApp::ShowError(text);
    Mylog::WriteQuietly(text, QStringLiteral("FillDatasetError"));
    return false;
}

QStringList TdmPublic::FieldTexts(const QString &sql, const QString &fieldName, const QString &emptyText,
                                  const QVariantList &params)
{
    QStringList texts;
    QSqlQuery q;
    if (!OpenQuery(q, sql, true, params))
        return texts;
    while (q.next()) {
        const QString text = q.value(fieldName).toString();
        texts << (text.isEmpty() ? emptyText : text);
    }
    return texts;
}

QString TdmPublic::JoinFieldValues(const QString &sql, const QString &fieldName, int breakRow,
                                   const QString &emptyText, const QVariantList &params)
{
    // For rows a, b, c and breakRow 2 the result is "'a','b'" then a line break then "'c'".
    QStringList quoted = FieldTexts(sql, fieldName, emptyText, params);
    for (QString &text : quoted)
        text = QLatin1Char('\'') + text + QLatin1Char('\'');
    return JoinValues(quoted, breakRow, QStringLiteral(","));
}

QString TdmPublic::ExportToExcel(const QStringList &labels, const QList<QStringList> &rows, const QString &title)
{
    // The sheet takes the title; the file name keeps only characters a file name may hold.
    QString name = title.trimmed();
    // "Lab 1/2" becomes "Lab 1_2", giving TMP/Lab 1_2<stamp>.xlsx.
    for (QChar &c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    const QString path = TempFolder() + name
                         + TimeStamp() + QStringLiteral(".xlsx");
    QString error;
    XlsxWriter workbook(path);
    workbook.addSheet(title.trimmed());
    // Every column holds text, so values such as sample numbers are not turned into numbers.
    workbook.setAllColumnsText();
    for (int c = 0; c < labels.size(); ++c)
        workbook.writeText(0, c, labels[c]);
    // Row r goes to sheet row r + 1 under the label row; cells beyond the number of labels are
    // dropped.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < labels.size(); ++c)
            workbook.writeText(r + 1, c, rows[r][c]);
    if (!workbook.close())
        error = workbook.errorText().isEmpty() ? QStringLiteral("cannot write ") + path : workbook.errorText();
    if (!error.isEmpty()) {
        Mylog::WriteQuietly(error, QStringLiteral("ExcelError"));
        Presenter::current().message({QStringLiteral("NORVEXreports"), QStringLiteral("启动Excel失败！"),
                                      MessageIcon::None, MessageButtons::Ok});
        // Returns an empty path, and the document is not opened.
        return {};
    }
    DocumentOpener::openDocument(path);
    return path;
}

}  // namespace reportslib
