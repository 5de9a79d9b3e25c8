/*
 * Polls the external data card one channel at a time and turns its sample frames into readings.
 * pollFrame and parseDataFrame are stateless. OuterDriver holds only the per-round polled flags
 * (indexed 1..8, slot 0 unused) and reads the open channels and NumPerGet from the host.
 */
#include "instruments/drivers/Outer.h"

namespace Outer {

QByteArray pollFrame(int channel, int numPerGet)
{
    // The channel is sent zero-based; for example, channel 3 with NumPerGet 10 gives 'S' 'D' 02 00
    // 02 0A.
    const char frame[6] = {'S', 'D', 0x02, 0x00, char(channel - 1), char(numPerGet)};
    return QByteArray(frame, sizeof frame);
}

std::optional<Reading> parseDataFrame(std::span<const uint8_t> block, int numPerGet)
{
    if (block.size() < 8 || block[0] != 'R' || block[1] != 'D' || numPerGet < 3)
        return std::nullopt;
    int width = 0;
    // With NumPerGet 10, code 24 means 2-byte samples and code 34 means 3-byte samples, and the
    // block then needs at least 28 or 38 bytes.
    if (block[2] == numPerGet * 2 + 4)
        width = 2;
    else if (block[2] == numPerGet * 3 + 4)
        width = 3;
    else
        return std::nullopt;
    if (block.size() < size_t(8 + numPerGet * width))
        return std::nullopt;
    const int channel = block[4] + 1;
    if (channel < 1 || channel > 8)
        return std::nullopt;
    double sum = 0;
    for (int g = 2; g < numPerGet; ++g) {
        const size_t at = 8 + size_t(g) * width;
        sum += block[at] * 256.0 + block[at + 1];
    }
    // With NumPerGet 10, samples 2..9 are summed and divided by 8.
    return Reading{channel, sum / (numPerGet - 2)};
}

}  // namespace Outer

void OuterDriver::openChannel(DriverHost &host, int channel)
{
    const bool first = host.openChannelCount() == 0;
    host.setChannelOpen(channel, true);
    if (first)
        poll(host);
}

void OuterDriver::poll(DriverHost &host)
{
    if (host.openChannelCount() == 0)
        return;
    auto next = [&]() -> int {
        for (int c = 1; c <= 8; ++c)
            if (host.isChannelOpen(c) && !polledThisRound_[c])
                return c;
        return 0;
    };
    int channel = next();
    // Every open channel has been polled, so a new round starts.
    if (channel == 0) {
        polledThisRound_.fill(false);
        channel = next();
    }
    if (channel == 0)
        return;
    polledThisRound_[channel] = true;
    host.send(Outer::pollFrame(channel, host.numPerGet()));
}

void OuterDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    // The poll goes out before parsing, so even a refused block keeps the polling alive.
    poll(host);
    if (const auto reading = Outer::parseDataFrame(block, host.numPerGet()))
        host.reportReading(reading->channel, reading->value);
    else
        host.refuseBlock(block);
}

std::unique_ptr<Driver> makeOuterDriver(TDriverType)
{
    return std::make_unique<OuterDriver>();
}
