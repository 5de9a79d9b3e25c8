#pragma once
// RP-410 tester (19200 baud), which sends its results by itself.
//
// Frame: 15 or 18 bytes; values at the byte pairs (4, 5), (7, 8), (10, 11), (13, 14) and, in the 18-byte frame,
// (16, 17); each is (second * 256 + first) / 10 and goes out as onReceiveCheckResult(value, now, n), n = 1, 2, 3
// ... in that order. A block of any other length is counted as refused.
#include "instruments/drivers/Driver.h"

#include <QVector>

namespace Rp410 {
// The values of a frame; empty when the block is none.
QVector<double> parse(std::span<const uint8_t> block);
}  // namespace Rp410

class Rp410Driver : public Driver
{
public:
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
};

std::unique_ptr<Driver> makeRp410Driver(TDriverType type);
