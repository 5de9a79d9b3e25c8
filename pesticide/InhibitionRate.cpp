/*
 * Turns time and transmittance points into least-squares slopes and those slopes into an
 * inhibition rate. Points are filtered into SlopeSums, LeastSquaresSlope solves them, and
 * SlopeOrZero logs the case with no slope and gives 0. Compute then compares a control slope with
 * a sample slope that has been clamped and scaled, producing the rate. The calibration verdict and
 * the driver-to-provider mapping are separate lookups.
 */
#include "pesticide/InhibitionRate.h"

#include "foundation/settings/Mylog.h"
#include "instruments/DATACheckerTypes.h"

#include <algorithm>
#include <cmath>

namespace InhibitionRate {

namespace {
const QString SlopeCategory = QStringLiteral("CheckCalcKError");
}

std::optional<double> LeastSquaresSlope(const SlopeSums &s)
{
    // Worked example: points (0,100), (1,90), (2,80) give n=3, Σx=3, Σy=270, Σx²=5, Σxy=250. The
    // divisor is 15−9=6, the numerator 750−810=−60, so k=−10.
    const double n = double(s.n);
    const double divisor = n * s.sumX2 - s.sumX * s.sumX;
    // Equal times leave only rounding noise in the divisor: treat that as zero too.
    if (s.n < 2 || !(std::fabs(divisor) > 1e-12 * std::max(1.0, n * s.sumX2)))
        return std::nullopt;
    const double k = (n * s.sumXY - s.sumX * s.sumY) / divisor;
    // Very large sums can overflow to infinity or NaN even when the divisor passed the check; such
    // a slope counts as none.
    if (!std::isfinite(k))
        return std::nullopt;
    return k;
}

double SlopeOrZero(const SlopeSums &sums)
{
    if (const auto k = LeastSquaresSlope(sums))
        return *k;
    Mylog::WriteQuietly(QStringLiteral("Floating point division by zero (%1 points)").arg(sums.n), SlopeCategory);
    return 0;
}

double SlopeOfPoints(const QVector<QPointF> &points, double xFrom, double xTo)
{
    SlopeSums sums;
    for (const QPointF &p : points)
        if (xFrom < p.x() && p.x() < xTo)
            sums.add(p.x(), p.y());
    return SlopeOrZero(sums);
}

Window CommonWindow(std::optional<std::pair<double, double>> controlRange, const QVector<QPointF> &samplePoints)
{
    // Uses the first and last sample points as the series' start and end, so the points are
    // expected in time order.
    if (samplePoints.isEmpty())
        return {};
    // With no control range the control counts as (0,0), so xTo is at most 0 while xFrom is at
    // least 0. valid() is then always false.
    const auto control = controlRange.value_or(std::pair<double, double>{0, 0});
    Window w;
    w.xFrom = std::max(control.first, samplePoints.first().x());
    w.xTo = std::min(control.second, samplePoints.last().x());
    return w;
}

double PigmentFactor(double s0)
{
    // Example: S0=25 gives 2 and S0=50 gives exactly 1, so the factor runs continuously into the
    // "above 50" case. Any S0 below 1, including 0 and negatives, is held at 50, which keeps 50/s0
    // from dividing by zero.
    if (s0 > 50)
        return 1;
    if (s0 >= 1)
        return 50 / s0;
    return 50;
}

Outcome Compute(const Inputs &in)
{
    Outcome out;
    const double kc = in.controlSlope;
    // A control that does not fall failed, whatever the window: a rising control would otherwise make every
    // sample "fall faster" and pass with rate 0.
    if (kc >= 0) {
        out.controlFailed = true;
        out.rate = -1;
        return out;
    }
    // A rising sample is treated as flat before the factors are applied, so scaling can never turn
    // it negative.
    double ks = std::min(in.sampleSlope, 0.0);
    if (in.pigmentCorrection)
        ks *= PigmentFactor(in.firstSampleT);
    ks *= in.reagentFactor;
    out.sampleSlope = ks;
    // Example: Kc=−10 and Ks=−4 give Kc−Ks=−6, so the rate is 6·100/10=60. Ks=−12 gives +2 and
    // rate 0. A flat sample (Ks=0) gives 100.
    if (kc - ks > 0)
        out.rate = 0;
    else
        out.rate = std::fabs(kc - ks) * 100 / std::fabs(kc);
    return out;
}

CalibrationVerdict JudgeCalibrationRate(double rate)
{
    // Both bounds are inclusive for Usable: 30 and 70 pass, while 29.99 and 70.01 do not.
    if (rate > 70)
        return CalibrationVerdict::TooHigh;
    if (rate < 30)
        return CalibrationVerdict::TooLow;
    return CalibrationVerdict::Usable;
}

Provider ProviderForDriver(int driverType)
{
    switch (TDriverType(driverType)) {
    case TDriverType::RuiXin2:
    case TDriverType::RuiXin8:
        return {QStringLiteral("RUIXIN"), 5};
    case TDriverType::YXXPR8T:
        return {QStringLiteral("YXXPR8T"), 9};
    case TDriverType::XMLA:
        return {QStringLiteral("XMLA"), 14};
    default:
        return {QStringLiteral("TAVONT"), 0};
    }
}

}  // namespace InhibitionRate
