#pragma once
// The windows' long work in tests: a runner that starts a work as a window does, on its worker but without a
// window; a wait for every started work to have ended and been delivered (its messages shown, its file opened); and
// a hold that keeps a work at its first step while the test looks at the window. The waits are for events, not for
// a time: their bounds only keep a broken test from hanging.
#include "foundation/data/BackgroundTask.h"

#include <QMutex>
#include <QWaitCondition>
#include <atomic>

namespace Tasks {
TaskRunner Runner();
// True once no work runs any more.
bool WaitAll();

// Installed while it lives: the first step a work reports (on its worker) waits until release().
class HeldStep : public BackgroundTask::Observer
{
public:
    HeldStep();
    ~HeldStep() override;
    // Runs the main thread's events until a work is held; false when none came.
    bool waitHeld();
    void release();
    void stepped(qint64 done, qint64 total) override;

private:
    QMutex mutex_;
    QWaitCondition released_;
    bool held_ = false, free_ = false;
    std::atomic_bool heldSeen_{false};
};
}  // namespace Tasks
