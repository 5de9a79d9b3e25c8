#pragma once
// NORVEXM96, the maker's own microplate reader (9600 baud). The component sends it nothing; it announces a read,
// sends its plate and prints its finished results.
//
// Blocks (one block is one frame; any other block is ignored):
//   5 bytes "start": a read begins.
//   290 bytes beginning "ok": the plate, 96 triples from byte 2, value k = byte (2+3k) + (byte (3+3k) * 128 +
//   byte (4+3k)) / 1000, in the reader's order.
//   a multiple of 83 bytes beginning "P": result records of 83 bytes each; a record whose byte 41 (the verdict) is a
//   blank is skipped. Fields by byte position, each decoded from GBK on its own and trimmed (the check time is not
//   trimmed): sample number 4-10, check project 11-30, unit 31-40, verdict 41, value 42-46, check time 52-61,
//   sample name 72-81.
#include "instruments/drivers/Driver.h"

#include <QList>
#include <QVector>
#include <optional>

namespace NORVEXM96 {
inline constexpr int PlateFrameLength = 290;
inline constexpr int RecordLength = 83;

bool isStart(std::span<const uint8_t> block);
std::optional<QVector<double>> parsePlate(std::span<const uint8_t> block);

struct Record {
    QString checkProject, checkTime, sampleNo, checkValue, checkUnit, checkVerdict, sampleName;
};
// Nothing when the block is no record block.
std::optional<QList<Record>> parseRecords(std::span<const uint8_t> block);
}  // namespace NORVEXM96

class NORVEXM96Driver : public Driver
{
public:
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
};

std::unique_ptr<Driver> makeNORVEXM96Driver(TDriverType type);
