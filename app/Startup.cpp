/*
 * Parses the command line and runs the start-up of one program instance, deciding at each step
 * whether the process goes on. Run takes a session-wide lock file and then the program folder's
 * lock, and ends at once when either is held elsewhere. Only after both are held does it create
 * the data module, which every later step reads through. An update-only line runs its hook and
 * ends before any splash or database. Otherwise the user is checked or logged in before the main
 * window's loop runs. After the loop, the database is closed and both locks are released, in that
 * order.
 */
#include "app/Startup.h"

#include "foundation/data/AccessOperator.h"
#include "foundation/data/StationDatabase.h"
#include "foundation/data/StorageFault.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/ProgramFolderLock.h"
#include "foundation/data/PublicDM.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

CommandLine CommandLine::Parse(const QStringList &arguments)
{
    CommandLine c;
    // Only a line of exactly two arguments sets anything; any other count gives every field its
    // default, which is a plain interactive start.
    if (arguments.size() != 2)
        return c;
    c.productID = arguments[0];
    // For example, "Selvantis" "U7" gives marketMode with userID "U7". Any other first word only
    // becomes productID.
    if (arguments[0] == QLatin1String("Selvantis")) {
        c.marketMode = true;
        c.userID = arguments[1];
    }
    // This check is independent of the first argument, so "Selvantis" "Update" sets marketMode, a
    // userID of "Update" and updateOnly together; Run then takes the update branch.
    c.updateOnly = arguments[1] == QLatin1String("Update");
    return c;
}

QString CommandLine::UnknownOption(const QStringList &arguments, bool longOnly)
{
    const CommandLine own = Parse(arguments);
    // Both two-argument forms are returned before the scan, so a user or product ID that begins
    // with "-" is never reported as an option.
    if (own.marketMode || own.updateOnly)
        return {};
    for (const QString &a : arguments) {
        // A lone "-" is one character long and so is never treated as an option.
        const bool option = a.size() > 1 && a.startsWith(QLatin1Char('-'));
        const bool known = a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("--version");
        // With longOnly, a one-dash argument such as "-platform" is let through, because Qt has
        // not yet removed its own options at that point.
        if (option && !known && (!longOnly || a.startsWith(QLatin1String("--"))))
            return a;
    }
    return {};
}

Startup::Startup(Hooks hooks)
    : hooks_(std::move(hooks))
{
}

Startup::~Startup() = default;

void Startup::SetDesktopIdentity()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillfield.svg")));
    QGuiApplication::setDesktopFileName(DesktopFileName());
}

QString Startup::LockFilePath()
{
    // Some platforms report no runtime folder, and the temporary folder is used there instead.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QLatin1Char('/') + MutexName() + QStringLiteral(".lock");
}

bool Startup::lockProgramFolder()
{
    const QString folder = MyApp::AppPath();
    const QString database = TdmPublic::DatabasePath();
    const auto refuse = [&](StorageFault::Cause cause) {
        MyApp::ShowError(StorageFault::Message(cause, database));
        return false;
    };
    // The folder is checked in order: it must exist, then be writable, then be unlocked. Each
    // refusal shows a message about the database path before returning false.
    if (!QFileInfo(folder).isDir())
        return refuse(StorageFault::Cause::Missing);
    // Decided by the mode as well, before anything is written: root could write a folder made read-only.
    if (!StationDatabase::Writable(folder))
        return refuse(StorageFault::Cause::FolderNotWritable);
    // The lock object is kept in folderLock_ even when TryLock fails, so that its holder's PID and
    // host can be read for the message.
    folderLock_ = std::make_unique<ProgramFolderLock>(folder);
    switch (folderLock_->TryLock()) {
    case ProgramFolderLock::Outcome::Locked:
        return true;
    case ProgramFolderLock::Outcome::InUse:
        MyApp::ShowWarning(
            StorageFault::FolderInUseMessage(folder, folderLock_->holderPid(), folderLock_->holderHost()));
        return false;
    case ProgramFolderLock::Outcome::Failed:
        break;
    }
    // When the lock could not be taken for a reason other than another holder, low disk space is
    // reported as a full disk, and anything else as an unwritable folder.
    return refuse(StorageFault::LowOnSpace(database) ? StorageFault::Cause::DiskFull
                                                     : StorageFault::Cause::FolderNotWritable);
}

int Startup::Run(const QStringList &arguments)
{
    lock_ = std::make_unique<QLockFile>(LockFilePath());
    // With a zero wait, tryLock returns at once, so a second copy never blocks waiting for the
    // first.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0))
        return 0;  // another copy runs: end at once, silently
    // A program of another session on the same folder: told, and nothing in the folder is touched.
    if (!lockProgramFolder())
        return 1;

    // The command line is parsed only after both locks are held, so a refused start never sets
    // HostLaunched.
    const CommandLine cmd = CommandLine::Parse(arguments);
    if (cmd.marketMode)
        HostLaunched = true;

    // The update-only run ends here. The data module is never created, and the locks stay held
    // until this Startup is destroyed.
    if (cmd.updateOnly) {
        if (hooks_.setTitle)
            hooks_.setTitle(QStringLiteral("农产品质量安全检测平台"));
        if (hooks_.runBaseDataUpdate)
            hooks_.runBaseDataUpdate(cmd.productID);
        return 0;
    }

    if (hooks_.showSplash)
        hooks_.showSplash();

    dm_ = std::make_unique<TdmPublic>();
    if (!dm_->DataModuleCreate()) {
        // Nothing further can work without the database.
        if (hooks_.closeSplash)
            hooks_.closeSplash();
        return 1;
    }
    if (hooks_.createMicroplateModel)
        hooks_.createMicroplateModel();
    if (!AccessOperator::CheckDatabaseVersion())
        MyApp::ShowWarning(QStringLiteral("安装的数据库版本与软件不兼容，请重新安装软件！"));

    if (hooks_.closeSplash)
        hooks_.closeSplash();
    if (hooks_.setTitle)
        hooks_.setTitle(QStringLiteral("食品质量安全检测平台"));

    if (cmd.marketMode) {
        // Only an existing, unlocked user may be handed over by another program.
        QString locked = QStringLiteral("missing");
        // locked is preset to a value other than "0", so only an IsLock of 0 read back for that
        // UserID (coalesce turns a null into 0) lets the hand-over through.
        dm_->GetScalar(QStringLiteral("select coalesce(IsLock, 0) from T_USERINFO where UserID = ?"), 0, locked,
                       {cmd.userID});
        if (locked != QLatin1String("0")) {
            const QString text = QStringLiteral("用户不存在或已被锁定，不能登录！");
            Mylog::WriteQuietly(text + QStringLiteral(" ") + cmd.userID, QStringLiteral("LoginError"));
            MyApp::ShowWarning(text);
            return 1;
        }
        dm_->LoadCurrentUser(cmd.userID);
    } else if (hooks_.login && !hooks_.login()) {
        return 1;
    }

    // With a zero interval, the single-shot timer fires only once runMainWindow has entered the
    // event loop. claim lives on this frame for the whole loop, so it cannot fire after the window
    // is gone.
    QTimer claim;
    if (hooks_.registerAutomation) {
        claim.setSingleShot(true);
        QObject::connect(&claim, &QTimer::timeout, [this] { hooks_.registerAutomation(); });
        claim.start(0);
    }
    const int code = hooks_.runMainWindow ? hooks_.runMainWindow() : 0;
    // The database is closed (its -wal folded in) before another program may take the folder.
    dm_.reset();
    folderLock_.reset();
    lock_->unlock();
    // The user of this run is cleared from the shared settings once the window has ended.
    MyApp::SetUserID({});
    MyApp::SetUserCode({});
    MyApp::SetUserName({});
    return code;
}
