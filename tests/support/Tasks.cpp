#include "tests/support/Tasks.h"

#include <QCoreApplication>
#include <QTest>

namespace Tasks {

TaskRunner Runner()
{
    return [](const QString &, BackgroundTask::Work work, BackgroundTask::Done done) {
        BackgroundTask::Start(nullptr, std::move(work), std::move(done));
        return true;
    };
}

bool WaitAll()
{
    const bool ended = QTest::qWaitFor([] { return BackgroundTask::RunningCount() == 0; }, 60000);
    // What the end posted on (a box, an opener) runs too.
    QCoreApplication::processEvents();
    return ended;
}

HeldStep::HeldStep()
{
    BackgroundTask::SetObserver(this);
}

HeldStep::~HeldStep()
{
    release();
    BackgroundTask::SetObserver(nullptr);
}

bool HeldStep::waitHeld()
{
    return QTest::qWaitFor([this] { return heldSeen_.load(); }, 60000);
}

void HeldStep::release()
{
    QMutexLocker lock(&mutex_);
    free_ = true;
    released_.wakeAll();
}

void HeldStep::stepped(qint64, qint64)
{
    QMutexLocker lock(&mutex_);
    if (held_ || free_)
        return;  // only the first step of the first work waits
    held_ = true;
    heldSeen_ = true;
    while (!free_)
        released_.wait(&mutex_);
}

}  // namespace Tasks
