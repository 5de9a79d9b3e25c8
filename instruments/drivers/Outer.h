#pragma once
// Outer: the external data card that measures one channel at a time (9600 baud).
//
// Poll (6 bytes): 'S' 'D' 02 00 <channel-1> <NumPerGet>. The open channels of 1..8 are polled in rounds, lowest
// first; a channel opened during a round joins it if its turn has not passed. Every received block first sends the
// next poll, then is parsed, so a lost answer never stops the polling.
//
// Data frame: "RD", byte 2 a length code, byte 4 the channel-1, samples from byte 8. The code NumPerGet*2+4 means
// two-byte samples, NumPerGet*3+4 three-byte samples (the third byte is not used); any other code is not a frame.
// A sample is big-endian (first byte * 256 + second). The first two samples are taken while the lamp settles and
// are skipped: the reading is the mean of samples 2..NumPerGet-1. A block too short for its samples, or that is no
// frame at all, is dropped and counted as refused.
#include "instruments/drivers/Driver.h"

#include <array>
#include <optional>

namespace Outer {
QByteArray pollFrame(int channel, int numPerGet);

struct Reading {
    int channel;
    double value;
};
std::optional<Reading> parseDataFrame(std::span<const uint8_t> block, int numPerGet);
}  // namespace Outer

class OuterDriver : public Driver
{
public:
    void openChannel(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;

    // Sends the next poll of the round (nothing while no channel is open).
    void poll(DriverHost &host);

private:
    std::array<bool, 9> polledThisRound_{};
};

std::unique_ptr<Driver> makeOuterDriver(TDriverType type);
