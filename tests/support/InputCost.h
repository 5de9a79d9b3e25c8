#pragma once
// What handling a hostile input cost the test process in memory: the growth of its peak. Tests hold it to a generous
// bound only, far above what any machine needs, so that it catches a parse that inflates to gigabytes. Time is not
// held to a bound here: a runaway loop ends in the test run's time-out, and speed is measured in bench/.
#include <QtGlobal>

class InputCost
{
public:
    static constexpr qint64 GenerousMb = 512;

    InputCost();
    // How far the process's peak resident size rose since construction, in MiB (0 when an earlier peak was higher).
    qint64 peakGrowthMb() const;

private:
    static qint64 peakKb();
    qint64 startPeakKb_;
};
