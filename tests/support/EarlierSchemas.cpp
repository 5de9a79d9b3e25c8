/*
 * Reads the schema files of earlier builds from a fixed folder and lays a fresh SQLite database
 * out from one of them. MakeDatabase refuses an existing file and throws std::runtime_error on any
 * SQLite failure.
 */
#include "tests/support/EarlierSchemas.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace EarlierSchemas {

QStringList Names()
{
    return QDir(QStringLiteral(QUILLFIELD_EARLIER_SCHEMAS)).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
}

QList<SchemaUpgrade::Part> Schema(const QString &name)
{
    QFile f(QStringLiteral(QUILLFIELD_EARLIER_SCHEMAS "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing earlier schema " + name.toStdString());
    return {{name, f.readAll()}};
}

void MakeDatabase(const QString &file, const QString &name, const QByteArray &stationSql)
{
    if (QFile::exists(file))
        throw std::runtime_error("database already exists: " + file.toStdString());
    // The schema is applied in one transaction after switching to WAL. `stationSql` runs after
    // COMMIT, outside that transaction.
    const QByteArray sql = "PRAGMA journal_mode=WAL; BEGIN;" + Schema(name).first().sql + "; COMMIT;" + stationSql;
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // The message is read before sqlite3_close frees the handle. sqlite3_open gives back a handle
    // even when it fails, so the message is available then too.
    const std::string error = sqlite3_errmsg(db);
    sqlite3_close(db);
    if (!ok)
        throw std::runtime_error("cannot lay out " + name.toStdString() + ": " + error);
}

}  // namespace EarlierSchemas
