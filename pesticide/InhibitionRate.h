#pragma once
// The measuring core of a pesticide channel: least-squares slopes of the transmittance curves, the inhibition rate
// of a sample against its control, and the provider a channel instrument's rate is handed over as.
//
// In the enzyme method a working control's transmittance falls with time, so its slope is negative; an inhibiting
// sample falls more slowly. The rate is the part of the control's fall that the sample lacks.
#include <QPointF>
#include <QString>
#include <QVector>
#include <optional>

namespace InhibitionRate {

struct SlopeSums {
    qint64 n = 0;
    double sumX = 0, sumY = 0, sumX2 = 0, sumXY = 0;
    void add(double x, double y)
    {
        ++n;
        sumX += x;
        sumY += y;
        sumX2 += x * x;
        sumXY += x * y;
    }
};
// K = (n·Σxy − Σx·Σy) / (n·Σx² − (Σx)²); nullopt when fewer than two distinct times make the divisor zero.
std::optional<double> LeastSquaresSlope(const SlopeSums &sums);
// The slope of the points with xFrom < x < xTo (bounds exclusive); 0 when it cannot be computed, which is logged
// under "CheckCalcKError".
double SlopeOfPoints(const QVector<QPointF> &points, double xFrom, double xTo);
// 0 and a "CheckCalcKError" record for sums without a slope.
double SlopeOrZero(const SlopeSums &sums);

struct Window {
    double xFrom = 0;
    double xTo = -1;
    bool valid() const { return xTo > xFrom && xFrom >= 0; }
};
// The common time window of the stored control (its first and last time; none when it has no points) and the
// live sample series: the later of the two starts, the earlier of the two ends. Without control points the
// control's times count as 0; without sample points the window is empty.
Window CommonWindow(std::optional<std::pair<double, double>> controlRange, const QVector<QPointF> &samplePoints);

struct Inputs {
    double controlSlope = 0;   // Kc
    double sampleSlope = 0;    // Ks
    Window window;
    double firstSampleT = 100; // S0, transmittance of the first sample reading
    bool pigmentCorrection = false;  // [SystemOptions] AutoFixCheckrate "Y"
    double reagentFactor = 1;        // [ReagentOption] ReagentA
};
struct Outcome {
    bool controlFailed = false;
    double rate = 0;           // −1 when the control failed
    double sampleSlope = 0;    // Ks after clamping and the factors
};
// A control that does not fall (Kc ≥ 0) failed, over any window.
// A sample that rises counts as flat; the pigment correction and the reagent factor scale its slope. A sample that
// falls faster than its control shows no inhibition: rate 0.
Outcome Compute(const Inputs &in);

// The pigment correction factor for the first sample transmittance.
double PigmentFactor(double firstSampleT);

// A calibration run is usable only with a rate from 30 to 70.
enum class CalibrationVerdict { Usable, TooHigh, TooLow };
CalibrationVerdict JudgeCalibrationRate(double rate);

struct Provider {
    QString name;
    int kind = 0;
};
// By the instrument component's driver type: RuiXin2/RuiXin8 "RUIXIN" 5, YXXPR8T 9, XMLA 14, any other "TAVONT" 0.
Provider ProviderForDriver(int driverType);

}  // namespace InhibitionRate
