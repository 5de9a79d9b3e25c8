#pragma once
// What handling a hostile input cost the test process: wall time and the growth of its peak memory. Tests hold
// them to generous bounds only, far above what a loaded machine needs, so that they catch a runaway input (a
// loop over billions of rows, a parse that inflates to gigabytes), never a slow machine.
#include <QElapsedTimer>
#include <QtGlobal>

class InputCost
{
public:
    static constexpr qint64 GenerousMs = 60000;
    static constexpr qint64 GenerousMb = 512;

    InputCost();
    qint64 elapsedMs() const { return timer_.elapsed(); }
    // How far the process's peak resident size rose since construction, in MiB (0 when an earlier peak was higher).
    qint64 peakGrowthMb() const;

private:
    static qint64 peakKb();
    QElapsedTimer timer_;
    qint64 startPeakKb_;
};
