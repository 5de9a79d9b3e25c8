#pragma once
// The liquid-crystal tester (2400 baud), which prints each finished result to the line by itself.
//
// Frame: bytes 11-13 are "PRT"; byte 14 holds the year (2000 + high nibble) and the month (low nibble), byte 15
// the day; the result is (byte 24 * 256 + byte 25) / 10. A date that is none becomes today.
// onReceiveCheckResult(result, date, -1). Any other block is counted as refused.
#include "instruments/drivers/Driver.h"

#include <QDate>
#include <optional>

namespace LiquidCrystal {
struct Result {
    double value;
    std::optional<QDate> date;  // nothing when the frame's is none
};
std::optional<Result> parse(std::span<const uint8_t> block);
}  // namespace LiquidCrystal

class LiquidCrystalDriver : public Driver
{
public:
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
};

std::unique_ptr<Driver> makeLiquidCrystalDriver(TDriverType type);
