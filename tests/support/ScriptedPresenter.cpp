/*
 * Implements the Presenter calls by recording what each dialog showed and answering from the queue
 * that the answer* methods fill. Message and input boxes go into shown_ with their owner window,
 * while file and colour dialogs record their requests in the public lists. Every call except an
 * OK-only message takes one queued answer through take. take reports a test failure and gives
 * nullopt when the queue is empty or the front answer is of another type, and each caller turns
 * that into its negative default.
 */
#include "tests/support/ScriptedPresenter.h"

#include "foundation/widgets/DialogOwner.h"

#include <gtest/gtest.h>

template <typename T> std::optional<T> ScriptedPresenter::take(const QString &what)
{
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << what.toStdString();
        return std::nullopt;
    }
    // The front answer is consumed even when its type does not fit, so the next dialog gets the
    // answer after it.
    Answer a = answers_.front();
    answers_.pop_front();
    if (!std::holds_alternative<T>(a)) {
        ADD_FAILURE() << "queued answer does not fit the dialog: " << what.toStdString();
        return std::nullopt;
    }
    return std::get<T>(a);
}

QStringList ScriptedPresenter::texts() const
{
    QStringList out;
    for (const Shown &s : shown_)
        out << s.text;
    return out;
}

void ScriptedPresenter::clear()
{
    answers_.clear();
    shown_.clear();
    fileRequests.clear();
    colorRequests.clear();
}

bool ScriptedPresenter::message(const MessageRequest &request)
{
    shown_.append({request.caption, request.text, request.buttons, request.icon, DialogOwner::Of(request.owner)});
    // whileShown runs before any answer is taken, while the box counts as open.
    if (whileShown)
        whileShown(shown_.last());
    if (request.buttons == MessageButtons::Ok)
        return true;
    // A false answer and a missing or mismatched one both read as No.
    return take<bool>(request.caption + QStringLiteral(": ") + request.text).value_or(false);
}

SaveAnswer ScriptedPresenter::askSave(const MessageRequest &request)
{
    shown_.append({request.caption, request.text, request.buttons, request.icon, DialogOwner::Of(request.owner)});
    if (whileShown)
        whileShown(shown_.last());
    return take<SaveAnswer>(request.caption + QStringLiteral(": ") + request.text).value_or(SaveAnswer::Cancel);
}

QString ScriptedPresenter::openFileName(const FileRequest &request)
{
    fileRequests.append(request);
    return take<QString>(QStringLiteral("open file: ") + request.title).value_or(QString());
}

QString ScriptedPresenter::saveFileName(const FileRequest &request)
{
    fileRequests.append(request);
    return take<QString>(QStringLiteral("save file: ") + request.title).value_or(QString());
}

QString ScriptedPresenter::directory(const QString &title, const QString &)
{
    return take<QString>(QStringLiteral("directory: ") + title).value_or(QString());
}

std::optional<QString> ScriptedPresenter::inputText(const QString &caption, const QString &prompt, const QString &)
{
    shown_.append({caption, prompt, MessageButtons::OkCancel, MessageIcon::None, DialogOwner::Current()});
    // answerInput(nullopt) gives a cancel, and a missing or mismatched answer gives nullopt too;
    // input boxes do not call whileShown.
    return take<std::optional<QString>>(QStringLiteral("input: ") + prompt).value_or(std::nullopt);
}

std::optional<int> ScriptedPresenter::chooseColor(int color)
{
    colorRequests.append(color);
    const auto answer = take<ColorAnswer>(QStringLiteral("colour dialog"));
    // A queued nullopt colour and a missing answer both come back as nullopt, a cancel.
    return answer ? answer->color : std::nullopt;
}
