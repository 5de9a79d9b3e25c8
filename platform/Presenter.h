#pragma once
// Every modal moment of the program (message boxes, file dialogs, input boxes) goes through the current
// presenter. The program installs one that shows real dialogs; a test installs a scripted one. It sits at the
// bottom of the layering, so that every directory, the report preview included, asks the user through it.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo, OkCancel, SaveDontSaveCancel };
// The answers of a box that asks before unsaved work goes: "保存", "不保存", "取消".
enum class SaveAnswer { Save, DontSave, Cancel };

struct MessageRequest {
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // The window the box speaks for: the box is its child and opens over it. Left empty, it is the window the
    // user works in (foundation/widgets/DialogOwner).
    QWidget *owner = nullptr;
};

struct FileRequest {
    QString title;
    QString directory;    // folder first shown
    QString fileName;     // name proposed
    QString filter;       // "描述(*.ext)|*.ext" pairs as the program writes them
    QString defaultExt;
};

class Presenter
{
public:
    virtual ~Presenter();
    // True for Yes or OK (or "保存"); a box with only OK returns true.
    virtual bool message(const MessageRequest &request) = 0;
    // The question before unsaved work goes (closing a window that holds it), with "保存", "不保存" and "取消";
    // Esc and closing the box cancel.
    virtual SaveAnswer askSave(const MessageRequest &request) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(const FileRequest &request) = 0;
    virtual QString saveFileName(const FileRequest &request) = 0;
    virtual QString directory(const QString &title, const QString &start) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &value) = 0;
    // The colour dialog on a stored colour number (0x00BBGGRR, or a system colour with the top byte set); the
    // chosen colour's number, nullopt when cancelled.
    virtual std::optional<int> chooseColor(int color) = 0;

    // The calling thread's presenter where one is installed for it, else the installed one.
    static Presenter &current();
    // Installs a presenter (not owned); nullptr restores the headless one.
    static void install(Presenter *presenter);
    // A presenter for the calling thread alone (a worker's, which asks the main thread), in place of the installed
    // one; nullptr removes it.
    static void installForThread(Presenter *presenter);
};

// Used where no window system is available: writes each message to standard error and answers No/Cancel.
class HeadlessPresenter : public Presenter
{
public:
    bool message(const MessageRequest &request) override;
    SaveAnswer askSave(const MessageRequest &request) override;
    QString openFileName(const FileRequest &request) override;
    QString saveFileName(const FileRequest &request) override;
    QString directory(const QString &title, const QString &start) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &value) override;
    std::optional<int> chooseColor(int color) override;
};
