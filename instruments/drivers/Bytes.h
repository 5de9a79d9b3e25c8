#pragma once
// Byte-level readings the tester families share: 16- and 32-bit integers, IEEE single-precision floats with the
// most (BE) or least (LE) significant byte first, check bytes, and the testers' dates (BCD digits, two-digit
// years). Callers check the block's length before they read.
#include <QByteArray>
#include <QDateTime>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

namespace Bytes {

inline uint16_t be16(std::span<const uint8_t> b, size_t at)
{
    return uint16_t(b[at] << 8 | b[at + 1]);
}

inline uint16_t le16(std::span<const uint8_t> b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

inline uint32_t le32(std::span<const uint8_t> b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

inline uint32_t be32(std::span<const uint8_t> b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

inline double beFloat(std::span<const uint8_t> b, size_t at)
{
    return double(std::bit_cast<float>(be32(b, at)));
}

inline double leFloat(std::span<const uint8_t> b, size_t at)
{
    return double(std::bit_cast<float>(le32(b, at)));
}

// A value that is a number: NaN and the infinities are no reading.
inline std::optional<double> finite(double value)
{
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The byte that makes all bytes (the head excluded by the caller) add up to 0 modulo 256.
uint8_t sum0(const QByteArray &bytes);
// The exclusive-or of all bytes.
uint8_t xorOf(const QByteArray &bytes);

// A two-digit year: 50 or less is 2000 + yy, above 50 it is 1900 + yy.
int expandYear(int yy);
// Five BCD bytes yy mm dd hh nn from `at`, seconds 0; nothing when a nibble is no digit or the date is none.
std::optional<QDateTime> bcdDate(std::span<const uint8_t> b, size_t at);

}  // namespace Bytes
