#pragma once
// What the storage tests compare: a file's bytes, mode and identity before and after, and a database's data as it
// is on disk, read row by row through a connection of the test's own.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace StorageProbe {

struct FileState {
    bool exists = false;
    bool directory = false;
    int mode = -1;            // permission bits
    quint64 inode = 0;
    QByteArray bytes;         // a regular file's content
    QStringList entries;      // a directory's entries
    bool operator==(const FileState &) const = default;
};
FileState Snapshot(const QString &path);

// The rows of `sql` on `file`, each row's fields joined by "|", through a read-only connection of its own. A
// statement that fails gives one row "error: <SQLite's text>".
QStringList Rows(const QString &file, const QString &sql);
// Every row of every table of `file` in table and row order, one text per row ("table|field|field..."): the data
// as a station would read them back.
QStringList AllRows(const QString &file);
// The same rows folded into a digest (of each value's type and bytes), for databases too large to compare row by
// row in a message; SQLite's text when they cannot be read.
QByteArray AllRowsDigest(const QString &file);
// Runs statements on `file` through a connection of its own, closed again; SQLite's text on failure, else empty.
QString Exec(const QString &file, const QString &sql);

// The files of a folder (names only) other than those the caller expects, for "nothing left behind" checks.
QStringList FilesOf(const QString &folder);

}  // namespace StorageProbe
