/*
 * Sends every settings read and write either to an IniFile in the program folder or to
 * UserRegistry, and turns failures into the caller's default or a false return instead of
 * exceptions. Each call builds a fresh IniFile, so nothing is held between calls. The System
 * helpers pick the section "System" for files and SystemRegistryKey() for the registry, and the
 * integer helpers go through NumberText::toIntOr. Write errors that carry a std::exception are
 * logged through WriteQuietly, which cannot throw back into the settings code.
 */
#include "foundation/settings/MyReg.h"

#include "foundation/settings/IniFile.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "platform/DurableFile.h"
#include "platform/UserRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <exception>

namespace {

IniFile settingsFile(const QString &fileName)
{
    // SysSetup.ini holds the station passwords: owner-only.
    return IniFile(MyApp::AppPath() + fileName, fileName.compare(MyReg::SysSetupFile(), Qt::CaseInsensitive) == 0);
}

// A settings write that did not happen: the caller gets false, the log says why (never the value, which may be a
// password).
bool writeFailed(const std::exception &e)
{
    Mylog::WriteQuietly(QString::fromStdString(e.what()), QStringLiteral("WriteInIError"));
    return false;
}

QString orDefault(const std::optional<QString> &value, const QString &def)
{
    // Whitespace-only counts as missing: "  " gives def, while " 5 " comes back unchanged.
    if (!value || value->trimmed().isEmpty())
        return def;
    return *value;
}

}  // namespace

QString MyReg::ReadString(const QString &section, const QString &name, bool registry, const QString &def)
{
    try {
        if (registry) {
            // Registry value names are upper-cased on both read and write, so "Version" and
            // "VERSION" name the same value.
            const auto v = UserRegistry::value(section, name.toUpper());
            return orDefault(v ? std::optional<QString>(v->toString()) : std::nullopt, def);
        }
        return orDefault(settingsFile(SysSetupFile()).value(section, name), def);
    } catch (...) {
        return def;
    }
}

bool MyReg::WriteString(const QString &section, const QString &name, bool registry, const QString &value)
{
    try {
        if (registry) {
            if (name.trimmed().isEmpty())
                return false;
            UserRegistry::setValue(section, name.toUpper(), value);
            return true;
        }
        settingsFile(SysSetupFile()).setValue(section, name, value);
        return true;
    } catch (const std::exception &e) {
        return writeFailed(e);
    } catch (...) {
        return false;
    }
}

QString MyReg::ReadSystemString(const QString &name, const QString &def, bool registry)
{
    return ReadString(registry ? SystemRegistryKey() : QStringLiteral("System"), name, registry, def);
}

bool MyReg::WriteSystemString(const QString &name, const QString &value, bool registry)
{
    return WriteString(registry ? SystemRegistryKey() : QStringLiteral("System"), name, registry, value);
}

int MyReg::ReadSystemInteger(const QString &name, int def, bool registry)
{
    if (registry) {
        const auto v = UserRegistry::value(SystemRegistryKey(), name.toUpper());
        // A registry value that is not a whole number gives def through NumberText::toIntOr.
        return v ? NumberText::toIntOr(v->toString(), def) : def;
    }
    return ReadInteger(QStringLiteral("System"), name, def);
}

bool MyReg::WriteSystemInteger(const QString &name, int value, bool registry)
{
    // Integers are stored as decimal text: 42 is written as "42".
    return WriteSystemString(name, QString::number(value), registry);
}

QString MyReg::ReadIniString(const QString &section, const QString &name, const QString &fileName, const QString &def)
{
    try {
        return orDefault(settingsFile(fileName).value(section, name), def);
    } catch (...) {
        return def;
    }
}

bool MyReg::WriteIniString(const QString &section, const QString &name, const QString &fileName, const QString &value)
{
    try {
        settingsFile(fileName).setValue(section, name, value);
        return true;
    } catch (const std::exception &e) {
        return writeFailed(e);
    } catch (...) {
        return false;
    }
}

bool MyReg::WriteIniStrings(const QString &fileName, const QList<IniFile::Entry> &entries)
{
    try {
        settingsFile(fileName).setValues(entries);
        return true;
    } catch (const std::exception &e) {
        return writeFailed(e);
    } catch (...) {
        return false;
    }
}

QStringList MyReg::ReadIniSection(const QString &section, const QString &fileName)
{
    try {
        return settingsFile(fileName).sectionLines(section);
    } catch (...) {
        return {};
    }
}

int MyReg::EnsureFile(const QString &fileName)
{
    const QString path = MyApp::AppPath() + fileName;
    // An existing file is left as it is, even when it is empty.
    if (QFile::exists(path))
        return 1;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.close();
    // Syncing the folder makes the new directory entry durable, not only the empty file.
    DurableFile::SyncFolder(QFileInfo(path).absolutePath());  // the new name
    return 0;
}

int MyReg::ReadInteger(const QString &section, const QString &name, int def)
{
    // ReadString gets an empty default so that a blank value reaches toIntOr as text that is not a
    // number, and toIntOr then gives def.
    return NumberText::toIntOr(ReadString(section, name, false, QString()), def);
}
