#pragma once
// What a channel window makes of one reading of its instrument channel: the averaging window (one reading per
// window), the time rounded to milliseconds, the transmittance from the channel's raw 0 % and 100 % values, and
// the texts of its status panels and chart legend.
#include <QString>

class QTime;

namespace ChannelReadings {

// A channel whose 100 value does not exceed its 0 value by more than this cannot be measured.
constexpr double MinCalibrationSpan = 3;
inline bool CalibrationUsable(double value0, double value100) { return value100 - value0 > MinCalibrationSpan; }

// The averaging window of readings. add() returns true when the window is full and then replaces x (rounded to
// three decimals) and y by the window's averages.
class Averager
{
public:
    static constexpr int Size = 1;
    bool add(double &x, double &y);
    void clear();
    int count() const { return count_; }

private:
    double sumX_ = 0;
    double sumY_ = 0;
    int count_ = 0;
};

double Transmittance(double raw, double value0, double value100);
// The raw value of a transmittance (the inverse of Transmittance).
double RawOf(double transmittance, double value0, double value100);
// ΔA = lg T0 − lg T when both are positive, else 0.
double DeltaA(double t0, double t);
// "%.2f, %.2f 差值:%.2f ΔA:%.2f" of T0, T, T0 − T and ΔA.
QString PhaseText(double t0, double t);
// "对照：{control}  样品：{sample}": the main window's status while a phase runs.
QString MainStatusText(const QString &controlText, const QString &sampleText);
// The hint of the window's status bar.
QString StatusHint(const QString &controlText, const QString &sampleText, bool samplePhase);
// The legend of a series from the text of its last value: "A" and lg x with two decimals when the number (commas
// removed) is positive, "---" otherwise; a text that is no number is shown without its commas.
QString LegendText(const QString &lastValueText);
// What the result action tells the operator while the channel has no finished control and sample: which analysis
// has not finished yet (the sample one is a calibration in calibration mode).
QString ResultPendingText(int channel, bool controlDone, bool calibration);
// A phase that ran its time without a single reading, as the channel tells it: in its status line and the main
// window's status bar (the notice, with the time) and in the log. The likely cause is named: blocks that the driver
// refused mean a tester of another type on the port than the one set in 设备设置; none at all, a tester that does
// not measure or is not connected.
struct EmptyPhase {
    int channel = 0;
    bool sample = false;       // the sample phase (a calibration run included), else the control
    QString instrument;        // the instrument set in the device options, as the dialog shows it
    QString driverType;        // its driver type, for the log
    int refusedBlocks = 0;     // blocks the driver refused since the channels opened
};
QString EmptyPhaseNotice(const EmptyPhase &phase, const QTime &time);
QString EmptyPhaseLog(const EmptyPhase &phase);
inline QString EmptyPhaseCategory() { return QStringLiteral("NoReadings"); }

// Where the chart's time axis ends: at the check time, or at the whole second after the last point shown when a
// point lies later (a reading that came just before the timer ended the phase, a longer stored control).
double TimeAxisEnd(double checkSeconds, double lastTime);

}  // namespace ChannelReadings
