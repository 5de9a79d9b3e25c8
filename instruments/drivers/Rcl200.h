#pragma once
// RCL200 two-channel tester (9600 baud). It streams unasked; opening a channel only marks it.
//
// Frame: exactly 18 bytes beginning "A"; channel 1 is byte 3 * 256 + byte 4, channel 2 byte 7 * 256 + byte 8
// (raw values). Each open channel's value is reported; any other block is refused.
#include "instruments/drivers/Driver.h"

#include <array>
#include <optional>

namespace Rcl200 {
inline constexpr int FrameLength = 18;
std::optional<std::array<double, 2>> parse(std::span<const uint8_t> block);
}  // namespace Rcl200

class Rcl200Driver : public Driver
{
public:
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
};

std::unique_ptr<Driver> makeRcl200Driver(TDriverType type);
