#pragma once
// A presenter that answers from a script. Boxes with only OK are acknowledged and recorded; every question, file
// dialog and input box takes the next queued answer, which must be of its kind, and one that finds the queue empty
// fails the test at once (answering No/Cancel) instead of blocking.
#include "platform/Presenter.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <variant>

class ScriptedPresenter : public Presenter
{
public:
    struct Shown {
        QString caption;
        QString text;
        MessageButtons buttons;
        MessageIcon icon = MessageIcon::None;
        // The window the box would be a child of and open over (the caller's, else the one the user works in).
        QPointer<QWidget> owner;
    };

    void answer(bool yes) { answers_.push_back(yes); }
    // The answer of a box that asks before unsaved work goes ("保存", "不保存", "取消").
    void answerSave(SaveAnswer choice) { answers_.push_back(choice); }
    void answerFile(const QString &path) { answers_.push_back(path); }
    void answerInput(std::optional<QString> text) { answers_.push_back(std::move(text)); }
    // The colour dialog's answer: a colour number, or nullopt for a cancel.
    void answerColor(std::optional<int> color) { answers_.push_back(ColorAnswer{color}); }

    // Runs as each message box comes up, before it is answered: what a test checks while the box is open.
    std::function<void(const Shown &)> whileShown;

    const QList<Shown> &shown() const { return shown_; }
    QStringList texts() const;
    QString lastText() const { return shown_.isEmpty() ? QString() : shown_.last().text; }
    bool pendingAnswers() const { return !answers_.empty(); }
    void clear();

    bool message(const MessageRequest &request) override;
    SaveAnswer askSave(const MessageRequest &request) override;
    QString openFileName(const FileRequest &request) override;
    QString saveFileName(const FileRequest &request) override;
    QString directory(const QString &title, const QString &start) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &value) override;
    std::optional<int> chooseColor(int color) override;

    QList<FileRequest> fileRequests;
    QList<int> colorRequests;  // the colour each colour dialog opened on

private:
    struct ColorAnswer {
        std::optional<int> color;
    };
    using Answer = std::variant<bool, QString, std::optional<QString>, ColorAnswer, SaveAnswer>;
    template <typename T> std::optional<T> take(const QString &what);

    std::deque<Answer> answers_;
    QList<Shown> shown_;
};
