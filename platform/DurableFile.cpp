/*
 * Does the ordered writes over POSIX calls. Private helpers open a descriptor, tell the observer,
 * fsync it and turn errno into text. The public functions first drain the paths queued by
 * SyncWithNextSave, then do their own syncs. The queue is a set guarded by a mutex, with an atomic
 * flag so that a save with nothing queued costs one load. The cancel flag is thread-local: a scope
 * set on one thread never touches writes on another. Commit and Rename check it before any name
 * changes.
 */
#include "platform/DurableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Atomic, so SetObserver and syncs on worker threads need no lock; the observer runs on whichever
// thread syncs.
std::atomic<DurableFile::Observer *> syncObserver{nullptr};

QMutex pendingMutex;
QSet<QString> pendingPaths;
// Set under the mutex with each insert and cleared under it when drained. SyncPending reads it
// without the lock; a path queued just after that read waits for the following save.
std::atomic_bool anyPending{false};

// Per thread: each thread sees only the flag of its own latest live CancelScope.
thread_local const std::atomic_bool *cancelFlag = nullptr;

QString systemText(const QString &path, int error)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(error));
}

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool syncHandle(int fd, QString *error, const QString &name)
{
    if (DurableFile::Observer *o = syncObserver.load())
        o->fileSyncing(fd);
    if (::fsync(fd) == 0)
        return true;
    return failWith(error, systemText(name, errno));
}

bool syncFile(const QString &path, QString *error)
{
    // fsync needs only a read-only descriptor.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failWith(error, systemText(path, errno));
    const bool ok = syncHandle(fd, error, path);
    ::close(fd);
    return ok;
}

bool syncFolder(const QString &folder, QString *error)
{
    // An empty folder, as for a bare file name, means the current directory.
    const QString path = folder.isEmpty() ? QStringLiteral(".") : folder;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failWith(error, systemText(path, errno));
    if (DurableFile::Observer *o = syncObserver.load())
        o->folderSyncing(QFileInfo(path).absoluteFilePath());
    // A file system that cannot sync a folder answers EINVAL: nothing more can be done there.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    // errno is kept before close, which may overwrite it.
    const int code = errno;
    ::close(fd);
    return ok || failWith(error, systemText(path, code));
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

}  // namespace

namespace DurableFile {

bool SyncHandle(int fd, QString *error)
{
    // Queued paths are synced before this one, so a record logged before the save reaches the disk
    // no later than the save.
    SyncPending();
    return syncHandle(fd, error, QStringLiteral("fd %1").arg(fd));
}

bool SyncFile(const QString &path, QString *error)
{
    SyncPending();
    return syncFile(path, error);
}

bool SyncFolder(const QString &folder, QString *error)
{
    SyncPending();
    return syncFolder(folder, error);
}

bool MakeFolder(const QString &path, QString *error)
{
    // cleanPath drops "." and "..", so the climb below compares plain names.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    // The highest folder that is missing: its parent gets the new name.
    QString top = absolute;
    // Climbs while the parent is missing and stops at the root, where folderOf returns the path
    // itself. Making /a/b/c where only /a exists gives top /a/b.
    while (!QFileInfo(folderOf(top)).exists() && folderOf(top) != top)
        top = folderOf(top);
    if (!QDir().mkpath(absolute))
        return failWith(error, absolute + QStringLiteral(": cannot be made"));
    SyncPending();
    // Every folder from the deepest up to the parent of the highest new one holds a new name.
    for (QString folder = absolute;; folder = folderOf(folder)) {
        if (!syncFolder(folderOf(folder), error))
            return false;
        if (folder == top)
            return true;
    }
}

bool Commit(QSaveFile &file, QString *error)
{
    // A cancelled commit discards the temporary before any rename, so the target stays as it was.
    if (Cancelled()) {
        file.cancelWriting();
        return failWith(error, file.fileName() + QStringLiteral(": ") + CancelledText());
    }
    SyncPending();
    // flush moves Qt's buffered bytes into the file before the fsync; without it the synced data
    // could be short.
    if (!file.flush() || !syncHandle(file.handle(), error, file.fileName())) {
        // syncHandle writes its own text. Only a failed flush leaves error empty, and the
        // QSaveFile's text fills it.
        if (error && error->isEmpty())
            *error = file.errorString();
        file.cancelWriting();  // the temporary file goes with the QSaveFile
        return false;
    }
    if (!file.commit())
        return failWith(error, file.fileName() + QStringLiteral(": ") + file.errorString());
    return syncFolder(folderOf(file.fileName()), error);
}

bool Write(const QString &path, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions,
           QString *error)
{
    QSaveFile out(path);
    // The temporary file gets its mode before its first byte; the rename keeps it.
    if (!out.open(QIODevice::WriteOnly) || (permissions && !out.setPermissions(*permissions)) ||
        out.write(bytes) != bytes.size())
        return failWith(error, path + QStringLiteral(": ") + out.errorString());
    return Commit(out, error);
}

bool Rename(const QString &temporary, const QString &target, bool replace, QString *error)
{
    if (Cancelled()) {
        QFile::remove(temporary);
        return failWith(error, target + QStringLiteral(": ") + CancelledText());
    }
    SyncPending();
    // The temporary's data are synced before the rename, so the new name never points at unsynced
    // bytes.
    if (!syncFile(temporary, error))
        return false;
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(target);
    if (replace) {
        if (::rename(from.constData(), to.constData()) != 0)
            return failWith(error, systemText(target, errno));
    } else if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        // A file system without the flag: a second link never replaces either.
        if (errno != EINVAL || ::link(from.constData(), to.constData()) != 0)
            return failWith(error, systemText(target, errno));
        ::unlink(from.constData());
    }
    // A move between folders changes both, so the folder that lost the name is synced as well.
    if (folderOf(temporary) != folderOf(target) && !syncFolder(folderOf(temporary), error))
        return false;
    return syncFolder(folderOf(target), error);
}

bool CopyNew(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failWith(error, source + QStringLiteral(": ") + in.errorString());
    // Checked early. Rename with replace false still refuses a target that appears in the
    // meantime.
    if (QFileInfo::exists(target))
        return failWith(error, systemText(target, EEXIST));
    const QFileInfo name(target);
    // A hidden ".name.part" beside the target: /x/report.csv is copied through
    // /x/.report.csv.part, so the rename stays in one folder.
    const QString temporary = name.absolutePath() + QStringLiteral("/.") + name.fileName() + QStringLiteral(".part");
    QFile out(temporary);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (ok && !in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        // An empty read before atEnd is a failed read and ends the copy.
        ok = !block.isEmpty() && out.write(block) == block.size();
    }
    // The write error's text is taken before close.
    const QString reason = out.errorString();
    out.close();
    if (ok && in.error() == QFileDevice::NoError && Rename(temporary, target, false, error))
        return true;
    if (!ok && error)
        *error = temporary + QStringLiteral(": ") + reason;
    // Whichever step failed, the partial temporary is removed, so nothing is left beside the
    // target.
    QFile::remove(temporary);
    return false;
}

void SyncWithNextSave(const QString &path)
{
    QMutexLocker lock(&pendingMutex);
    pendingPaths.insert(path);
    anyPending = true;
}

void SyncPending()
{
    if (!anyPending.load())
        return;
    QSet<QString> paths;
    {
        QMutexLocker lock(&pendingMutex);
        // The set is drained under the lock and synced without it, so other threads can keep
        // queueing during the syncs.
        paths.swap(pendingPaths);
        anyPending = false;
    }
    // A file or folder that went away meanwhile (a rotated log) has nothing left to sync.
    for (const QString &path : std::as_const(paths)) {
        // A failed sync here is not reported and does not fail the save that drained it.
        if (QFileInfo(path).isDir())
            syncFolder(path, nullptr);
        else if (QFileInfo::exists(path))
            syncFile(path, nullptr);
    }
}

// The previous flag is saved and restored by the destructor, so ending a scope brings back
// whatever flag was set when it began.
CancelScope::CancelScope(const std::atomic_bool *flag)
    : previous_(cancelFlag)
{
    cancelFlag = flag;
}

CancelScope::~CancelScope()
{
    cancelFlag = previous_;
}

bool Cancelled()
{
    return cancelFlag && cancelFlag->load();
}

const std::atomic_bool *CancelFlag()
{
    return cancelFlag;
}

QString CancelledText()
{
    return QStringLiteral("cancelled");
}

void SetObserver(Observer *o)
{
    syncObserver = o;
}

}  // namespace DurableFile
