#pragma once
// KRVZ517H 32-channel tester, over a serial line (9600 baud) or USB HID (vendor 04B4, product 0000): live values,
// and over the serial line its stored records.
//
// Live values: opening a channel marks it and switches the component's poll timer on (3000 ms serial, 1000 ms
// HID; CloseChannel switches it off with the last channel). Each tick asks every open channel 1-32 in order, 100 ms
// apart, through the component's paced queue; a tick that finds the previous round still going out adds nothing.
//   serial request 02 12 (channel - 1) 03;
//   HID output report of the device's output-report length: 00 (report id), length - 3, 00, 02, 12,
//     channel + 47, 03, then zeros.
//   Serial frame: byte 1 is 12 and the length a multiple of 6; each 6-byte group carries channel - 1 in byte 0 and
//     an LE float x in bytes 2-5; 10^x rounded to 3 is that channel's reading.
//   HID input report (report id first): byte 2 is channel + 47, bytes 3-6 the four characters of a number x;
//     10^x (not rounded) is that channel's reading.
// Stored records (serial):
//   "ok" (2 bytes) is answered 04 01 and eight zero bytes;
//   one byte c is the record count: pages c div 8 (+1 for a rest), page 0 is asked for with 04 02 00;
//   a whole number of 90-byte records: the rate is the 12 characters from byte 33 (a zero byte 33 reads "0"), cut
//     before its first "%"; the date is the 4 characters from byte 52 (a zero byte 52 reads "2"), "-", bytes
//     56-57, "-", bytes 58-59, then the 9 characters from byte 60; a record whose rate is a number and whose date
//     reads is onReceiveCheckResult(rate, date, -1). Then the next page is asked for (04 02 page) while it is at
//     most the page count.
// Values that are no number (or whose power is none) end the frame. A serial block that is none of these, and a HID
// report too short or naming no channel 1-32, is counted as refused.
#include "instruments/drivers/Driver.h"

#include <QVector>
#include <optional>

namespace Krvz517h {
inline constexpr int RequestPauseMs = 100;
inline constexpr int RecordLength = 90;

QByteArray serialRequest(int channel);
QByteArray hidRequest(int channel, int reportLength);
QByteArray okAnswer();
QByteArray pageRequest(int page);
int pageCount(int records);

// (channel, value) of a serial live frame up to the first value that is no number; nothing when no such frame.
std::optional<QList<std::pair<int, double>>> parseSerial(std::span<const uint8_t> block);
struct HidReading {
    int channel;
    std::optional<double> value;  // nothing when its text is no number
};
// The reading of a HID input report; nothing when the report is none (too short, or no channel 1-32).
std::optional<HidReading> parseHid(std::span<const uint8_t> report);
struct StoredRecord {
    double rate;
    QDateTime date;
};
// The records of a block of 90-byte records that read (rate a number, date a date).
std::optional<QList<StoredRecord>> parseRecords(std::span<const uint8_t> block);
}  // namespace Krvz517h

class Krvz517hDriver : public Driver
{
public:
    void openChannel(DriverHost &host, int channel) override;
    void receiveBlock(DriverHost &host, std::span<const uint8_t> block) override;
    void receiveHidReport(DriverHost &host, std::span<const uint8_t> report) override;
    // The poll timer's tick.
    void pollTick(DriverHost &host) override;

    int pageCount() const { return pageCount_; }
    int pageIndex() const { return pageIndex_; }

private:
    int pageCount_ = 0;
    int pageIndex_ = 0;
};

std::unique_ptr<Driver> makeKrvz517hDriver(TDriverType type);
