/*
 * Describes each driver type (how it reaches its instrument, serial speed, parity, DTR, channel
 * range, series flag and claimed HID device) in one table, and answers lookups by using the type's
 * ordinal as the row index. Because lookup is a plain index, the rows must sit in ordinal order,
 * and a compile-time check enforces this. Lookups with an out-of-range type fall back to the Inner
 * row, while driverTypeFromOrdinal returns nothing for such a number, so a caller reading a stored
 * ordinal can tell an unknown value from a known one.
 */
#include "instruments/DATACheckerTypes.h"

namespace {
using L = DriverTypeInfo;
using T = TDriverType;

// One row per driver type, in ordinal order. Types whose serial speed was "unchanged" get 9600, the speed a fresh
// run has, so that a change of driver never leaves the previous driver's speed on the line.
constexpr DriverTypeInfo rows[DriverTypeCount] = {
    {T::Inner, "Inner", L::AdCardAndSerial, 9600, false, false, 1, 8, false, 0, 0},
    {T::Outer, "Outer", L::Serial, 9600, false, false, 1, 8, false, 0, 0},
    {T::FourChannels, "FourChannels", L::Serial, 14400, false, false, 1, 4, false, 0, 0},
    {T::FourChannelsSeries, "FourChannelsSeries", L::Serial, 14400, false, false, 1, 4, true, 0, 0},
    {T::LiquidCrystal, "LiquidCrystal", L::Serial, 2400, false, false, 0, 0, false, 0, 0},
    {T::RP410, "RP410", L::Serial, 19200, false, false, 0, 0, false, 0, 0},
    {T::PR202, "PR202", L::Serial, 9600, false, false, 0, 0, false, 0, 0},
    {T::RCL200C2, "RCL200C2", L::Serial, 9600, false, false, 1, 2, false, 0, 0},
    {T::Optizen2120, "Optizen2120", L::Serial, 9600, false, false, 0, 0, false, 0, 0},
    {T::RuiXin2, "RuiXin2", L::Serial, 2400, false, false, 1, 2, false, 0, 0},
    {T::RuiXin8, "RuiXin8", L::Serial, 2400, false, false, 1, 8, false, 0, 0},
    {T::SPR88C, "SPR88C", L::Serial, 19200, false, false, 0, 0, false, 0, 0},
    {T::SPR88, "SPR88", L::Serial, 19200, false, false, 0, 0, false, 0, 0},
    {T::MK3, "MK3", L::Serial, 9600, false, true, 0, 0, false, 0, 0},
    {T::EightChannels, "EightChannels", L::Serial, 14400, false, false, 1, 8, false, 0, 0},
    {T::YXXPR8T, "YXXPR8T", L::Serial, 9600, false, false, 1, 8, false, 0, 0},
    {T::GDYN308S, "GDYN308S", L::Serial, 9600, false, false, 1, 8, false, 0, 0},
    {T::DNM9602, "DNM9602", L::Serial, 2400, false, false, 0, 0, false, 0, 0},
    {T::PR202C10, "PR202C10", L::Serial, 9600, false, false, 0, 0, false, 0, 0},
    {T::DNM9602OLD, "DNM9602OLD", L::Serial, 2400, false, false, 0, 0, false, 0, 0},
    {T::DG5033A, "DG5033A", L::FileImportAndSerial, 9600, false, false, 0, 0, false, 0, 0},
    {T::KHBSt360, "KHBSt360", L::Serial, 4800, false, false, 0, 0, false, 0, 0},
    {T::HZTM96H, "HZTM96H", L::Serial, 9600, false, false, 0, 0, false, 0, 0},
    {T::SF510, "SF510", L::Serial, 19200, true, false, 0, 0, false, 0, 0},
    {T::Optizen2120A, "Optizen2120A", L::Serial, 9600, false, false, 0, 0, false, 0, 0},
    {T::ANC, "ANC", L::Udp, 9600, false, false, 0, 0, false, 0, 0},
    {T::KRVZ517H, "KRVZ517H", L::SerialOrHid, 9600, false, false, 1, 32, false, 0x04B4, 0x0000},
    {T::QELDTEN, "QELDTEN", L::Serial, 9600, false, false, 0, 0, false, 0, 0},
    {T::XMLA, "XMLA", L::Serial, 9600, false, false, 1, 16, false, 0, 0},
    {T::GDYN106SD, "GDYN106SD", L::Serial, 9600, false, false, 1, 6, false, 0, 0},
    {T::SAFTDAXT16KJ2, "SAFTDAXT16KJ2", L::Serial, 115200, false, false, 1, 16, false, 0, 0},
    {T::DY1000, "DY1000", L::Serial, 9600, false, false, 0, 0, false, 0, 0},
    {T::QELD24C, "QELD24C", L::Serial, 115200, false, false, 1, 24, false, 0, 0},
    {T::GDYNJN08, "GDYNJN08", L::Serial, 9600, false, false, 1, 8, false, 0, 0},
    {T::NORVEXM96, "NORVEXM96", L::Serial, 9600, false, false, 0, 0, false, 0, 0},
    {T::NORVEXPS, "NORVEXPS", L::Serial, 9600, false, false, 1, 16, false, 0, 0},
    {T::QELDSJ, "QELDSJ", L::Serial, 9600, false, false, 1, 24, false, 0, 0},
};

// Compares each row's type with its index: if the RP410 and PR202 rows were swapped, index 5 would
// hold PR202 (ordinal 6) and the check would return false.
constexpr bool rowsInOrder()
{
    for (int i = 0; i < DriverTypeCount; ++i)
        if (static_cast<int>(rows[i].type) != i)
            return false;
    return true;
}
// Stops the build, so driverTypeInfo can never hand back another type's row.
static_assert(rowsInOrder(), "driver type rows must follow the ordinals");
}  // namespace

const DriverTypeInfo &driverTypeInfo(TDriverType type)
{
    const int ordinal = static_cast<int>(type);
    // A type cast from a number outside 0..36, such as 40, gets row 0 (Inner) instead of a read
    // past the end of the table.
    return rows[(ordinal >= 0 && ordinal < DriverTypeCount) ? ordinal : 0];
}

QString driverTypeName(TDriverType type)
{
    // Every name in the table is plain ASCII, so Latin-1 decoding gives it back unchanged.
    return QString::fromLatin1(driverTypeInfo(type).name);
}

std::optional<TDriverType> driverTypeFromOrdinal(int ordinal)
{
    // The check is needed because a cast to an enum with a fixed int base accepts any int, so 37
    // or -1 would otherwise become a type with no row.
    if (ordinal < 0 || ordinal >= DriverTypeCount)
        return std::nullopt;
    return static_cast<TDriverType>(ordinal);
}
