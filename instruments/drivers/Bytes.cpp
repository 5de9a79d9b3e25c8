#include "instruments/drivers/Bytes.h"

namespace Bytes {

QByteArray beFloatBytes(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const char bytes[4] = {char(bits >> 24), char(bits >> 16), char(bits >> 8), char(bits)};
    return QByteArray(bytes, 4);
}

QByteArray leFloatBytes(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const char bytes[4] = {char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)};
    return QByteArray(bytes, 4);
}

uint8_t sum0(const QByteArray &bytes)
{
    uint8_t sum = 0;
    for (const char byte : bytes)
        sum = uint8_t(sum + uint8_t(byte));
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
    return yy <= 50 ? 2000 + yy : 1900 + yy;
}

std::optional<QDateTime> bcdDate(std::span<const uint8_t> b, size_t at)
{
    int parts[5];
    for (int i = 0; i < 5; ++i) {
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

QByteArray bcdBytes(const QDateTime &moment)
{
    const int parts[5] = {moment.date().year() % 100, moment.date().month(), moment.date().day(),
                          moment.time().hour(), moment.time().minute()};
    QByteArray bytes;
    for (const int part : parts)
        bytes += char((part / 10) << 4 | (part % 10));
    return bytes;
}

}  // namespace Bytes
