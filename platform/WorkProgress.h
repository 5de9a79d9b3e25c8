#pragma once
// How far the calling thread's work got, for whoever follows it: a window's worker (BackgroundTask) shows it beside
// the window, and the report library hands its steps across the boundary to the program that called it. The code
// that makes the steps (a package's rows, a statement's rows, a layout's pages) reports them here without knowing
// who listens; with no listener a report costs a look at a thread-local pointer.
#include <QString>

namespace WorkProgress {

class Listener
{
public:
    virtual ~Listener() = default;
    // `done` of `total` steps; a total of 0 or less has no measure (the bar only moves).
    virtual void stepped(qint64 done, qint64 total) = 0;
    // What the steps count from now on, as the operator reads it beside the bar: "%1" stands for the steps done,
    // "%2" for the steps in all ("已读 %1 / %2 条"). Empty: the bar alone.
    virtual void described(const QString &steps) = 0;
};

// Makes `listener` hear the calling thread's steps while the scope lives; an inner scope takes the place of the
// outer one until it ends.
class Scope
{
public:
    explicit Scope(Listener *listener);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    Listener *previous_;
    qint64 done_, total_;
};

// `done` of `total` steps.
void Step(qint64 done, qint64 total);
// `steps` more than the last report, of the same total: code that makes a part of the steps (each row a package
// writes, each row a statement counts) need not know where its part begins.
void Advance(qint64 steps = 1);
void Describe(const QString &steps);

}  // namespace WorkProgress
