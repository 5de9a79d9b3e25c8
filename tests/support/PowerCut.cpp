/*
 * Models what a folder would hold on disk after a power cut at any moment of a save. It keeps the
 * names each folder had at its last sync and the content each file had at its last sync, keyed by
 * file identity, and changes them only when a file or folder is synced. Syncs arrive through
 * fileSyncing and folderSyncing, reached from DurableFile's observer or from a "powercut" SQLite
 * VFS that wraps the default VFS, becomes the default and reports each sync. While recording, the
 * model is captured as an Image just before each sync. CheckCuts writes each image, and the final
 * state, to a temporary folder for a caller's check to judge.
 */
#include "tests/support/PowerCut.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The SQLite callbacks read this pointer without the mutex; while it is null, the VFS only
// forwards.
std::atomic<PowerCut *> activeCut{nullptr};
// Found on the first construction and kept for every later instance.
sqlite3_vfs *baseVfs = nullptr;

// A file opened through the watching VFS: the default VFS's own file follows it in the same allocation.
struct CutFile {
    // base comes first, so a sqlite3_file pointer handed to SQLite can be cast back to CutFile.
    sqlite3_file base;
    // Points just past the CutFile in the same block; szOsFile reserves that room.
    sqlite3_file *real;
    const char *path;      // SQLite keeps the name valid until the file is closed; null for temporary files
    bool syncFolderOnce;   // a new journal or -wal: the default VFS syncs its folder at its first sync
};

sqlite3_file *realOf(sqlite3_file *f)
{
    return reinterpret_cast<CutFile *>(f)->real;
}

// Every method except sync passes its call straight to the wrapped file.
int cutClose(sqlite3_file *f)
{
    return realOf(f)->pMethods->xClose(realOf(f));
}
int cutRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int cutWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int cutTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int cutSync(sqlite3_file *f, int flags)
{
    auto *file = reinterpret_cast<CutFile *>(f);
    PowerCut *cut = activeCut.load();
    // The sync point is taken before the real sync, so it shows the disk without this sync; the
    // content is then read back by reopening the path.
    if (cut && file->path)
        cut->sqliteFileSyncing(QFile::decodeName(file->path));
    const int rc = file->real->pMethods->xSync(file->real, flags);
    // The flag is cleared only after a successful sync, so a failed first sync still reports the
    // folder on the next one.
    if (rc == SQLITE_OK && file->syncFolderOnce) {
        file->syncFolderOnce = false;
        if (cut && file->path)
            cut->sqliteFolderSyncing(QFileInfo(QFile::decodeName(file->path)).absolutePath());
    }
    return rc;
}
int cutFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int cutLock(sqlite3_file *f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int cutUnlock(sqlite3_file *f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int cutCheckReservedLock(sqlite3_file *f, int *out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int cutFileControl(sqlite3_file *f, int op, void *arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int cutSectorSize(sqlite3_file *f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int cutDeviceCharacteristics(sqlite3_file *f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int cutShmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int cutShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void cutShmBarrier(sqlite3_file *f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int cutShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

// Version 2: the -shm methods, no memory mapping (which the program does not switch on).
const sqlite3_io_methods cutMethods = {
    2,           cutClose,    cutRead,           cutWrite,       cutTruncate,     cutSync,
    cutFileSize, cutLock,     cutUnlock,         cutCheckReservedLock, cutFileControl, cutSectorSize,
    cutDeviceCharacteristics, cutShmMap, cutShmLock, cutShmBarrier, cutShmUnmap, nullptr,
    nullptr};

int cutOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *file = reinterpret_cast<CutFile *>(f);
    // The default VFS's file lives in the space that szOsFile adds after CutFile.
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    // Cleared so that a failed open that never sets methods leaves this file without methods.
    file->real->pMethods = nullptr;
    file->path = name;
    constexpr int journals = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL;
    // Only journals and WAL files being created get the one folder sync.
    file->syncFolderOnce = (flags & SQLITE_OPEN_CREATE) && (flags & journals);
    const int rc = baseVfs->xOpen(baseVfs, name, file->real, flags, outFlags);
    // SQLite closes a file whose methods are set, also after a failed open.
    f->pMethods = file->real->pMethods ? &cutMethods : nullptr;
    return rc;
}

int cutDelete(sqlite3_vfs *, const char *name, int syncFolder)
{
    // A deletion counts as a folder sync only when it succeeded and SQLite asked for the folder to
    // be synced.
    const int rc = baseVfs->xDelete(baseVfs, name, syncFolder);
    PowerCut *cut = activeCut.load();
    if (rc == SQLITE_OK && syncFolder && cut)
        cut->sqliteFolderSyncing(QFileInfo(QFile::decodeName(name)).absolutePath());
    return rc;
}

int cutAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return baseVfs->xAccess(baseVfs, name, flags, out);
}
int cutFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return baseVfs->xFullPathname(baseVfs, name, size, out);
}
void *cutDlOpen(sqlite3_vfs *, const char *name)
{
    return baseVfs->xDlOpen(baseVfs, name);
}
void cutDlError(sqlite3_vfs *, int size, char *out)
{
    baseVfs->xDlError(baseVfs, size, out);
}
void (*cutDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return baseVfs->xDlSym(baseVfs, handle, symbol);
}
void cutDlClose(sqlite3_vfs *, void *handle)
{
    baseVfs->xDlClose(baseVfs, handle);
}
int cutRandomness(sqlite3_vfs *, int size, char *out)
{
    return baseVfs->xRandomness(baseVfs, size, out);
}
int cutSleep(sqlite3_vfs *, int microseconds)
{
    return baseVfs->xSleep(baseVfs, microseconds);
}
int cutCurrentTime(sqlite3_vfs *, double *out)
{
    return baseVfs->xCurrentTime(baseVfs, out);
}
int cutGetLastError(sqlite3_vfs *, int size, char *out)
{
    return baseVfs->xGetLastError(baseVfs, size, out);
}
int cutCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return baseVfs->xCurrentTimeInt64(baseVfs, out);
}

// szOsFile and mxPathname are filled in from the default VFS at the first construction.
sqlite3_vfs cutVfs = {
    2,       0,          0,           nullptr,   "powercut",     nullptr,    cutOpen,        cutDelete,
    cutAccess, cutFullPathname, cutDlOpen, cutDlError, cutDlSym, cutDlClose, cutRandomness, cutSleep,
    cutCurrentTime, cutGetLastError, cutCurrentTimeInt64, nullptr, nullptr, nullptr};

// A file's identity: its inode and, where the file system keeps it, its birth time, so that a new file that gets
// the inode of a removed one is not taken for it.
struct FileId {
    bool ok = false;
    bool regular = false;
    bool folder = false;
    quint64 device = 0;
    // The inode number, plus "@seconds.nanoseconds" of the birth time when statx reports one.
    QByteArray key;
};
FileId identify(int dirfd, const char *path, int flags)
{
    struct statx sx {};
    FileId id;
    // Symlinks are not followed, so a link is neither regular nor a folder and stays out of the
    // model; on failure ok stays false.
    if (::statx(dirfd, path, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &sx) != 0)
        return id;
    id.ok = true;
    id.regular = S_ISREG(sx.stx_mode);
    id.folder = S_ISDIR(sx.stx_mode);
    // The device packs major and minor, letting takeContent ignore files on other file systems.
    id.device = (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    id.key = QByteArray::number(quint64(sx.stx_ino));
    if (sx.stx_mask & STATX_BTIME)
        id.key += '@' + QByteArray::number(qint64(sx.stx_btime.tv_sec)) + '.' +
                  QByteArray::number(sx.stx_btime.tv_nsec);
    return id;
}

// The whole content of an open file, from its start, whatever its position.
QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        // pread leaves the descriptor's position untouched; reading stops at end of file or on an
        // error, keeping what was read.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        at += n;
    }
    return bytes;
}

}  // namespace

PowerCut::PowerCut(const QString &folder)
    : root_(QFileInfo(folder).canonicalFilePath())
{
    // Files on any other device are ignored.
    device_ = identify(AT_FDCWD, QFile::encodeName(root_).constData(), 0).device;
    // What is on the disk now counts as synced.
    takeFolder(root_);
    QDirIterator it(root_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Symlinks to folders are not descended into.
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
            takeFolder(path);
        } else if (it.fileInfo().isFile()) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                takeContent(fd);
                ::close(fd);
            }
        }
    }
    if (!baseVfs) {
        // The VFS is set up only once per process; each file is made large enough for CutFile
        // followed by the default VFS's own file.
        baseVfs = sqlite3_vfs_find(nullptr);
        cutVfs.szOsFile = int(sizeof(CutFile)) + baseVfs->szOsFile;
        cutVfs.mxPathname = baseVfs->mxPathname;
    }
    // The pointer is set before registration. Registering as the default means connections opened
    // from now on go through the watching VFS.
    activeCut = this;
    sqlite3_vfs_register(&cutVfs, 1);
    DurableFile::SetObserver(this);
}

PowerCut::~PowerCut()
{
    activeCut = nullptr;
    DurableFile::SetObserver(nullptr);
    // Connections still open on the watching VFS go on through it, unwatched.
    sqlite3_vfs_register(baseVfs, 1);
    sqlite3_vfs_unregister(&cutVfs);
}

QString PowerCut::relative(const QString &absolute) const
{
    // A missing path canonicalizes to empty and so falls outside the root, returning a null
    // string. The root itself gives "", which is not null and is the root's key in names_.
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    if (canonical == root_)
        return QStringLiteral("");
    if (!canonical.startsWith(root_ + QLatin1Char('/')))
        return {};
    return canonical.mid(root_.size() + 1);
}

void PowerCut::syncPoint()
{
    // Without recording, a sync only updates the model.
    if (!recording_)
        return;
    Image before;
    // Callers hold the mutex.
    walk(QStringLiteral(""), before);
    points_ << before;
}

void PowerCut::takeContent(int fd)
{
    // Identity is taken from the descriptor itself (AT_EMPTY_PATH), so a path renamed since does
    // not matter.
    const FileId id = identify(fd, "", AT_EMPTY_PATH);
    if (!id.ok || !id.regular || id.device != device_)
        return;
    // A file opened for writing only is read through a descriptor of its own.
    const QByteArray byNumber = "/proc/self/fd/" + QByteArray::number(fd);
    const int readable = ::open(byNumber.constData(), O_RDONLY | O_CLOEXEC);
    // Content is keyed by identity, not name, so a rename synced later carries the file's synced
    // content with it.
    content_[id.key] = readAll(readable >= 0 ? readable : fd);
    if (readable >= 0)
        ::close(readable);
}

void PowerCut::takeFolder(const QString &absolute)
{
    const QString rel = relative(absolute);
    if (rel.isNull())
        return;
    QHash<QString, Entry> entries;
    const QDir dir(absolute);
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const FileId id = identify(AT_FDCWD, QFile::encodeName(dir.filePath(name)).constData(), 0);
        if (id.ok && (id.regular || id.folder))
            entries.insert(name, {id.key, id.folder});
    }
    // The folder's list is replaced whole: names removed since its last sync disappear, and new
    // names appear with their identities.
    names_[rel] = entries;
}

void PowerCut::walk(const QString &relativeFolder, Image &into) const
{
    const auto folder = names_.constFind(relativeFolder);
    // A folder that was never synced contributes nothing below it.
    if (folder == names_.cend())
        return;
    for (auto e = folder->cbegin(); e != folder->cend(); ++e) {
        const QString path = relativeFolder.isEmpty() ? e.key() : relativeFolder + QLatin1Char('/') + e.key();
        if (e->folder) {
            into.folders.insert(path);
            walk(path, into);
        } else {
            // A name synced before its content: the file is there, empty.
            into.files.insert(path, content_.value(e->id));
        }
    }
}

PowerCut::Image PowerCut::image() const
{
    QMutexLocker lock(&mutex_);
    Image now;
    walk(QStringLiteral(""), now);
    return now;
}

void PowerCut::recordSyncPoints()
{
    QMutexLocker lock(&mutex_);
    // Starting to record drops the points of any earlier save.
    recording_ = true;
    points_.clear();
}

QList<PowerCut::Image> PowerCut::syncPoints() const
{
    QMutexLocker lock(&mutex_);
    return points_;
}

void PowerCut::fileSyncing(int fd)
{
    QMutexLocker lock(&mutex_);
    // The point and the model update happen under one lock, so each image is the disk just before
    // that sync took effect.
    syncPoint();
    takeContent(fd);
}

void PowerCut::folderSyncing(const QString &folder)
{
    QMutexLocker lock(&mutex_);
    syncPoint();
    takeFolder(folder);
}

void PowerCut::sqliteFileSyncing(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be reopened by path is not recorded.
    if (fd < 0)
        return;
    fileSyncing(fd);
    ::close(fd);
}

void PowerCut::sqliteFolderSyncing(const QString &folder)
{
    folderSyncing(folder);
}

void PowerCut::Image::writeTo(const QString &folder) const
{
    QDir().mkpath(folder);
    QDir base(folder);
    for (const QString &sub : folders)
        base.mkpath(sub);
    for (auto f = files.cbegin(); f != files.cend(); ++f) {
        QFile out(base.filePath(f.key()));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(f.value());
        // Owner read and write is set whether or not the open succeeded.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

std::string PowerCut::CheckCuts(const std::function<bool()> &save,
                                const std::function<Held(const QString &folder)> &held)
{
    // Images follow the syncs: a save with three syncs gives the cuts before syncs 1, 2 and 3,
    // then the state after the save, four in all.
    recordSyncPoints();
    if (!save())
        return "the save failed";
    QList<Image> cuts = syncPoints();
    {
        QMutexLocker lock(&mutex_);
        recording_ = false;
    }
    cuts << image();
    QStringList failures;
    // Fewer than two images means the save synced nothing.
    if (cuts.size() < 2)
        failures << QStringLiteral("the save synced nothing");
    for (int i = 0; i < cuts.size(); ++i) {
        QTemporaryDir disk;
        cuts[i].writeTo(disk.path());
        const Held h = held(disk.path());
        const bool last = i == cuts.size() - 1;
        const QString where = last ? QStringLiteral("after the save")
                                   : QStringLiteral("cut before sync %1 of %2").arg(i + 1).arg(cuts.size() - 1);
        // Any image may hold the data whole or absent, but never half; the final image must hold
        // it whole. No failures give an empty string.
        if (h.kind == Held::Half)
            failures << where + QStringLiteral(": half: ") + h.detail;
        else if (last && h.kind != Held::Whole)
            failures << where + QStringLiteral(": absent ") + h.detail;
    }
    return failures.join(QLatin1Char('\n')).toStdString();
}

QStringList PowerCut::Shell(const QString &databaseFile, const QString &sql)
{
    QProcess shell;
    // With -bail the shell stops at the first error; stdout is split into non-empty lines.
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), databaseFile, sql});
    if (!shell.waitForFinished(30000))
        return {QStringLiteral("error: the sqlite3 shell did not finish")};
    QStringList rows = QString::fromUtf8(shell.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString errors = QString::fromUtf8(shell.readAllStandardError()).trimmed();
    // Any stderr text becomes an "error:" row, so comparisons with the expected rows fail.
    if (!errors.isEmpty())
        rows << QStringLiteral("error: ") + errors;
    return rows;
}

Held PowerCut::DatabaseHeld(const QString &databaseFile, const QString &sql, const QString &whole,
                            const QString &absent)
{
    const QStringList check = Shell(databaseFile, QStringLiteral("pragma integrity_check;"));
    // integrity_check must print exactly "ok"; anything else is half.
    if (check != QStringList{QStringLiteral("ok")})
        return Held::half(QStringLiteral("integrity_check: ") + check.join(QLatin1Char(' ')));
    const QStringList rows = Shell(databaseFile, sql);
    // Exactly the whole row is whole and exactly the absent row is absent; any other output is
    // half.
    if (rows == QStringList{whole})
        return Held::whole();
    if (rows == QStringList{absent})
        return Held::absent();
    return Held::half(sql + QStringLiteral(" gave ") + rows.join(QLatin1Char(' ')));
}

Held PowerCut::FileHeld(const QString &disk, const QString &relative, const QByteArray &before,
                        const QByteArray &after)
{
    QFile f(disk + QLatin1Char('/') + relative);
    // A missing file is absent when there was no content before, and half otherwise.
    if (!f.exists())
        return before.isEmpty() ? Held::absent() : Held::half(relative + QStringLiteral(" is gone"));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    // after is compared first, so a file equal to both before and after is whole.
    if (bytes == after)
        return Held::whole();
    // With before empty, an existing empty file only passes when after is also empty: before ""
    // and after "abc" with an empty file gives "holds 0 bytes of 3".
    if (!before.isEmpty() && bytes == before)
        return Held::absent();
    return Held::half(relative + QStringLiteral(" holds %1 bytes of %2").arg(bytes.size()).arg(after.size()));
}
