/*
 * Gives new files owner-only permissions in the same open call that creates them, with NewOnly so
 * an existing file is never reused. Write leaves the whole-file replacement to DurableFile, and
 * RestrictDatabase narrows files that already exist with lstat and chmod.
 */
#include "foundation/settings/PrivateFile.h"

#include "platform/DurableFile.h"

#include <QFile>
#include <sys/stat.h>

namespace PrivateFile {

bool CreateEmpty(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly);
}

bool Copy(const QString &source, const QString &target)
{
    QFile in(source);
    QFile out(target);
    // A target that already exists fails here, before anything is written, so the remove below
    // only ever deletes a file this call made.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly))
        return false;
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        // An empty read before atEnd is treated as a failure, which ends the loop.
        ok = !block.isEmpty() && out.write(block) == block.size();
    }
    // On the disk before the caller gives the copy its name.
    ok = ok && in.error() == QFileDevice::NoError && out.flush() && DurableFile::SyncHandle(out.handle());
    out.close();
    ok = ok && out.error() == QFileDevice::NoError;
    if (!ok)
        QFile::remove(target);
    return ok;
}

bool Write(const QString &path, const QByteArray &bytes, QString *error)
{
    return DurableFile::Write(path, bytes, OwnerOnly, error);
}

void RestrictDatabase(const QString &databaseFile)
{
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QByteArray path = QFile::encodeName(databaseFile + QLatin1String(suffix));
        struct stat st {};
        // lstat does not follow links, so a symbolic link is skipped rather than changing the file
        // it points to.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const mode_t mode = st.st_mode & 07777;
        // Example: 0644 keeps group and other bits and has owner write, so it becomes 0600; 0444
        // has no owner write and is left alone. The & 0600 also drops setuid, setgid and sticky
        // bits.
        if ((mode & ~mode_t(0600)) != 0 && (mode & S_IWUSR) != 0)
            ::chmod(path.constData(), mode & 0600);
    }
}

}  // namespace PrivateFile
