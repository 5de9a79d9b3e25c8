#pragma once
// Runs steps one after another with a pause after each, on the event loop (a single-shot timer chain), so the
// window stays responsive; then the finishing step. Starting again while a run is going on is refused.
#include <QObject>
#include <QTimer>
#include <functional>

class PacedSequence : public QObject
{
    Q_OBJECT
public:
    explicit PacedSequence(int pauseMs, QObject *parent = nullptr);

    // Runs the first step at once; false when a run is still going on.
    bool start(QList<std::function<void()>> steps, std::function<void()> finished = {});
    bool running() const { return index_ >= 0; }
    // The pause timer (tests fire it instead of waiting).
    QTimer &timer() { return timer_; }
    // What the pause timer does: the next step, or the end after the last pause.
    void advance();

private:
    QTimer timer_;
    QList<std::function<void()>> steps_;
    std::function<void()> finished_;
    int index_ = -1;
};
