#pragma once
// DY1000 tester (9600 baud) with a result memory.
//
// A frame whose bytes 1-3 are 03 FE 43 announces the stored records: first = LE16 at bytes 21-22, end = LE16 at
// bytes 23-24; every index i from first to end - 1 is asked for, each after 100 ms, with the 12 bytes
// 03 FF 45 00 lo hi 00 00 00 00 xor 00 (xor over the ten bytes before it). The requests go out through the
// component's paced queue.
// A frame whose bytes 1-3 are 03 FE 45 holds records of 77 bytes from byte 1; a record must begin 03 FE 45 and
// have 40 at its byte 8, else it and the rest are ignored. Its bytes 16-19 are an LE32 packed time t: year =
// t >> 25 (two digits, 50 or less 20yy, else 19yy), month bits 21-24, day 16-20, hour 11-15, minute 5-10, second
// 2 * bits 0-4; a record whose time is none is skipped. Six entries of 8 bytes follow at record byte 19 + 8e; an
// entry counts when its byte 7 is not 0: channel byte 1, value (byte 5 + byte 6 * 256) / 10, reported as
// onReceiveCheckResult(value, time, (channel + 1) mod 12).
// A block that is neither frame is counted as refused.
#include "instruments/drivers/Driver.h"

#include <optional>

namespace Dy1000 {
inline constexpr int RequestPauseMs = 100;
inline constexpr int RecordLength = 77;

QByteArray recordRequest(int index);
// The announced range [first, end); nothing when the block is no announcement.
std::optional<std::pair<int, int>> parseAnnouncement(std::span<const uint8_t> block);
PacedTrain requestTrain(int first, int end);

struct Entry {
    double value;
    QDateTime time;
    int number;
};
// The counted entries of a record frame; nothing when the block is none.
std::optional<QList<Entry>> parseRecords(std::span<const uint8_t> block);
std::optional<QDateTime> packedTime(uint32_t t);
}  // namespace Dy1000

class Dy1000Driver : public Driver
{
public:
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
};

std::unique_ptr<Driver> makeDy1000Driver(TDriverType type);
