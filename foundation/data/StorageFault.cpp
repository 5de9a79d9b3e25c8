/*
 * Turns a failure into a cause the operator can act on and then into a Chinese message naming the
 * folder, file, account or disk involved. A Qt SQL error goes through FromSqlError, which tries
 * its native code with FromSqlite and falls back to matching SQLite's text; a StationDatabase
 * finding goes through FromFinding; Message then builds the text. For codes that can stem from the
 * surroundings, FromSqlite looks at the folder, the file, its -wal and -shm and the free space. A
 * process-wide room probe, empty until SetRoomProbe fills it, replaces QStorageInfo in FreeBytes
 * and so in LowOnSpace, DiskOf and FromSqlite.
 */
#include "foundation/data/StorageFault.h"

#include "foundation/data/DatabaseMaintenance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QStorageInfo>
#include <QSysInfo>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Below this much room SQLite cannot grow its -wal and -shm, and an I/O error there is the full disk's.
constexpr qint64 LowSpaceBytes = 4 << 20;

// The function-local static is shared by every caller; while it is empty, FreeBytes asks
// QStorageInfo.
std::function<StorageFault::DiskRoom(const QString &)> &roomProbe()
{
    static std::function<StorageFault::DiskRoom(const QString &)> probe;
    return probe;
}

QString folderOf(const QString &file)
{
    return QDir::toNativeSeparators(QFileInfo(file).absolutePath());
}

QString nativePath(const QString &file)
{
    return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

QString accountName()
{
    const passwd *pw = ::getpwuid(::geteuid());
    // With no passwd entry for the effective user, the message shows the numeric uid instead.
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
}

// What the operator does about a file that is missing or cannot serve: put the newest backup in its place.
QString restoreAdvice(const QString &file, bool moveAsideFirst)
{
    // Without a backup that Inspect accepts, the advice is to call the administrator; otherwise it
    // names the backup, the folder and the file name to copy it to.
    const QString backup = StorageFault::NewestBackup();
    const QString folder = QDir::toNativeSeparators(DatabaseMaintenance::BackupFolder());
    if (backup.isEmpty())
        return QStringLiteral("备份文件夹 %1 中没有数据库备份，请与系统管理员联系。").arg(folder);
    return (moveAsideFirst ? QStringLiteral("请先把它移到别处保存，再把") : QStringLiteral("请把")) +
           QStringLiteral("备份文件夹中最新的备份 %1 复制到 %2 并改名为 %3，然后重新启动程序。")
               .arg(QDir::toNativeSeparators(backup), folderOf(file), QFileInfo(file).fileName());
}

}  // namespace

namespace StorageFault {

Cause FromSqlite(int code, const QString &file)
{
    // Only the low byte is compared, so extended codes fall to their primary one:
    // SQLITE_IOERR_FSYNC is 1034, and 1034 & 0xff is 10, SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return Cause::None;
    case SQLITE_FULL:
        return Cause::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Cause::Locked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Cause::Damaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
    // These codes can come from the surroundings as much as from the file, so they fall through to
    // the checks below.
    case SQLITE_IOERR:
        break;
    default:
        return Cause::Unknown;
    }
    // The checks run in this order and the first that holds wins; the code itself decides only
    // when none holds. So an SQLITE_IOERR with under 4 MiB (4 << 20 bytes) free reports a full
    // disk, not a disk error.
    if (!StationDatabase::Writable(QFileInfo(file).absolutePath()))
        return Cause::FolderNotWritable;
    if (!QFileInfo::exists(file))
        return Cause::Missing;
    if (!StationDatabase::ReadOnlyPart(file).isEmpty())
        return Cause::DatabaseNotWritable;
    if (LowOnSpace(file))
        return Cause::DiskFull;
    switch (code & 0xff) {
    case SQLITE_READONLY:
        return Cause::DatabaseNotWritable;
    case SQLITE_IOERR:
        return Cause::IoError;
    default:
        return Cause::Unknown;
    }
}

Cause FromText(const QString &text, const QString &file)
{
    // SQLite's texts for these codes are its fixed English ones; the locked table's comes before the locked file's.
    for (const int code : {SQLITE_FULL, SQLITE_LOCKED, SQLITE_BUSY, SQLITE_NOTADB, SQLITE_CORRUPT, SQLITE_READONLY,
                           SQLITE_PERM, SQLITE_CANTOPEN, SQLITE_IOERR}) {
        // The first code whose text appears, ignoring case, goes to FromSqlite with the file, so
        // the checks of the surroundings apply to text as well.
        if (text.contains(QLatin1String(sqlite3_errstr(code)), Qt::CaseInsensitive))
            return FromSqlite(code, file);
    }
    return Cause::Unknown;
}

Cause FromSqlError(const QSqlError &error, const QString &file)
{
    bool ok = false;
    // The native code arrives as a string; a non-number, or a code that FromSqlite cannot place,
    // leaves the decision to the text.
    const int code = error.nativeErrorCode().toInt(&ok);
    const Cause cause = ok ? FromSqlite(code, file) : Cause::Unknown;
    return cause == Cause::Unknown ? FromText(error.text(), file) : cause;
}

Cause FromFinding(StationDatabase::Kind kind)
{
    switch (kind) {
    case StationDatabase::Kind::Ours:
        return Cause::None;
    case StationDatabase::Kind::Missing:
        return Cause::Missing;
    case StationDatabase::Kind::Directory:
        return Cause::Directory;
    case StationDatabase::Kind::Empty:
        return Cause::EmptyFile;
    case StationDatabase::Kind::NotSqlite:
        return Cause::Damaged;
    case StationDatabase::Kind::Foreign:
        return Cause::NotStationDatabase;
    case StationDatabase::Kind::Busy:
        return Cause::Locked;
    case StationDatabase::Kind::Unreadable:
        // The DatabaseNotWritable message also covers a file that may not be read.
        return Cause::DatabaseNotWritable;
    }
    // Reached only for a value outside the enum's listed kinds.
    return Cause::Unknown;
}

QString Message(Cause cause, const QString &file)
{
    const QString path = nativePath(file);
    const QString folder = folderOf(file);
    // Causes that leave the file untouched and need a replacement append restoreAdvice; only
    // Missing skips the advice to move the file aside first.
    switch (cause) {
    case Cause::None:
        return {};
    case Cause::DiskFull:
        return QStringLiteral("磁盘空间不足：程序文件夹 %1 所在的磁盘 %2 已满。\n"
                              "请在这个磁盘上删除或移走不需要的文件，腾出空间后重新启动程序。")
            .arg(folder, DiskOf(file));
    case Cause::FolderNotWritable:
        return QStringLiteral("程序文件夹 %1 不允许写入，程序无法保存数据和日志。\n"
                              "请让系统管理员为当前用户（%2）开放这个文件夹的写入权限，然后重新启动程序。")
            .arg(folder, accountName());
    case Cause::DatabaseNotWritable:
        return QStringLiteral("数据库文件 %1 是只读的（或不允许读取），程序不能在其中保存检测数据。\n"
                              "请让系统管理员为当前用户（%2）开放这个文件的读写权限，然后重新启动程序。")
            .arg(path, accountName());
    case Cause::Locked:
        return QStringLiteral("数据库 %1 正被其他程序占用，程序等待后仍无法使用它。\n"
                              "请关闭正在使用这个数据库的程序（例如另一个会话中的本程序、数据库查看工具或报表工具），"
                              "然后重新启动程序。")
            .arg(path);
    case Cause::NotStationDatabase:
        return QStringLiteral("%1 不是本系统的数据库（可能是导出的检测结果文件或其他程序的数据库），"
                              "程序没有改动它。\n")
                   .arg(path) +
               restoreAdvice(file, true);
    case Cause::Damaged:
        return QStringLiteral("数据库文件 %1 已损坏或不是数据库文件，程序无法读取，也没有改动它。\n").arg(path) +
               restoreAdvice(file, true);
    case Cause::IoError:
        return QStringLiteral("读写数据库文件 %1 时磁盘出错（%2）。\n"
                              "请检查程序文件夹所在的磁盘 %3：外接磁盘或网络文件系统是否仍然连接、是否正常，"
                              "然后重新启动程序。")
            .arg(path, QLatin1String(sqlite3_errstr(SQLITE_IOERR)), DiskOf(file));
    case Cause::EmptyFile:
        return QStringLiteral("数据库文件 %1 是空文件（0 字节），可能是复制文件时出了错，程序没有改动它。\n")
                   .arg(path) +
               restoreAdvice(file, true);
    case Cause::Directory:
        return QStringLiteral("%1 是一个文件夹，不是数据库文件，程序没有改动它。\n").arg(path) +
               restoreAdvice(file, true);
    case Cause::Missing:
        return QStringLiteral("找不到数据库文件 %1。\n").arg(path) + restoreAdvice(file, false);
    case Cause::Unknown:
        break;
    }
    // Unknown, and any value the switch does not list, get the generic text that points to the
    // log.
    return QStringLiteral("使用数据库 %1 时出错，详细信息请查看日志。").arg(path);
}

QString FolderInUseMessage(const QString &folder, qint64 pid, const QString &host)
{
    // An empty host, or the host this program runs on, is described as another process on this
    // machine.
    const QString holder = host.isEmpty() || host == QSysInfo::machineHostName()
                               ? QStringLiteral("本机上另一个正在运行的程序（进程号 %1）").arg(pid)
                               : QStringLiteral("计算机 %1 上正在运行的程序（进程号 %2）").arg(host).arg(pid);
    return QStringLiteral("程序文件夹 %1 正被%2使用。\n"
                          "一个程序文件夹同时只能运行一个程序：请使用正在运行的那一个，或者先关闭它再启动。")
        .arg(QDir::toNativeSeparators(QDir(folder).absolutePath()), holder);
}

QString OperatorText(const QSqlError &error, const QString &file)
{
    const Cause cause = FromSqlError(error, file);
    // None gives the generic text here too, so the caller always receives something to show.
    if (cause == Cause::None || cause == Cause::Unknown)
        return QStringLiteral("数据库操作失败，详细信息请查看日志！");
    return Message(cause, file);
}

QString NewestBackup()
{
    // QDir::Time puts the most recently modified file first, so the loop returns the newest .bak
    // that Inspect takes for a station database and skips damaged or foreign ones; empty when none
    // qualifies.
    const QFileInfoList backups = QDir(DatabaseMaintenance::BackupFolder())
                                      .entryInfoList({QStringLiteral("*.bak")}, QDir::Files, QDir::Time);
    for (const QFileInfo &backup : backups) {
        if (StationDatabase::Inspect(backup.absoluteFilePath()).kind == StationDatabase::Kind::Ours)
            return backup.absoluteFilePath();
    }
    return {};
}

std::optional<qint64> FreeBytes(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    DiskRoom room;
    // A set probe is asked instead of the disk, so the disk-space paths can be steered without a
    // full disk.
    if (roomProbe()) {
        room = roomProbe()(folder);
    } else {
        const QStorageInfo disk(folder);
        if (disk.isValid())
            room = {disk.bytesTotal(), disk.bytesAvailable()};
    }
    // A total of zero or less, or a negative amount available, means the room is unknown: nullopt.
    if (room.total <= 0 || room.available < 0)
        return std::nullopt;
    return room.available;
}

void SetRoomProbe(std::function<DiskRoom(const QString &path)> probe)
{
    roomProbe() = std::move(probe);
}

bool LowOnSpace(const QString &path)
{
    const std::optional<qint64> free = FreeBytes(path);
    // Unknown room never counts as low, so FromSqlite then goes on to decide by the code.
    return free && *free < LowSpaceBytes;
}

QString DiskOf(const QString &path)
{
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    // When the volume cannot be read, the folder itself stands for the disk.
    if (!disk.isValid())
        return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    QString text = QStringLiteral("“%1”（%2").arg(disk.rootPath(), QString::fromLocal8Bit(disk.device()));
    // The free space is added only when known, in the C locale's data-size format.
    if (const std::optional<qint64> free = FreeBytes(path))
        text += QStringLiteral("，剩余 %1").arg(QLocale::c().formattedDataSize(*free));
    return text + QStringLiteral("）");
}

}  // namespace StorageFault
