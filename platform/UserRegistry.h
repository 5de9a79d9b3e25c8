#pragma once
// Stand-in for the current user's registry: a QSettings file in the user's configuration folder, with the same
// key paths ("Software\VeltroSoft\PLUMERA"). Value names are stored as the callers give them (MyReg upper-cases).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace UserRegistry {
// The settings file; $QUILLFIELD_REGISTRY when set (tests), else <config>/Quillfield/registry.conf.
QString filePath();
bool keyExists(const QString &key);
std::optional<QVariant> value(const QString &key, const QString &name);
void setValue(const QString &key, const QString &name, const QVariant &value);
QStringList valueNames(const QString &key);
void removeKey(const QString &key);
}  // namespace UserRegistry
