#pragma once
// Every settings read and write: SysSetup.ini and the other settings files of the program folder, or, with the
// registry flag, the current user's registry (value names upper-cased). No cache: every read goes to the store.
// A blank or missing value, or a failed read, gives the caller's default; other values come back untrimmed.
#include "foundation/settings/IniFile.h"

#include <QString>
#include <QStringList>

class MyReg
{
public:
    static QString SysSetupFile() { return QStringLiteral("SysSetup.ini"); }
    static QString SystemRegistryKey() { return QStringLiteral("Veltro软件\\牧野档案系统"); }

    static QString ReadString(const QString &section, const QString &name, bool registry, const QString &def);
    static bool WriteString(const QString &section, const QString &name, bool registry, const QString &value);
    static QString ReadSystemString(const QString &name, const QString &def, bool registry = false);
    static bool WriteSystemString(const QString &name, const QString &value, bool registry = false);
    static int ReadSystemInteger(const QString &name, int def, bool registry = false);
    static bool WriteSystemInteger(const QString &name, int value, bool registry = false);
    static QString ReadIniString(const QString &section, const QString &name, const QString &fileName,
                                 const QString &def);
    static bool WriteIniString(const QString &section, const QString &name, const QString &fileName,
                               const QString &value);
    // Writes every entry into the file in one rewrite: all of them, or none (false).
    static bool WriteIniStrings(const QString &fileName, const QList<IniFile::Entry> &entries);
    static QStringList ReadIniSection(const QString &section, const QString &fileName);
    // 1 when the file exists, 0 when it was created empty, -1 when creating it failed.
    static int EnsureFile(const QString &fileName);

    // Convenience for the many integer and switch settings: the whole number of a value, else the default.
    static int ReadInteger(const QString &section, const QString &name, int def);
};
