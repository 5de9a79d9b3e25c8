#include "platform/UserRegistry.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {
QString group(const QString &key)
{
    QString g = key;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (g.startsWith(QLatin1Char('/')))
        g.remove(0, 1);
    return g;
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
    QDir().mkpath(QFileInfo(filePath()).absolutePath());
    QSettings s(filePath(), QSettings::IniFormat);
    s.beginGroup(group(key));
    s.setValue(name, v);
    s.endGroup();
    s.sync();
}

QStringList valueNames(const QString &key)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.beginGroup(group(key));
    return s.childKeys();
}

void removeKey(const QString &key)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.remove(group(key));
    s.sync();
}

}  // namespace UserRegistry
