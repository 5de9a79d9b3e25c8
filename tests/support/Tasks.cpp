/*
 * Gives tests control over BackgroundTask works. Runner starts each work with no owner and always
 * reports it as started. WaitAll polls the running count and then processes the events a work's
 * end posted. HeldStep and RecordedSteps install themselves through SetObserver and reset it to
 * null when destroyed; their stepped runs on worker threads, so their state is guarded by a mutex.
 */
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

HeldStep::HeldStep(std::function<bool(qint64, qint64)> at)
    : at_(std::move(at))
{
    BackgroundTask::SetObserver(this);
}

HeldStep::~HeldStep()
{
    // Releases first, so a worker still waiting in stepped is let go before the mutex and
    // condition it waits on are destroyed.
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

void HeldStep::stepped(qint64 done, qint64 total)
{
    QMutexLocker lock(&mutex_);
    // held_ stays true after release and free_ lets every later step pass, so at most one step
    // ever waits.
    if (held_ || free_ || (at_ && !at_(done, total)))
        return;  // only the first step (that `at` picks) of the first work waits
    held_ = true;
    // Atomic, so waitHeld can read it on the main thread while the worker holds mutex_.
    heldSeen_ = true;
    // The loop covers spurious wakeups; wait gives up mutex_ while blocked, so release() can take
    // it.
    while (!free_)
        released_.wait(&mutex_);
}

RecordedSteps::RecordedSteps()
{
    BackgroundTask::SetObserver(this);
}

RecordedSteps::~RecordedSteps()
{
    BackgroundTask::SetObserver(nullptr);
}

QStringList RecordedSteps::steps() const
{
    QMutexLocker lock(&mutex_);
    return steps_;
}

void RecordedSteps::stepped(qint64 done, qint64 total)
{
    QMutexLocker lock(&mutex_);
    steps_ << QStringLiteral("%1/%2").arg(done).arg(total);
}

}  // namespace Tasks
