/*
 * Steps one frame per tick, wraps after the last frame and counts cycles toward the time-out.
 */
#include "foundation/shell/WaitAnimation.h"

TWaitAnimation::Step TWaitAnimation::Tick()
{
    Step step;
    step.frame = index_;
    ++index_;
    if (index_ > FrameCount - 1) {
        index_ = 0;
        ++cycles_;
    }
    step.timedOut = cycles_ > MaxCycles;
    return step;
}
