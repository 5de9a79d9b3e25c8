#include "resources/ProgramFolder.h"

#include "foundation/settings/PrivateFile.h"
#include "foundation/settings/ProgramFolderLock.h"
#include "foundation/data/SchemaUpgrade.h"
#include "foundation/data/StationDatabase.h"
#include "platform/DurableFile.h"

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

void CreateDatabase(const QString &file, StarterData starter)
{
    if (QFile::exists(file))
        throw std::runtime_error("database already exists: " + text(file));
    const QByteArray starterRows =
        starter == StarterData::Include ? resource(QStringLiteral(":/starter.sql")) : QByteArray();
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
    const QList<SchemaUpgrade::Part> parts = SchemaUpgrade::EmbeddedSchema();
    QString failure;
    char *err = nullptr;
    if (parts.isEmpty())
        failure = QStringLiteral("missing resource :/schema");
    else if (!StationDatabase::Durable(db, &failure))
        failure = QStringLiteral("synchronous: ") + failure;
    else if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; BEGIN;", nullptr, nullptr, &err) != SQLITE_OK)
        failure = QString::fromUtf8(err);
    else
        StationDatabase::Mark(db, &failure);  // the mark tells the program that this file is a station's database
    for (const SchemaUpgrade::Part &part : parts) {
        if (!failure.isEmpty())
            break;
        if (sqlite3_exec(db, part.sql.constData(), nullptr, nullptr, &err) != SQLITE_OK)
            failure = part.name + QStringLiteral(": ") + QString::fromUtf8(err);
    }
    // The starter rows belong to a new database alone: the upgrade of an existing one never runs this file.
    if (failure.isEmpty() && !starterRows.isEmpty() &&
        sqlite3_exec(db, starterRows.constData(), nullptr, nullptr, &err) != SQLITE_OK)
        failure = QStringLiteral("starter.sql: ") + QString::fromUtf8(err);
    // The stamp tells the start-up that this file has the schema of this build.
    const QByteArray stamp = "PRAGMA user_version = " + QByteArray::number(SchemaUpgrade::Stamp(parts)) + "; COMMIT;";
    if (failure.isEmpty() && sqlite3_exec(db, stamp.constData(), nullptr, nullptr, &err) != SQLITE_OK)
        failure = QString::fromUtf8(err);
    sqlite3_free(err);
    sqlite3_close(db);
    if (!failure.isEmpty()) {
        QFile::remove(partial);
        throw std::runtime_error("cannot create the database: " + text(failure));
    }
    // The commit and the close synced the data; the new name goes to the disk with its folder.
    QString moved;
    if (!DurableFile::Rename(partial, file, false, &moved))
        throw std::runtime_error("cannot move the new database into place: " + text(moved));
}

QStringList UpgradeDatabase(const QString &file)
{
    const StationDatabase::Finding finding = StationDatabase::Inspect(file);
    if (finding.kind != StationDatabase::Kind::Ours)
        throw std::runtime_error("not a station database, left as it is: " + text(file) + ": " +
                                 text(finding.detail));
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string reason = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + text(file) + ": " + reason);
    }
    sqlite3_busy_timeout(db, 10000);
    QString error;
    QStringList conflicts;
    const bool ok = StationDatabase::Durable(db, &error) &&
                    SchemaUpgrade::Upgrade(db, SchemaUpgrade::EmbeddedSchema(), &error, &conflicts) &&
                    StationDatabase::Mark(db, &error);
    sqlite3_close(db);
    if (!ok)
        throw std::runtime_error("cannot upgrade the database " + text(file) + ": " + text(error));
    return conflicts;
}

QStringList Layout(const QString &folder, StarterData starter)
{
    QDir dir(folder);
    // A new folder, and every name put into it, is on the disk before the layout ends: a power cut right after it
    // leaves whole files, never empty ones that a second layout would keep.
    QString failure;
    if (!DurableFile::MakeFolder(folder, &failure))
        throw std::runtime_error("cannot create the program folder " + text(folder) + ": " + text(failure));
    // A folder a running program works in is left to it.
    ProgramFolderLock lock(folder);
    if (lock.TryLock() == ProgramFolderLock::Outcome::InUse)
        return {QStringLiteral("the folder is in use by process %1, left as it is").arg(lock.holderPid())};
    for (const char *sub : {"datatrans", "TMP", "backup", "Solutions"})
        DurableFile::MakeFolder(dir.filePath(QLatin1String(sub)));
    const QString base = QStringLiteral(":/programfolder/");
    QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(base.size());
        const QString target = dir.filePath(relative);
        if (QFile::exists(target))
            continue;
        DurableFile::MakeFolder(QFileInfo(target).absolutePath());
        // Settings files carry the station credentials: owner only.
        const auto mode = relative.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive)
                              ? std::optional(PrivateFile::OwnerOnly)
                              : std::nullopt;
        if (!DurableFile::Write(target, resource(source), mode, &failure))
            throw std::runtime_error("cannot write " + text(target) + ": " + text(failure));
    }
    const QString database = dir.filePath(QStringLiteral("NORVEXdb.mdb"));
    if (!QFile::exists(database)) {
        CreateDatabase(database, starter);
        return {};
    }
    // What the program refuses at its start (and tells the operator about) is left exactly as it is here too.
    const StationDatabase::Finding finding = StationDatabase::Inspect(database);
    if (finding.kind != StationDatabase::Kind::Ours)
        return {QStringLiteral("NORVEXdb.mdb is not a station database (%1)").arg(finding.detail)};
    if (!StationDatabase::Writable(folder) || !StationDatabase::ReadOnlyPart(database).isEmpty())
        return {QStringLiteral("NORVEXdb.mdb or its folder is read-only")};
    return UpgradeDatabase(database);
}

}  // namespace ProgramFolder
