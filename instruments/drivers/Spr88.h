#pragma once
// SPR-88C and SPR-88 multi-channel testers (19200 baud). Their commands are texts that the SPR-88 window writes
// through the component's SendText; the driver only reads.
//
// SPR-88C blocks: exactly 9 bytes beginning "R" acknowledge a command (OnReceiveSPR88CControl). Any other block
// holds absorbances as texts closed by blanks: each closed text that is a number becomes the next of 32 values
// (a text reading -1 counts as no number, as the tester writes it for an empty channel); after 32 values the rest
// is ignored, and a text at the end that no blank closes is dropped. The event always carries 32 values, 0 where
// none arrived.
//
// SPR-88 blocks: a block that begins "B" and is longer than 30 bytes, or that contains "TRANSFER FINISH", holds
// result lines. It is scanned from byte 2 to its end: a byte is kept when it is neither "B" nor 0, the byte before
// it is not "B" and the byte after it is not "T" (the tester frames each line with a byte after "B" and a byte
// before "T"); at every "B" or "T" the kept bytes, when there are any, close a line (GBK). Bytes that no "B" or
// "T" closes are dropped; at most 96 lines are kept. Other blocks are ignored and counted as refused (the SPR-88C
// takes every block).
#include "instruments/drivers/Driver.h"

#include <QStringList>
#include <QVector>
#include <optional>

namespace Spr88 {
inline constexpr int ValueCount = 32;
inline constexpr int MaxLines = 96;

bool isControl(std::span<const uint8_t> block);
QVector<double> parseValues(std::span<const uint8_t> block);
// The result lines; nothing for a block that holds none.
std::optional<QStringList> parseLines(std::span<const uint8_t> block);
}  // namespace Spr88

class Spr88Driver : public Driver
{
public:
    explicit Spr88Driver(TDriverType type);
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;

private:
    bool modelC_;
};

std::unique_ptr<Driver> makeSpr88Driver(TDriverType type);
