/*
 * Parses the RCL200's fixed 18-byte frames into two raw readings and reports them for the open
 * channels, refusing any other block.
 */
#include "instruments/drivers/Rcl200.h"

#include "instruments/drivers/Bytes.h"

namespace Rcl200 {

// Length and the leading 'A' are the only checks. The channels are big-endian words at bytes 3-4
// and 7-8, so 01 2C gives 300.
std::optional<std::array<double, 2>> parse(std::span<const uint8_t> block)
{
    if (block.size() != FrameLength || block[0] != 'A')
        return std::nullopt;
    return std::array<double, 2>{double(Bytes::be16(block, 3)), double(Bytes::be16(block, 7))};
}

}  // namespace Rcl200

void Rcl200Driver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    const auto values = Rcl200::parse(block);
    if (!values) {
        host.refuseBlock(block);
        return;
    }
    // Values for closed channels are dropped.
    for (int channel = 1; channel <= 2; ++channel)
        if (host.isChannelOpen(channel))
            host.reportReading(channel, (*values)[channel - 1]);
}

std::unique_ptr<Driver> makeRcl200Driver(TDriverType)
{
    return std::make_unique<Rcl200Driver>();
}
