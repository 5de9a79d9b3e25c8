#pragma once
// The windows' long work in tests: a runner that starts a work as a window does, on its worker but without a
// window; a wait for every started work to have ended and been delivered (its messages shown, its file opened); and
// a hold that keeps a work at its first step while the test looks at the window. The waits are for events, not for
// a time: their bounds only keep a broken test from hanging.
#include "foundation/data/BackgroundTask.h"

#include <QMutex>
#include <QWaitCondition>
#include <QStringList>
#include <atomic>
#include <functional>

namespace Tasks {
TaskRunner Runner();
// True once no work runs any more.
bool WaitAll();

// Installed while it lives: the first step a work reports (on its worker), or the first that `at` picks, waits
// until release().
class HeldStep : public BackgroundTask::Observer
{
public:
    explicit HeldStep(std::function<bool(qint64 done, qint64 total)> at = {});
    ~HeldStep() override;
    // Runs the main thread's events until a work is held; false when none came.
    bool waitHeld();
    // Whether a work is held (or was, before release()).
    bool held() const { return heldSeen_.load(); }
    void release();
    void stepped(qint64 done, qint64 total) override;

private:
    std::function<bool(qint64, qint64)> at_;
    QMutex mutex_;
    QWaitCondition released_;
    bool held_ = false, free_ = false;
    std::atomic_bool heldSeen_{false};
};

// Installed while it lives: every step the works report, in order, as "done/total".
class RecordedSteps : public BackgroundTask::Observer
{
public:
    RecordedSteps();
    ~RecordedSteps() override;
    QStringList steps() const;
    void stepped(qint64 done, qint64 total) override;

private:
    mutable QMutex mutex_;
    QStringList steps_;
};
}  // namespace Tasks
