/*
 * Reads files and SQLite databases for test comparisons without going through the program's own
 * code. Snapshot captures a path's stat fields plus its content or its listing. Rows, AllRows and
 * AllRowsDigest each open a new read-only connection, run their statements through eachRow and
 * close it, so nothing stays open between calls. Failures come back as text inside the result,
 * where a comparison will show them. Exec is the only function here that writes, through a
 * read-write connection of its own.
 */
#include "tests/support/StorageProbe.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Reads a database the way another program would, without writing a byte of it.
sqlite3 *openForReading(const QString &file)
{
    sqlite3 *db = nullptr;
    // A file URI with mode=ro, together with SQLITE_OPEN_READONLY, keeps SQLite from opening the
    // file for writing; toEncoded percent-escapes spaces and other special characters in the path.
    const QByteArray uri = QUrl::fromLocalFile(file).toEncoded() + "?mode=ro";
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails; closing it frees that handle.
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to 10 s on another connection's lock instead of failing with SQLITE_BUSY at once.
    sqlite3_busy_timeout(db, 10000);
    return db;
}

void eachRow(sqlite3 *db, const QString &sql, const std::function<void(sqlite3_stmt *)> &row, QStringList *errors)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    // rc is reset after each row so the loop goes on; it ends with SQLITE_DONE, or with the
    // prepare or step error that is then reported.
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        row(stmt);
        rc = SQLITE_OK;
    }
    // Callers may pass their output list here, so a failure shows up as an extra row after the
    // rows already read.
    if (rc != SQLITE_DONE && errors)
        *errors << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
}

QString rowText(sqlite3_stmt *stmt)
{
    QStringList fields;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const unsigned char *text = sqlite3_column_text(stmt, i);
        // SQL NULL shows as <null>, which keeps it apart from an empty string.
        fields << (text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QStringLiteral("<null>"));
    }
    return fields.join(QLatin1Char('|'));
}

}  // namespace

namespace StorageProbe {

FileState Snapshot(const QString &path)
{
    FileState state;
    struct stat st {};
    // A path stat cannot read keeps the defaults: exists false, mode -1.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return state;
    state.exists = true;
    state.directory = S_ISDIR(st.st_mode);
    // Permission, setuid, setgid and sticky bits only, without the file-type bits.
    state.mode = int(st.st_mode & 07777);
    state.inode = st.st_ino;
    if (state.directory) {
        // Hidden entries included and sorted by name, so two snapshots are equal only when the
        // same names are present.
        state.entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Name);
    } else {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            state.bytes = f.readAll();
    }
    return state;
}

QStringList Rows(const QString &file, const QString &sql)
{
    QStringList rows;
    sqlite3 *db = openForReading(file);
    if (!db)
        return {QStringLiteral("error: cannot open ") + file};
    eachRow(db, sql, [&rows](sqlite3_stmt *stmt) { rows << rowText(stmt); }, &rows);
    sqlite3_close(db);
    return rows;
}

QStringList AllRows(const QString &file)
{
    QStringList rows;
    sqlite3 *db = openForReading(file);
    if (!db)
        return {QStringLiteral("error: cannot open ") + file};
    QStringList tables;
    // Tables whose names start with sqlite are left out and the rest are sorted by name, so the
    // same data gives the same list.
    eachRow(db, QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%' "
                               "order by name"),
            [&tables](sqlite3_stmt *stmt) { tables << rowText(stmt); }, &rows);
    for (const QString &table : std::as_const(tables)) {
        QString quoted = table;
        // Quotes inside the name are doubled, so a table named a"b is queried as "a""b".
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        eachRow(db, QStringLiteral("select * from \"%1\"").arg(quoted),
                [&rows, &table](sqlite3_stmt *stmt) { rows << table + QLatin1Char('|') + rowText(stmt); }, &rows);
    }
    sqlite3_close(db);
    return rows;
}

QByteArray AllRowsDigest(const QString &file)
{
    // The same rows as AllRows, hashed from SQLite's own bytes: a large database is read in a moment.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    sqlite3 *db = openForReading(file);
    if (!db)
        return QByteArray("error: cannot open ") + file.toUtf8();
    QStringList tables;
    QStringList errors;
    eachRow(db, QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%' "
                               "order by name"),
            [&tables](sqlite3_stmt *stmt) { tables << rowText(stmt); }, &errors);
    for (const QString &table : std::as_const(tables)) {
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        // The table name goes in before its rows, so rows moving between tables change the digest.
        hash.addData(table.toUtf8());
        eachRow(db, QStringLiteral("select * from \"%1\"").arg(quoted),
                [&hash](sqlite3_stmt *stmt) {
                    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                        // The type code is read before sqlite3_column_blob, which may convert the
                        // value; it keeps integer 5 and text '5' from hashing alike.
                        const char type = char('0' + sqlite3_column_type(stmt, i));
                        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, i));
                        hash.addData(QByteArrayView(&type, 1));
                        hash.addData(QByteArrayView(bytes, sqlite3_column_bytes(stmt, i)));
                    }
                    hash.addData(QByteArrayView("\n"));
                },
                &errors);
    }
    sqlite3_close(db);
    // Any failure in any statement replaces the digest with all error texts joined by spaces.
    return errors.isEmpty() ? hash.result().toHex() : errors.join(QLatin1Char(' ')).toUtf8();
}

QString Exec(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    // sqlite3_open creates the file when it does not exist.
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return error;
    }
    sqlite3_busy_timeout(db, 10000);
    char *err = nullptr;
    QString error;
    // sqlite3_exec runs the statements in order and stops at the first failure; err is allocated
    // by SQLite and freed below.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK)
        error = QString::fromUtf8(err ? err : "failed");
    sqlite3_free(err);
    sqlite3_close(db);
    return error;
}

QStringList FilesOf(const QString &folder)
{
    // Hidden and system files are included, directories are not.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace StorageProbe
