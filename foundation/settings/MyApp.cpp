/*
 * Collects application-wide values: the program folder from the environment or the executable,
 * product settings read through MyReg, the signed-in user's ID, code and name kept in process
 * memory, and message boxes sent through the current Presenter. The settings readers go to MyReg
 * on every call, so a change in the store shows at once. One mutex guards the three user fields,
 * which change only through their setters.
 */
#include "foundation/settings/MyApp.h"

#include "foundation/settings/MyReg.h"
#include "platform/Presenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QUuid>

namespace {
QMutex userMutex;
QString currentUserID, currentUserCode, currentUserName;

QString numbered(const QString &key, int n)
{
    // Index 0 uses the bare key, and n > 0 appends the number: ("MyRegID", 2) gives "MyRegID2".
    return n > 0 ? key + QString::number(n) : key;
}

bool switchOn(const QString &key, const QString &def)
{
    // Only "Y", in either case, turns a switch on; MyReg returns the default for a blank or
    // missing value, so an unset SecondServerActive reads as off.
    return MyReg::ReadString(QStringLiteral("SystemOptions"), key, false, def).toUpper() == QLatin1String("Y");
}
}  // namespace

QString MyApp::AppPath()
{
    QString dir = qEnvironmentVariable("QUILLFIELD_HOME");
    if (dir.isEmpty()) {
        // Without a QCoreApplication the folder is taken from the link /proc/self/exe, with its
        // last path element dropped.
        if (QCoreApplication::instance())
            dir = QCoreApplication::applicationDirPath();
        else
            dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    }
    // Cleaning the path and adding the slash let callers append a file name directly:
    // "/opt/app/./bin" becomes "/opt/app/bin/".
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString MyApp::SoftVersion()
{
    // With the registry flag, MyReg upper-cases the value name, so "Version" is read as VERSION.
    return MyReg::ReadString(QStringLiteral("Software\\VeltroSoft\\PLUMERA"), QStringLiteral("Version"), true,
                             DefaultSoftVersion());
}

QString MyApp::ServerAddress(int n)
{
    // IniFile compares section names without regard to case, so the lower-case "systemOptions"
    // finds the same section as "SystemOptions".
    QString address = MyReg::ReadString(QStringLiteral("systemOptions"), numbered(QStringLiteral("NetTransAddress"), n),
                                        false, DefaultServerHost());
    // A secure address keeps its scheme; only an address without any scheme gets "http://".
    if (!address.contains(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        address.prepend(QLatin1String("http://"));
    // The trailing slash lets FileServiceURL append its path directly.
    return address + QLatin1Char('/');
}

QString MyApp::FileServiceURL(int n)
{
    return ServerAddress(n) + QStringLiteral("FileService/FileService.asmx?wsdl");
}

QString MyApp::StationID(int n)
{
    return MyReg::ReadString(QStringLiteral("System"), numbered(QStringLiteral("MyRegID"), n), false, QString());
}

QString MyApp::StationPassword(int n)
{
    return MyReg::ReadString(QStringLiteral("System"), numbered(QStringLiteral("MyRegPwd"), n), false, QString());
}

bool MyApp::SecondServerActive()
{
    return switchOn(QStringLiteral("SecondServerActive"), QString());
}

bool MyApp::AutoUpload()
{
    return switchOn(QStringLiteral("AutoUpload"), QStringLiteral("N"));
}

bool MyApp::UseAudio()
{
    return switchOn(QStringLiteral("UseAudio"), QStringLiteral("N"));
}

QString MyApp::UserID()
{
    QMutexLocker lock(&userMutex);
    return currentUserID;
}

QString MyApp::UserCode()
{
    QMutexLocker lock(&userMutex);
    return currentUserCode;
}

QString MyApp::UserName()
{
    QMutexLocker lock(&userMutex);
    return currentUserName;
}

void MyApp::SetUserID(const QString &value)
{
    QMutexLocker lock(&userMutex);
    currentUserID = value;
}

void MyApp::SetUserCode(const QString &value)
{
    QMutexLocker lock(&userMutex);
    currentUserCode = value;
}

void MyApp::SetUserName(const QString &value)
{
    QMutexLocker lock(&userMutex);
    currentUserName = value;
}

QString MyApp::NewGuidString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void MyApp::ShowWarning(const QString &text, QWidget *owner)
{
    // Every box goes through Presenter::current(); no widget is built here.
    Presenter::current().message({QStringLiteral("警告"), text, MessageIcon::Warning, MessageButtons::Ok, owner});
}

void MyApp::ShowPlain(const QString &text, QWidget *owner)
{
    // The display name a window system application carries (a property of QGuiApplication, which the core does
    // not link), else the application's name.
    QString title;
    if (const QCoreApplication *app = QCoreApplication::instance())
        title = app->property("applicationDisplayName").toString();
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    Presenter::current().message({title, text, MessageIcon::None, MessageButtons::Ok, owner});
}

void MyApp::ShowInfo(const QString &text, QWidget *owner)
{
    Presenter::current().message(
        {QStringLiteral("信息提示"), text, MessageIcon::Information, MessageButtons::Ok, owner});
}

void MyApp::ShowError(const QString &text, QWidget *owner)
{
    Presenter::current().message({QStringLiteral("错误提示"), text, MessageIcon::Error, MessageButtons::Ok, owner});
}

bool MyApp::AskYesNo(const QString &text, QWidget *owner)
{
    return Presenter::current().message(
        {QStringLiteral("提示"), text, MessageIcon::Warning, MessageButtons::YesNo, owner});
}

bool MyApp::Confirm(const QString &text, QWidget *owner)
{
    return Presenter::current().message(
        {QStringLiteral("提示"), text, MessageIcon::Warning, MessageButtons::OkCancel, owner});
}

SaveAnswer MyApp::AskSave(const QString &text, QWidget *owner)
{
    // AskSave uses Presenter's askSave rather than message, because the answer has three outcomes
    // rather than a yes or no.
    return Presenter::current().askSave(
        {QStringLiteral("提示"), text, MessageIcon::Warning, MessageButtons::SaveDontSaveCancel, owner});
}
