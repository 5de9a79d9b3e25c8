#pragma once
// RuiXin two- and eight-channel testers (2400 baud).
//
// Opening any channel sends "R" and waits 500 ms; the first open channel also starts the tester's channels:
// "SN1ESN2E" (two channels) or "SN1E" .. "SN8E" (eight). Closing the driver's last open channel stops them: for
// every channel n of the tester "SP" n "E" twice, each followed by 50 ms. The trains go out through the
// component's paced queue.
//
// Frames: the tester streams text; wherever "*L[" n "]" (n = 1 to 8) occurs, the five characters after it are
// channel n's reading, reported whether the channel is open or not. A text that is no number is skipped; a block
// without any such mark is counted as refused.
#include "instruments/drivers/Driver.h"

#include <optional>

namespace RuiXin {
struct Layout {
    TDriverType type;
    int channels;
};
inline constexpr Layout layouts[] = {{TDriverType::RuiXin2, 2}, {TDriverType::RuiXin8, 8}};
const Layout &layoutOf(TDriverType type);

PacedTrain openTrain(const Layout &layout, bool first);
PacedTrain closeTrain(const Layout &layout);
// (channel, value) pairs of a block, channel 1 to 8 in order; nothing when the block holds no "*L[n]" mark.
std::optional<QList<std::pair<int, double>>> parse(std::span<const uint8_t> block);
}  // namespace RuiXin

class RuiXinDriver : public Driver
{
public:
    explicit RuiXinDriver(TDriverType type)
        : layout_(RuiXin::layoutOf(type))
    {
    }
    void openChannel(DriverHost &host, int channel) override;
    void channelClosed(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;

private:
    const RuiXin::Layout &layout_;
};

std::unique_ptr<Driver> makeRuiXinDriver(TDriverType type);
