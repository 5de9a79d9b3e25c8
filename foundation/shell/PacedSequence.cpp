/*
 * Steps run from one single-shot timer: start runs the first step at once, each step rearms the
 * timer, and its timeout calls advance for the next one. index_ of -1 means idle.
 */
#include "foundation/shell/PacedSequence.h"

#include "foundation/settings/Mylog.h"

#include <exception>

PacedSequence::PacedSequence(int pauseMs, QObject *parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(pauseMs);
    connect(&timer_, &QTimer::timeout, this, &PacedSequence::advance);
}

bool PacedSequence::start(QList<std::function<void()>> steps, std::function<void()> finished)
{
    if (running())
        return false;
    steps_ = std::move(steps);
    finished_ = std::move(finished);
    index_ = 0;
    advance();
    return true;
}

void PacedSequence::advance()
{
    if (index_ < 0)
        return;
    timer_.stop();
    if (index_ < steps_.size()) {
        // The index moves on before the step runs, so a step that calls advance itself goes on to
        // the next step rather than repeating.
        const auto step = steps_[index_++];
        try {
            if (step)
                step();
        } catch (const std::exception &e) {
            Mylog::WriteQuietly(QString::fromUtf8(e.what()), QStringLiteral("PacedSequence"));
        }
        timer_.start();
        return;
    }
    // Idle is set and finished_ emptied before the finishing step runs, so that step can start a
    // new run.
    index_ = -1;
    steps_.clear();
    const auto finished = std::move(finished_);
    finished_ = {};
    if (finished)
        finished();
}
