#pragma once
// XMLA straight-row 8/16-channel tester (serial speed of a fresh run, 9600). It speaks the YXXPR-8T poll: connect,
// 10 ms, read. The first channel opened sends it, and after every block it goes out again while any of channels
// 1 to 16 is open.
//
// Frames end with 0D: 65 bytes carry 8 values, 129 bytes 16. Value i takes the eight characters from 8 * (i - 1);
// each pair of characters c1 c2 is the byte (c1 * 16 + c2 - 48) mod 256 (the tester writes a byte as "0" plus each
// nibble), and the four bytes are a BE float, rounded to 3 and reported when channel i is open. A value that is no
// number ends the frame; any other block is counted as refused (the poll still goes out).
#include "instruments/drivers/Driver.h"

#include <QVector>
#include <optional>

namespace Xmla {
// The values up to the first that is no number; nothing when the block is no value frame.
std::optional<QVector<double>> parse(std::span<const uint8_t> block);
// The byte of a character pair.
uint8_t pairByte(uint8_t c1, uint8_t c2);
}  // namespace Xmla

class XmlaDriver : public Driver
{
public:
    void openChannel(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
};

std::unique_ptr<Driver> makeXmlaDriver(TDriverType type);
