/*
 * Holds the channel window's reading arithmetic and its texts. An Averager sums readings until
 * Size of them arrive and then hands back their averages. The calibration pair value0/value100
 * maps raw values linearly to percent transmittance and back. ΔA compares two transmittances by
 * decimal logarithm. The status, legend and empty-phase texts are assembled from these numbers.
 * Apart from each Averager's sums, nothing here keeps state between calls.
 */
#include "pesticide/ChannelReadings.h"

#include "foundation/text/NumberText.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace ChannelReadings {

bool Averager::add(double &x, double &y)
{
    sumX_ += x;
    sumY_ += y;
    // The pre-increment counts this reading before the test. With Size 1 the first reading already
    // fills the window: x comes back rounded to three decimals and y comes back unchanged.
    if (++count_ < Size)
        return false;
    x = NumberText::rounded(sumX_ / Size, 3);
    y = sumY_ / Size;
    // The sums are reset before returning, so no reading carries into the next window.
    clear();
    return true;
}

void Averager::clear()
{
    sumX_ = 0;
    sumY_ = 0;
    count_ = 0;
}

double Transmittance(double raw, double value0, double value100)
{
    // Example: raw 55 with value0 5 and value100 105 gives 50 * 100 / 100 = 50 %.
    return (raw - value0) * 100 / (value100 - value0);
}

double RawOf(double transmittance, double value0, double value100)
{
    return value0 + (value100 - value0) * transmittance / 100;
}

double DeltaA(double t0, double t)
{
    // Example: T0 80 and T 40 give lg 80 − lg 40 ≈ 0.30. If either side is zero or negative the
    // result is 0, and no logarithm is taken.
    return t0 > 0 && t > 0 ? std::log10(t0) - std::log10(t) : 0;
}

QString PhaseText(double t0, double t)
{
    return QStringLiteral("%1, %2 差值:%3 ΔA:%4")
        .arg(NumberText::fixed(t0, 2), NumberText::fixed(t, 2), NumberText::fixed(t0 - t, 2),
             NumberText::fixed(DeltaA(t0, t), 2));
}

QString MainStatusText(const QString &controlText, const QString &sampleText)
{
    return QStringLiteral("对照：{") + controlText + QStringLiteral("}  样品：{") + sampleText + QLatin1Char('}');
}

QString StatusHint(const QString &controlText, const QString &sampleText, bool samplePhase)
{
    QString hint = QStringLiteral("对照：") + controlText;
    if (samplePhase)
        hint += QStringLiteral(" 样品：") + sampleText;
    return hint;
}

QString LegendText(const QString &lastValueText)
{
    QString text = lastValueText;
    text.remove(QLatin1Char(','));
    const auto x = NumberText::toDouble(text);
    // Text that is no number comes back with its commas already removed. For example, "1,000"
    // becomes 1000 and the legend shows A3.00.
    if (!x)
        return text;
    if (*x > 0)
        return QStringLiteral("A") + NumberText::fixed(std::log10(*x), 2);
    return QStringLiteral("---");
}

QString ResultPendingText(int channel, bool controlDone, bool calibration)
{
    const QString analysis = !controlDone ? QStringLiteral("对照分析")
                             : calibration ? QStringLiteral("样品农药标定")
                                           : QStringLiteral("样品分析");
    return QStringLiteral("第%1通道的%2还没有完成，还没有检测结果！").arg(channel).arg(analysis);
}

namespace {

QString emptyPhaseText(const EmptyPhase &phase)
{
    const QString what = phase.sample ? QStringLiteral("样品分析在检测时间内没有收到仪器读数，没有检测结果")
                                      : QStringLiteral("对照分析在检测时间内没有收到仪器读数，对照无效");
    const QString cause =
        phase.refusedBlocks > 0
            ? QStringLiteral("串口上的仪器发来的数据不是“设备设置”中所选仪器（%1）的格式，请在“设置”菜单的“设备设置”中"
                             "选择串口上实际连接的仪器")
                  .arg(phase.instrument)
            : QStringLiteral("请检查仪器是否已连接并在检测，以及“设备设置”中所选仪器（%1）是否与串口上连接的仪器相符")
                  .arg(phase.instrument);
    return QStringLiteral("第%1通道：%2。%3").arg(phase.channel).arg(what, cause);
}

}  // namespace

QString EmptyPhaseNotice(const EmptyPhase &phase, const QTime &time)
{
    return time.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + emptyPhaseText(phase);
}

QString EmptyPhaseLog(const EmptyPhase &phase)
{
    return emptyPhaseText(phase) +
           QStringLiteral("（仪器类型 %1；驱动拒收的数据块 %2 个）").arg(phase.driverType).arg(phase.refusedBlocks);
}

double TimeAxisEnd(double checkSeconds, double lastTime)
{
    // Example: a check time of 180 s with a last point at 181.2 s ends the axis at 182. An empty
    // chart (0 and 0) still gets a one-second axis.
    return std::max({1.0, checkSeconds, std::ceil(lastTime)});
}

}  // namespace ChannelReadings
