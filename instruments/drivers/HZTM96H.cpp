/*
 * Builds the command frames of the HZTM96H plate reader, each a six-byte head followed by a fixed
 * five-byte tail. Its plate reply, Plate::Wells big-endian floats, becomes row-major values passed
 * to OnReceiveHZTM96HData, and any other block goes to OnHZTM96HCommandError.
 */
#include "instruments/drivers/HZTM96H.h"

#include "foundation/text/NumberText.h"
#include "instruments/drivers/Bytes.h"
#include "instruments/drivers/Plate.h"

#include <cmath>

namespace HZTM96H {

namespace {
const QByteArray Tail("\xFD\xC1\xB4\x4C\xFF", 5);
}  // namespace

QByteArray linkCommand()
{
    return QByteArray("\x07\x00\x00\x00\x00\x00", 6) + Tail;
}

QByteArray measureCommand(uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5)
{
    const char head[6] = {0x08, char(p1), char(p2), char(p3), char(p4), char(p5)};
    return QByteArray(head, sizeof head) + Tail;
}

std::optional<QVector<double>> parsePlate(std::span<const uint8_t> block)
{
    // A plate is accepted at 385 bytes with first byte 12, or at 386 bytes with last byte 1E and
    // its first byte unchecked; in both cases the floats start at byte 1.
    const bool plate = (block.size() == 385 && block[0] == 0x12) || (block.size() == 386 && block[385] == 0x1E);
    if (!plate)
        return std::nullopt;
    QVector<double> values(Plate::Wells);
    for (int k = 0; k < Plate::Wells; ++k) {
        const double value = Bytes::beFloat(block, 1 + 4 * size_t(k));
        // Wells arrive in the device's order and are placed by Plate::rowMajorIndex; a non-finite
        // value becomes 0.
        values[Plate::rowMajorIndex(k)] = std::isfinite(value) ? NumberText::rounded(value, 3) : 0.0;
    }
    return values;
}

}  // namespace HZTM96H

void HZTM96HDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    const TDATACheckerEvents &events = host.events();
    if (const auto values = HZTM96H::parsePlate(block)) {
        if (events.OnReceiveHZTM96HData)
            events.OnReceiveHZTM96HData(*values, Plate::Wells);
    } else if (events.OnHZTM96HCommandError) {
        events.OnHZTM96HCommandError(QStringLiteral("无效的命令！"));
    }
}

std::unique_ptr<Driver> makeHZTM96HDriver(TDriverType)
{
    return std::make_unique<HZTM96HDriver>();
}
