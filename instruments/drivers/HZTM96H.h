#pragma once
// HZTM96H microplate reader (9600 baud).
//
// Commands: link 07 00 00 00 00 00 FD C1 B4 4C FF; measure 08 P1 P2 P3 P4 P5 FD C1 B4 4C FF (the five parameters
// go out as given).
//
// A plate is a block of 385 bytes beginning 12, or of 386 bytes whose last byte (385) is 1E (its byte 0 is not
// checked): 96 big-endian floats from byte 1, column by column; each is rounded to three decimals (0 when it is no
// finite number) and the values leave row by row (float k at (k mod 8) * 12 + k div 8). Any other block is an
// invalid command ("无效的命令！").
#include "instruments/drivers/Driver.h"

#include <QVector>
#include <optional>

namespace HZTM96H {
QByteArray linkCommand();
QByteArray measureCommand(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5);
// The 96 values row by row; nothing when the block is no plate.
std::optional<QVector<double>> parsePlate(std::span<const uint8_t> block);
}  // namespace HZTM96H

class HZTM96HDriver : public Driver
{
public:
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
};

std::unique_ptr<Driver> makeHZTM96HDriver(TDriverType type);
