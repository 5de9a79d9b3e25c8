/*
 * Keeps the listener and its last done and total per thread. A Scope saves and replaces them, then
 * restores them when it ends. Advance therefore counts on from the last Step reported under the
 * current listener.
 */
#include "platform/WorkProgress.h"

namespace WorkProgress {

namespace {
thread_local Listener *listener = nullptr;
thread_local qint64 lastDone = 0;
thread_local qint64 lastTotal = 0;
}  // namespace

Scope::Scope(Listener *l)
    : previous_(listener)
    , done_(lastDone)
    , total_(lastTotal)
{
    listener = l;
    lastDone = lastTotal = 0;
}

Scope::~Scope()
{
    listener = previous_;
    lastDone = done_;
    lastTotal = total_;
}

void Step(qint64 done, qint64 total)
{
    if (!listener)
        return;
    lastDone = done;
    lastTotal = total;
    listener->stepped(done, total);
}

void Advance(qint64 steps)
{
    if (listener)
        Step(lastDone + steps, lastTotal);
}

void Describe(const QString &steps)
{
    if (listener)
        listener->described(steps);
}

}  // namespace WorkProgress
