/*
 * Runs work on the application's main thread inside guard, which logs any exception under the
 * given category instead of letting it escape. post always queues the work on the application
 * object; run calls it directly when the caller already is on the main thread.
 */
#include "exchange/MainThread.h"

#include "foundation/settings/Mylog.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

namespace MainThread {

namespace {
std::function<void()> guard(std::function<void()> work, const QString &logCategory)
{
    return [work = std::move(work), logCategory] {
        try {
            work();
        } catch (const std::exception &e) {
            Mylog::WriteQuietly(QString::fromUtf8(e.what()), logCategory);
        } catch (...) {
            Mylog::WriteQuietly(QStringLiteral("unknown exception"), logCategory);
        }
    };
}
}  // namespace

void post(std::function<void()> work, const QString &logCategory)
{
    auto guarded = guard(std::move(work), logCategory);
    // Without an application object there is no event loop to deliver queued work, so it runs at
    // once on the caller's thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(guarded), Qt::QueuedConnection);
    else
        guarded();
}

void run(std::function<void()> work, const QString &logCategory)
{
    QCoreApplication *app = QCoreApplication::instance();
    // With no application object, run also executes the work inline, just as post does.
    if (!app || QThread::currentThread() == app->thread())
        guard(std::move(work), logCategory)();
    else
        post(std::move(work), logCategory);
}

}  // namespace MainThread
