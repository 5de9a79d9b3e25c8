#pragma once
// What the windows outside the main window need of its instrument component: the driver type, whether a channel
// is analysing, activation of the link and their channel. The main window itself uses the fuller
// InstrumentComponent (app/mainwindow), which adapts the real component where the program is put together.
#include <QString>

class MainInstrument
{
public:
    virtual ~MainInstrument() = default;
    virtual int DriverType() const = 0;
    // Channel 1..8 open (an analysis is running).
    virtual bool ChannelOpened(int channel) const = 0;
    // Opens the link with the settings given; throws (std::exception) when the port cannot be opened.
    virtual void Activate() = 0;
    // Closes the link; throws when the component refuses (a channel still open).
    virtual void Deactivate() = 0;
    virtual bool Active() const = 0;
    // Opens channel 1..n for an analysis; throws (ECheckdateError or another std::exception whose text the channel
    // window interprets) when the channel cannot be used.
    virtual void OpenChannel(int channel) = 0;
    virtual void CloseChannel(int channel) = 0;

    // The main window's instrument while the main window exists; channel windows open and close their channel
    // through it. Null otherwise.
    static MainInstrument *attached();
    static void attach(MainInstrument *instrument);

    bool AnyChannelOpened() const
    {
        for (int channel = 1; channel <= 8; ++channel)
            if (ChannelOpened(channel))
                return true;
        return false;
    }
};

// Used where no instrument component is attached: the driver type of [System] DeviceIndicator (default 2), no
// channel ever open, activation only recorded.
class SettingsInstrument : public MainInstrument
{
public:
    int DriverType() const override;
    bool ChannelOpened(int) const override { return false; }
    void Activate() override { active_ = true; }
    void Deactivate() override { active_ = false; }
    bool Active() const override { return active_; }
    // Without a component no channel can be opened.
    void OpenChannel(int channel) override;
    void CloseChannel(int) override {}

private:
    bool active_ = false;
};
