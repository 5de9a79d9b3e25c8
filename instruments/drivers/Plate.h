#pragma once
// What the microplate reader families share: the 96 wells of a plate (8 rows A-H by 12 columns) and the two orders
// in which readers send them. Row-major is A1..A12, B1..B12, ... (index row * 12 + column); column-major is
// A1..H1, A2..H2, ... (index column * 8 + row). The component passes each reader's plate on in the order the reader
// family states; the windows reorder where they need to.
#include <QVector>
#include <cstdint>
#include <span>

namespace Plate {
inline constexpr int Rows = 8;
inline constexpr int Columns = 12;
inline constexpr int Wells = Rows * Columns;

// The row-major place of the k-th value of a column-major sequence.
constexpr int rowMajorIndex(int columnMajorIndex)
{
    return (columnMajorIndex % Rows) * Columns + columnMajorIndex / Rows;
}

// The three-byte value of the DNM-9602 and NORVEXM96 readers: whole part, then the thousandths as a 7-bit high
// byte and a low byte (b0 + (b1 * 128 + b2) / 1000).
inline double tripleValue(std::span<const uint8_t> block, size_t at)
{
    return block[at] + (block[at + 1] * 128 + block[at + 2]) / 1000.0;
}

inline bool startsWith(std::span<const uint8_t> block, const char *text)
{
    for (size_t i = 0; text[i]; ++i)
        if (i >= block.size() || block[i] != uint8_t(text[i]))
            return false;
    return true;
}
}  // namespace Plate
