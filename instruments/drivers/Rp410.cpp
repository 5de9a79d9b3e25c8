/*
 * Turns the RP-410's self-sent 15- or 18-byte frames into numbered check results, passed to
 * onReceiveCheckResult with the host's current time.
 */
#include "instruments/drivers/Rp410.h"

#include "instruments/drivers/Bytes.h"

namespace Rp410 {

namespace {
// Offset of each value's low byte; the high byte follows it.
constexpr size_t Pairs[] = {4, 7, 10, 13, 16};
}

QVector<double> parse(std::span<const uint8_t> block)
{
    // The length alone sets the count: 15 bytes give 4 values, 18 give 5, and any other length
    // gives none. Each value is little-endian in tenths, so 2C 01 gives 300 / 10 = 30.0.
    const int count = block.size() == 15 ? 4 : block.size() == 18 ? 5 : 0;
    QVector<double> values;
    for (int i = 0; i < count; ++i)
        values << Bytes::le16(block, Pairs[i]) / 10.0;
    return values;
}

}  // namespace Rp410

void Rp410Driver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    const QVector<double> values = Rp410::parse(block);
    // A refused block leaves values empty, so the loop below sends nothing.
    if (values.isEmpty())
        host.refuseBlock(block);
    // n is the value's position in the frame, starting at 1.
    for (int i = 0; i < values.size(); ++i)
        if (host.events().onReceiveCheckResult)
            host.events().onReceiveCheckResult(values[i], host.now(), i + 1);
}

std::unique_ptr<Driver> makeRp410Driver(TDriverType)
{
    return std::make_unique<Rp410Driver>();
}
