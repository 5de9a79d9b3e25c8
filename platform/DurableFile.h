#pragma once
// Files the program names to the operator (settings, exports, upload packages, backups, what a new program folder
// receives) are whole after a power cut. A file system may keep written data in memory until they are synced and
// lose every unsynced byte when the power goes; a new name (a rename, a new file, a new folder) is a change of its
// folder and is lost likewise until the folder is synced. So a file is written complete, its data synced, then it
// takes its name, then its folder is synced: after a cut the name holds the old file or the new one, whole.
//
// Files appended to without a sync of their own (the system log) are handed to SyncWithNextSave: they are synced
// before the next save is (every function here, and every commit of the station database), so that a record
// written before a save is on the disk when the save is, without a sync for every record.
//
// Work that the operator may cancel (an export on a worker) runs inside a CancelScope: while the scope's flag is set,
// no file written on that thread takes its name. The temporary is removed instead and the write fails, so that a
// cancelled export leaves nothing under the chosen name and no temporary beside it.
//
// A test watches every sync through an Observer, which sees it before it happens.
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <atomic>
#include <optional>

class QSaveFile;

namespace DurableFile {

// The data of an open file to the disk; false with the system's text.
bool SyncHandle(int fd, QString *error = nullptr);
bool SyncFile(const QString &path, QString *error = nullptr);
// The entries of a folder (names made, renamed or removed there) to the disk. A file system that cannot sync a
// folder counts as done.
bool SyncFolder(const QString &folder, QString *error = nullptr);
// Makes a folder and the missing folders above it; each new one is synced into its parent.
bool MakeFolder(const QString &path, QString *error = nullptr);

// Ends a QSaveFile: its data synced, then renamed over its target, then the folder synced. False with the reason,
// and the target as it was, when any step fails.
bool Commit(QSaveFile &file, QString *error = nullptr);
// `bytes` as the whole of `path`, replacing a file there in one step. `permissions` are set before the first byte
// (without them a new file gets the usual mode and a replaced one keeps its own).
bool Write(const QString &path, const QByteArray &bytes,
           std::optional<QFileDevice::Permissions> permissions = std::nullopt, QString *error = nullptr);
// A copy of `source` as the new file `target`: false, and nothing changed, when `target` exists or the copy fails.
bool CopyNew(const QString &source, const QString &target, QString *error = nullptr);
// A file written complete under `temporary` (beside `target`) takes the name `target`, replacing a file there, or,
// with `replace` false, only where there is none (false then, and `temporary` left, when there is one).
bool Rename(const QString &temporary, const QString &target, bool replace = true, QString *error = nullptr);

// A file appended to without a sync of its own, or a folder that got a new name: synced with the next save.
void SyncWithNextSave(const QString &path);
// Syncs what was handed to SyncWithNextSave; every save calls it first.
void SyncPending();

// Marks the calling thread's writes as cancelled once `flag` is set, for as long as the scope lives. Scopes do not
// nest: an inner one takes the place of the outer one until it ends.
class CancelScope
{
public:
    explicit CancelScope(const std::atomic_bool *flag);
    ~CancelScope();
    CancelScope(const CancelScope &) = delete;
    CancelScope &operator=(const CancelScope &) = delete;

private:
    const std::atomic_bool *previous_;
};
// Whether the calling thread's work has been cancelled (false outside a CancelScope).
bool Cancelled();
// The flag of the calling thread's CancelScope (null outside one): what a connection opened for the work, or a
// library the work calls, watches to stop with it.
const std::atomic_bool *CancelFlag();
// The reason a write refused by a cancel gives.
QString CancelledText();

// Sees every sync before it is done, on the thread that does it.
class Observer
{
public:
    virtual ~Observer() = default;
    virtual void fileSyncing(int fd) = 0;
    virtual void folderSyncing(const QString &folder) = 0;
};
// Null removes it.
void SetObserver(Observer *observer);

}  // namespace DurableFile
