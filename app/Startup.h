#pragma once
// The start-up sequence of the program: single instance (per session, and per program folder), command line,
// splash, data module, version check, user, main window. Steps that belong to other windows are given as hooks so
// the order can be tested on its own.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ProgramFolderLock;
class QLockFile;
class TdmPublic;

struct CommandLine {
    bool marketMode = false;   // "Selvantis" <UserID>
    bool updateOnly = false;   // <any> "Update"
    QString userID;
    QString productID;         // the first argument, handed to the base-data update
    static CommandLine Parse(const QStringList &arguments);  // arguments without the program name
    // The first argument that is an option the program does not know (one that begins with "-", besides -h, --help
    // and --version, which are answered first); empty when there is none. With longOnly, before Qt has taken its
    // own options (which have one dash, such as -platform), only those that begin with "--". The two-argument
    // lines above are taken as they stand, whatever their arguments.
    static QString UnknownOption(const QStringList &arguments, bool longOnly = false);
};

class Startup
{
public:
    struct Hooks {
        std::function<void()> showSplash;            // shown and painted once
        std::function<void()> closeSplash;
        std::function<void()> createMicroplateModel;
        std::function<bool()> login;                 // false: cancelled
        std::function<void(const QString &productID)> runBaseDataUpdate;  // update-only run, behind the wait form
        std::function<int()> runMainWindow;          // creates the main window and runs the loop
        std::function<void(const QString &)> setTitle;
        // Claims the automation object once the main window's event loop runs (after the login, never in the
        // update-only run), so that a hand-over always finds a user and the main window.
        std::function<void()> registerAutomation;
    };

    explicit Startup(Hooks hooks);
    ~Startup();

    static QString MutexName() { return QStringLiteral("残留农药检测仪软件系统"); }
    // The name of the program's desktop entry (without ".desktop"), under which the desktop groups its windows.
    static QString DesktopFileName() { return QStringLiteral("org.quillfield.Quillfield"); }
    // The program's own icon, which every window without an icon of its own shows (the main window, its MDI
    // children, dialogs), and the desktop entry's name.
    static void SetDesktopIdentity();
    // The single-instance lock of the session (in its runtime folder); the program folder has a lock of its own.
    static QString LockFilePath();

    // Runs the whole sequence; the process exit code.
    int Run(const QStringList &arguments);
    TdmPublic *dataModule() const { return dm_.get(); }

private:
    // Takes the program folder's lock; false after telling why the start cannot go on (the folder is in use by a
    // running program, or cannot be written).
    bool lockProgramFolder();

    Hooks hooks_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<ProgramFolderLock> folderLock_;
    std::unique_ptr<TdmPublic> dm_;
};
