#pragma once
// What the main window asks of a pesticide channel window: its channel, whether it analyses, and the commands of
// the 32-channel control panel and of a lost link. The channel window implements it beside its QWidget base.
#include <QList>
#include <QString>

class QTime;

class ChannelWindow
{
public:
    virtual ~ChannelWindow() = default;
    virtual int ChannelNo() const = 0;
    // Its status timer runs.
    virtual bool IsAnalysing() const = 0;
    virtual void BeginContrast() = 0;             // actBeginContrast
    virtual void BeginSample() = 0;               // actBeginSample
    virtual void AdjustQuietly(const QString &text) = 0;  // the adjustment with QuietAdjust set around it
    virtual void EndAnalysis() = 0;               // actEnd
    virtual void StopAnalysis() = 0;
    // One reading of the channel from the instrument component (x: seconds since the channel was opened, y: raw
    // value). The window averages it, turns it into transmittance and writes both back, as the component keeps
    // them as the channel's last values.
    virtual void ReceiveCheckdata(double &x, double &y) = 0;
    // Tells the operator in the window's status line why its analysis was stopped without him; the text stays
    // until the next analysis starts.
    virtual void ShowStopNotice(const QString &text) = 0;
};

// An analysis that ended because the instrument fell silent: an unattended station learns of it without a box
// that waits for an answer, in the stopped window, in the main window's status bar and in the log.
namespace AnalysisStop {

enum class Cause {
    Silence,   // the tester stopped answering and the retries of the component are used up
    LinkLost,  // the serial line failed (a pulled cable, an unplugged adapter) and could not be opened again
};

// The stopped window's notice: "10:42:05 第3通道：仪器停止应答，分析已停止".
QString ChannelNotice(int channel, const QTime &time, Cause cause);
// The main window's status, the channels in ascending order: "10:42:05 仪器停止应答，第1、3通道分析已停止".
QString MainNotice(const QList<int> &channels, const QTime &time, Cause cause);
// The log record of one stopped channel (the log keeps the time); the link's own error text follows when known.
QString LogText(int channel, Cause cause, const QString &linkFault);
inline QString LogCategory() { return QStringLiteral("AnalysisStopped"); }

}  // namespace AnalysisStop
