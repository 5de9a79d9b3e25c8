#pragma once
// A power cut, simulated in the test itself. While a PowerCut lives it keeps, beside the real files of a folder,
// what a disk that caches writes would hold: a file's content reaches that disk only when the file is synced, a
// name (a new file, a rename, a removal, a new folder) only when its folder is synced; everything written and not
// synced is thrown away by the cut, as a power cut does it. SQLite's syncs are seen through a VFS that wraps the
// default one and is the default while a PowerCut lives (the method of SQLite's own crash tests); the program's
// other syncs through DurableFile's observer, the one seam every file writer goes through. So a writer that
// skips the sync, or renames before it, leaves an empty or old file in the image, as the real disk would.
//
// Construct it after the folder's fixture is laid out and before the program opens its connections: what is on
// the disk then counts as synced, and only connections opened afterwards are watched.
#include "platform/DurableFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

// What a disk holds of one save after a cut.
struct Held {
    enum Kind { Absent, Whole, Half } kind = Absent;
    QString detail;  // what a half save lacks, or what else went wrong
    static Held absent() { return {Absent, {}}; }
    static Held whole() { return {Whole, {}}; }
    static Held half(const QString &what) { return {Half, what}; }
};

class PowerCut : public DurableFile::Observer
{
public:
    // What the disk holds after a cut: the folders and the files' contents, by path relative to the watched folder.
    struct Image {
        QMap<QString, QByteArray> files;
        QSet<QString> folders;
        QByteArray file(const QString &relative) const { return files.value(relative); }
        // Lays the image out in `folder` (made when missing): the disk as the next start finds it.
        void writeTo(const QString &folder) const;
    };

    explicit PowerCut(const QString &folder);
    ~PowerCut() override;
    PowerCut(const PowerCut &) = delete;
    PowerCut &operator=(const PowerCut &) = delete;

    // The disk if the power went now.
    Image image() const;
    // From now on every sync first leaves the image of a cut right before it.
    void recordSyncPoints();
    QList<Image> syncPoints() const;

    // Runs `save` (which must succeed) and reads, with `held`, each disk the next start could find: right after the
    // save, which must hold it whole, and cut right before each sync inside it, which must hold it whole or not at
    // all. `held` gets the image laid out in a folder of its own. The failures, one line each; empty when it holds.
    std::string CheckCuts(const std::function<bool()> &save, const std::function<Held(const QString &folder)> &held);

    // The rows of `sql` on a database file of a laid-out image, read by the sqlite3 shell (which recovers its
    // -wal as any program would), fields joined by "|"; an error as one row "error: <text>".
    static QStringList Shell(const QString &databaseFile, const QString &sql);
    // A save's rows in a database of a laid-out image: `sql` yields one text, `whole` when the save is there, `absent`
    // when nothing of it is; anything else, or a database that fails its integrity check, is half.
    // A file of a laid-out image a save wrote: `before` (empty: no file) is absent, `after` whole, anything else half.
    static Held FileHeld(const QString &disk, const QString &relative, const QByteArray &before,
                         const QByteArray &after);
    static Held DatabaseHeld(const QString &databaseFile, const QString &sql, const QString &whole,
                             const QString &absent);

    void fileSyncing(int fd) override;
    void folderSyncing(const QString &folder) override;
    // Reports of the VFS.
    void sqliteFileSyncing(const QString &path);
    void sqliteFolderSyncing(const QString &folder);

private:
    struct Entry {
        QByteArray id;  // the file's identity (inode and birth time)
        bool folder = false;
    };
    // The folder relative to the watched one ("" for itself); a null text for a place outside it.
    QString relative(const QString &absolute) const;
    void syncPoint();
    void takeContent(int fd);
    void takeFolder(const QString &absolute);
    void walk(const QString &relativeFolder, Image &into) const;

    QString root_;
    quint64 device_ = 0;
    mutable QMutex mutex_;
    QHash<QByteArray, QByteArray> content_;        // by file identity: the content at its last sync
    QHash<QString, QHash<QString, Entry>> names_;  // by folder: the entries at its last sync
    bool recording_ = false;
    QList<Image> points_;
};
