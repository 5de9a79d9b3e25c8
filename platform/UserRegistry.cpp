/*
 * Keeps a registry-like tree of keys and named values in an INI file read through QSettings. Each
 * call opens the file afresh and turns the key into a settings group. It then reads or writes
 * value names in that group. Writes first make the folder, then push the rewritten file and its
 * folder to disk.
 */
#include "platform/UserRegistry.h"

#include "platform/DurableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
QString group(const QString &key)
{
    QString g = key;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A key such as "\Software\A" becomes the group "Software/A"; backslashes are turned into
    // slashes first, so leading backslashes are removed too.
    while (g.startsWith(QLatin1Char('/')))
        g.remove(0, 1);
    return g;
}

// QSettings replaces the file whole; its data and its new name then go to the disk.
void syncToDisk(QSettings &s)
{
    s.sync();
    const QString file = UserRegistry::filePath();
    // The folder is synced only when QSettings reported no error and the file's own sync
    // succeeded.
    if (s.status() == QSettings::NoError && DurableFile::SyncFile(file))
        DurableFile::SyncFolder(QFileInfo(file).absolutePath());
}
}  // namespace

namespace UserRegistry {

QString filePath()
{
    const QString overridden = qEnvironmentVariable("QUILLFIELD_REGISTRY");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillfield/registry.conf");
}

bool keyExists(const QString &key)
{
    QSettings s(filePath(), QSettings::IniFormat);
    // A key exists only when its first part is a top-level group and its own group holds a value
    // or a subgroup. The comma operator enters the group only after the first test passes.
    return s.childGroups().contains(group(key).section(QLatin1Char('/'), 0, 0)) &&
           (s.beginGroup(group(key)), !s.allKeys().isEmpty() || !s.childGroups().isEmpty());
}

std::optional<QVariant> value(const QString &key, const QString &name)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.beginGroup(group(key));
    if (!s.contains(name))
        return std::nullopt;
    return s.value(name);
}

void setValue(const QString &key, const QString &name, const QVariant &v)
{
    DurableFile::MakeFolder(QFileInfo(filePath()).absolutePath());
    QSettings s(filePath(), QSettings::IniFormat);
    s.beginGroup(group(key));
    s.setValue(name, v);
    s.endGroup();
    syncToDisk(s);
}

QStringList valueNames(const QString &key)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.beginGroup(group(key));
    // childKeys lists only the values directly in this group, not those of its subgroups.
    return s.childKeys();
}

void removeKey(const QString &key)
{
    QSettings s(filePath(), QSettings::IniFormat);
    // Removing the group drops all its values and subgroups with it.
    s.remove(group(key));
    syncToDisk(s);
}

}  // namespace UserRegistry
