#pragma once
// What the main window needs of its instrument component: the driver type, whether a channel is analysing, and
// activation of the link. The instrument component is adapted to this where the program is put together, so
// the main window and its tests do not depend on the drivers.
#include <QString>

class MainInstrument
{
public:
    virtual ~MainInstrument() = default;
    virtual int DriverType() const = 0;
    // Channel 1..8 open (an analysis is running).
    virtual bool ChannelOpened(int channel) const = 0;
    // Reads the device settings and opens the link; throws (std::exception) when the port cannot be opened.
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual bool Active() const = 0;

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

private:
    bool active_ = false;
};
