#pragma once
// The component's paced send queue: request trains whose instruments need pauses between the requests go out step
// by step on the event loop instead of sleeping on the main thread. Trains run one after another in the order
// they were queued. A pause waits on the component's clock: the real time normally, and while a test has frozen
// the clock the pause only moves it (as the component's own sleeps do), so a test never waits for a train.
#include "instruments/drivers/Driver.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

class PacedSendQueue : public QObject
{
public:
    // `perform` carries out a send step; `guard` runs a piece of the queue's work so that nothing escapes the
    // event loop (the component's error report).
    using Perform = std::function<void(const PacedStep &)>;
    using Guard = std::function<void(const std::function<void()> &)>;
    PacedSendQueue(Perform perform, Guard guard, QObject *parent = nullptr);

    // Appends a train; when the queue is idle its first steps run at once, up to the first pause.
    void enqueue(const PacedTrain &train, std::function<void()> finished = {});
    // A train is still going out (a pause included).
    bool busy() const { return !items_.empty() || timer_.isActive(); }
    // Drops every waiting step and ending without running them (the link was closed).
    void clear();

private:
    struct Item {
        PacedStep step;
        std::function<void()> finished;  // set on the marker that ends a train
        bool marker = false;
    };
    void run();

    Perform perform_;
    Guard guard_;
    std::deque<Item> items_;
    QTimer timer_;
    bool running_ = false;
};
