/*
 * Creates and copies files with the OwnerOnly permissions, and applies them to an SQLite database
 * file and to whichever of its -wal and -shm files exist.
 */
#include "foundation/PrivateFile.h"

#include <QFile>

namespace PrivateFile {

bool CreateEmpty(const QString &path)
{
    QFile file(path);
    // NewOnly makes this fail when the path already exists, so an existing file is never
    // truncated.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly);
}

bool Copy(const QString &source, const QString &target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly))
        return false;
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        // Reads 1 MiB at a time. An empty read before atEnd, or a short write, counts as failure.
        ok = !block.isEmpty() && out.write(block) == block.size();
    }
    ok = ok && in.error() == QFileDevice::NoError && out.flush();
    out.close();
    ok = ok && out.error() == QFileDevice::NoError;
    // The target was opened NewOnly, so this removes only a partial file that this call created.
    if (!ok)
        QFile::remove(target);
    return ok;
}

void RestrictDatabase(const QString &databaseFile)
{
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString path = databaseFile + QLatin1String(suffix);
        if (QFile::exists(path))
            QFile::setPermissions(path, OwnerOnly);
    }
}

}  // namespace PrivateFile
