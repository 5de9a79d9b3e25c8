/*
 * Implements the check bytes and the BCD date decoding that the tester drivers share.
 */
#include "instruments/drivers/Bytes.h"

namespace Bytes {

uint8_t sum0(const QByteArray &bytes)
{
    uint8_t sum = 0;
    for (const char byte : bytes)
        sum = uint8_t(sum + uint8_t(byte));
    // Negating the sum modulo 256 gives the byte that brings the total to zero: bytes 01 and 02
    // sum to 3, and adding 0xFD makes 0x100.
    return uint8_t(-sum);
}

uint8_t xorOf(const QByteArray &bytes)
{
    uint8_t x = 0;
    for (const char byte : bytes)
        x ^= uint8_t(byte);
    return x;
}

int expandYear(int yy)
{
    // For example, 50 gives 2050 and 51 gives 1951.
    return yy <= 50 ? 2000 + yy : 1900 + yy;
}

std::optional<QDateTime> bcdDate(std::span<const uint8_t> b, size_t at)
{
    int parts[5];
    for (int i = 0; i < 5; ++i) {
        // The caller must ensure there are five bytes from at; byte 0x24 reads as 24, and 0x3A is
        // refused.
        const uint8_t byte = b[at + size_t(i)];
        if ((byte >> 4) > 9 || (byte & 0x0F) > 9)
            return std::nullopt;
        parts[i] = (byte >> 4) * 10 + (byte & 0x0F);
    }
    const QDate date(expandYear(parts[0]), parts[1], parts[2]);
    const QTime time(parts[3], parts[4], 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

}  // namespace Bytes
