#include "exchange/MainThread.h"

#include "foundation/Mylog.h"

#include <QCoreApplication>
#include <exception>

namespace MainThread {

void post(std::function<void()> work, const QString &logCategory)
{
    auto guarded = [work = std::move(work), logCategory] {
        try {
            work();
        } catch (const std::exception &e) {
            Mylog::WriteQuietly(QString::fromUtf8(e.what()), logCategory);
        } catch (...) {
            Mylog::WriteQuietly(QStringLiteral("unknown exception"), logCategory);
        }
    };
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(guarded), Qt::QueuedConnection);
    else
        guarded();
}

}  // namespace MainThread
