/*
 * Runs queued send steps on the event loop, with a single-shot timer for each pause and a marker
 * item that calls a train's ending. enqueue appends a train and starts run when no pause is
 * waiting. run works through the items until a pause arms the timer, whose timeout calls run
 * again.
 */
#include "instruments/PacedSendQueue.h"

#include "foundation/settings/Clock.h"

PacedSendQueue::PacedSendQueue(Perform perform, Guard guard, QObject *parent)
    : QObject(parent)
    , perform_(std::move(perform))
    , guard_(std::move(guard))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { run(); });
}

void PacedSendQueue::enqueue(const PacedTrain &train, std::function<void()> finished)
{
    for (const PacedStep &step : train)
        items_.push_back({step, {}, false});
    items_.push_back({PacedStep::pause(0), std::move(finished), true});
    if (!timer_.isActive())
        run();
}

void PacedSendQueue::clear()
{
    timer_.stop();
    items_.clear();
}

void PacedSendQueue::run()
{
    // A step's work may queue a further train; the loop below takes it in turn.
    if (running_)
        return;
    running_ = true;
    while (!items_.empty() && !timer_.isActive()) {
        Item item = std::move(items_.front());
        items_.pop_front();
        if (item.marker) {
            if (item.finished)
                guard_(item.finished);
            continue;
        }
        if (item.step.kind != PacedStep::Pause) {
            guard_([&] { perform_(item.step); });
            continue;
        }
        if (item.step.ms <= 0)
            continue;
        // A frozen clock is only moved forward, and the queue goes on at the next turn of the
        // event loop.
        if (Clock::isFrozen()) {
            Clock::advance(item.step.ms);
            timer_.start(0);
        } else {
            timer_.start(item.step.ms);
        }
    }
    running_ = false;
}
