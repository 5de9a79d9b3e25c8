/*
 * Decides which presenter answers a modal request: one set for the calling thread comes first,
 * then the one installed for the whole program, then a headless fallback that lives as long as the
 * program. The headless answers write each message to standard error and decline every choice.
 */
#include "platform/Presenter.h"

#include <QTextStream>
#include <atomic>

namespace {
HeadlessPresenter headlessPresenter;
// Atomic because install may run on one thread while workers call current on others; the
// thread_local slot needs no guard.
std::atomic<Presenter *> installedPresenter{nullptr};
thread_local Presenter *threadPresenter = nullptr;
}  // namespace

Presenter::~Presenter() = default;

Presenter &Presenter::current()
{
    if (threadPresenter)
        return *threadPresenter;
    Presenter *p = installedPresenter.load();
    return p ? *p : headlessPresenter;
}

void Presenter::install(Presenter *presenter)
{
    installedPresenter.store(presenter);
}

void Presenter::installForThread(Presenter *presenter)
{
    threadPresenter = presenter;
}

bool HeadlessPresenter::message(const MessageRequest &request)
{
    QTextStream(stderr) << request.caption << ": " << request.text << Qt::endl;
    // Only a box with just OK counts as accepted; YesNo, OkCancel and SaveDontSaveCancel all
    // answer false.
    return request.buttons == MessageButtons::Ok;
}

SaveAnswer HeadlessPresenter::askSave(const MessageRequest &request)
{
    message(request);
    return SaveAnswer::Cancel;
}

QString HeadlessPresenter::openFileName(const FileRequest &)
{
    return {};
}

QString HeadlessPresenter::saveFileName(const FileRequest &)
{
    return {};
}

QString HeadlessPresenter::directory(const QString &, const QString &)
{
    return {};
}

std::optional<QString> HeadlessPresenter::inputText(const QString &, const QString &, const QString &)
{
    return std::nullopt;
}

std::optional<int> HeadlessPresenter::chooseColor(int)
{
    return std::nullopt;
}
