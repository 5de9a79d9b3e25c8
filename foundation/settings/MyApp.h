#pragma once
// Application-wide values: the program folder, the product identity, servers and station credentials, the
// switches, the current user, new GUIDs and the message boxes.
#include "platform/Presenter.h"

#include <QString>
#include <atomic>

class QWidget;

// True when another program started us with a user (market mode): no compaction, no login, fewer actions.
inline std::atomic_bool HostLaunched{false};

class MyApp
{
public:
    // The program folder with a trailing "/": $QUILLFIELD_HOME when set, else the executable's folder.
    static QString AppPath();
    static QString SoftID() { return QStringLiteral("PLUMERA"); }
    static QString SoftName() { return QStringLiteral("农产品质量安全检测平台"); }
    static QString DefaultSoftVersion() { return QStringLiteral("10.03.560"); }
    // The registry value VERSION under Software\VeltroSoft\PLUMERA, "10.03.560" when missing or blank.
    static QString SoftVersion();
    static QString DefaultServerHost() { return QStringLiteral("www.veltrosoft.com"); }
    static QString ServerAddress(int n);
    static QString FileServiceURL(int n);
    static QString StationID(int n);
    static QString StationPassword(int n);
    static bool SecondServerActive();
    static bool AutoUpload();
    static bool UseAudio();

    static QString UserID();
    static QString UserCode();
    static QString UserName();
    static void SetUserID(const QString &value);
    static void SetUserCode(const QString &value);
    static void SetUserName(const QString &value);

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
    static QString NewGuidString();
    static QString TransferFilePrefix() { return {}; }

    // The boxes open over `owner`, the window they speak for; without one, over the window the user works in.
    static void ShowWarning(const QString &text, QWidget *owner = nullptr);
    static void ShowInfo(const QString &text, QWidget *owner = nullptr);
    static void ShowError(const QString &text, QWidget *owner = nullptr);
    static bool AskYesNo(const QString &text, QWidget *owner = nullptr);
    static bool Confirm(const QString &text, QWidget *owner = nullptr);
    // Before a window's unsaved work goes: "保存", "不保存" or "取消".
    static SaveAnswer AskSave(const QString &text, QWidget *owner = nullptr);
    // The class library's plain message box: the program's title as caption, no icon, OK.
    static void ShowPlain(const QString &text, QWidget *owner = nullptr);
};
