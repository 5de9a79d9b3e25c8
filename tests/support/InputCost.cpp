/*
 * Stores the peak resident size at construction; peakGrowthMb subtracts it from the current peak,
 * rounding down to MiB.
 */
#include "tests/support/InputCost.h"

#include <sys/resource.h>

InputCost::InputCost()
    : startPeakKb_(peakKb())
{
}

qint64 InputCost::peakGrowthMb() const
{
    return (peakKb() - startPeakKb_) / 1024;
}

qint64 InputCost::peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}
