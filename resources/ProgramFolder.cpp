#include "resources/ProgramFolder.h"

#include "foundation/PrivateFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <stdexcept>

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

QByteArray resource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing resource " + text(path));
    return f.readAll();
}

}  // namespace

namespace ProgramFolder {

void CreateDatabase(const QString &file)
{
    if (QFile::exists(file))
        throw std::runtime_error("database already exists: " + text(file));
    const QString partial = file + QStringLiteral(".new");
    QFile::remove(partial);
    // Owner-only before the first byte: SQLite would make the file readable by all, and its -wal and -shm files
    // take the mode of the database.
    if (!PrivateFile::CreateEmpty(partial))
        throw std::runtime_error("cannot create " + text(partial));
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(partial).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + text(partial));
    }
    QStringList parts = QDir(QStringLiteral(":/schema")).entryList(QDir::Files, QDir::Name);
    QString failure;
    char *err = nullptr;
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; BEGIN;", nullptr, nullptr, &err) != SQLITE_OK)
        failure = QString::fromUtf8(err);
    for (const QString &part : parts) {
        if (!failure.isEmpty())
            break;
        const QByteArray sql = resource(QStringLiteral(":/schema/") + part);
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK)
            failure = part + QStringLiteral(": ") + QString::fromUtf8(err);
    }
    if (failure.isEmpty() && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, &err) != SQLITE_OK)
        failure = QString::fromUtf8(err);
    sqlite3_free(err);
    sqlite3_close(db);
    if (!failure.isEmpty()) {
        QFile::remove(partial);
        throw std::runtime_error("cannot create the database: " + text(failure));
    }
    if (!QFile::rename(partial, file))
        throw std::runtime_error("cannot move the new database into place: " + text(file));
}

void Layout(const QString &folder)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw std::runtime_error("cannot create the program folder " + text(folder));
    for (const char *sub : {"datatrans", "TMP", "backup"})
        dir.mkpath(QLatin1String(sub));
    const QString base = QStringLiteral(":/programfolder/");
    QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(base.size());
        const QString target = dir.filePath(relative);
        if (QFile::exists(target))
            continue;
        dir.mkpath(QFileInfo(relative).path());
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(resource(source)) < 0)
            throw std::runtime_error("cannot write " + text(target));
        // Settings files carry the station credentials: owner only.
        if (relative.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
            out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString database = dir.filePath(QStringLiteral("NORVEXdb.mdb"));
    if (!QFile::exists(database))
        CreateDatabase(database);
}

}  // namespace ProgramFolder
