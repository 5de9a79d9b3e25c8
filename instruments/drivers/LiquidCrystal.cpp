/*
 * Decodes the liquid-crystal tester's printed result frame and passes it to onReceiveCheckResult.
 * The time of day is midnight, and the date is today's when the frame's date is none.
 */
#include "instruments/drivers/LiquidCrystal.h"

#include "instruments/drivers/Bytes.h"

namespace LiquidCrystal {

std::optional<Result> parse(std::span<const uint8_t> block)
{
    if (block.size() < 26 || block[11] != 'P' || block[12] != 'R' || block[13] != 'T')
        return std::nullopt;
    // Bytes 24-25 are big-endian tenths: 01 2C is 300, reported as 30.0.
    Result result{Bytes::be16(block, 24) / 10.0, std::nullopt};
    // A byte 14 of 0x35 with a byte 15 of 9 gives 2003-05-09; a month nibble of 0 or a day past
    // the month's end makes the date invalid.
    const QDate date(2000 + (block[14] >> 4), block[14] & 0x0F, block[15]);
    if (date.isValid())
        result.date = date;
    return result;
}

}  // namespace LiquidCrystal

void LiquidCrystalDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    const auto result = LiquidCrystal::parse(block);
    if (!result) {
        host.refuseBlock(block);
        return;
    }
    if (!host.events().onReceiveCheckResult)
        return;
    const QDate date = result->date.value_or(host.now().date());
    host.events().onReceiveCheckResult(result->value, QDateTime(date, QTime(0, 0)), -1);
}

std::unique_ptr<Driver> makeLiquidCrystalDriver(TDriverType)
{
    return std::make_unique<LiquidCrystalDriver>();
}
