#pragma once
// What the main window asks of a pesticide channel window: its channel, whether it analyses, and the commands of
// the 32-channel control panel and of a lost link. The channel window implements it beside its QWidget base.
class QString;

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
};
