/*
 * Encodes the KRVZ517H requests and decodes its answers for the driver. Each poll tick queues one
 * request per open channel on the paced queue, each followed by a pause. The request is HID when a
 * HID device is claimed and serial otherwise. A received serial block is tried as a live frame,
 * then as the "ok" greeting, then as a record count, and last as a page of records. HID reports go
 * through parseHid. The driver keeps the page count and index between blocks, so each page of
 * records that reads asks for the next.
 */
#include "instruments/drivers/Krvz517h.h"

#include "foundation/text/DateText.h"
#include "foundation/text/NumberText.h"
#include "instruments/drivers/Bytes.h"

#include <cmath>

namespace Krvz517h {

namespace {
constexpr int Channels = 32;
constexpr int HidChannelBase = 47;

// `count` characters from `at`, a zero byte at `at` read as `zeroAs`; the text ends at a further zero byte.
QString text(std::span<const uint8_t> b, size_t at, size_t count, char zeroAs = 0)
{
    QByteArray bytes;
    for (size_t i = 0; i < count && at + i < b.size(); ++i) {
        char c = char(b[at + i]);
        // Only the first byte can be replaced; a zero later on still ends the text, and a zeroAs
        // of 0 lets a leading zero end it at once.
        if (c == 0 && i == 0 && zeroAs)
            c = zeroAs;
        if (c == 0)
            break;
        bytes += c;
    }
    return QString::fromLatin1(bytes);
}

std::optional<double> power(double x)
{
    // Values arrive as a base-10 exponent; a power that is not finite gives nothing.
    return Bytes::finite(std::pow(10.0, x));
}
}  // namespace

QByteArray serialRequest(int channel)
{
    // Channel 1 goes out as 02 12 00 03.
    const char bytes[4] = {0x02, 0x12, char(channel - 1), 0x03};
    return QByteArray(bytes, 4);
}

QByteArray hidRequest(int channel, int reportLength)
{
    // At least 7 bytes so bytes 0-6 fit; byte 0 stays 00 as the report id. With a length of 65,
    // byte 1 is 62 and channel 1 goes out as 48 in byte 5.
    QByteArray report(qMax(reportLength, 7), '\0');
    report[1] = char(report.size() - 3);
    report[3] = 0x02;
    report[4] = 0x12;
    report[5] = char(channel + HidChannelBase);
    report[6] = 0x03;
    return report;
}

QByteArray okAnswer()
{
    return QByteArray("\x04\x01", 2) + QByteArray(8, '\0');
}

QByteArray pageRequest(int page)
{
    return QByteArray("\x04\x02", 2) + char(page);
}

int pageCount(int records)
{
    // Rounds up: 17 records give 2 + 1 = 3 pages, and 16 give 2.
    return records / 8 + (records % 8 != 0 ? 1 : 0);
}

std::optional<QList<std::pair<int, double>>> parseSerial(std::span<const uint8_t> block)
{
    // Only the first group's byte 1 is checked for 12; later groups are taken on their length
    // alone.
    if (block.size() < 6 || block.size() % 6 != 0 || block[1] != 0x12)
        return std::nullopt;
    QList<std::pair<int, double>> values;
    for (size_t at = 0; at < block.size(); at += 6) {
        const auto x = Bytes::finite(Bytes::leFloat(block, at + 2));
        const auto value = x ? power(*x) : std::nullopt;
        if (!value)
            break;
        // Byte 0 holds channel - 1. With x = 1.5, 10^1.5 = 31.6227... is reported as 31.623.
        values << std::pair(block[at] + 1, NumberText::rounded(*value, 3));
    }
    return values;
}

std::optional<HidReading> parseHid(std::span<const uint8_t> report)
{
    if (report.size() < 7)
        return std::nullopt;
    // Byte 2 follows the report id and carries channel + 47, so 48 is channel 1 and any byte
    // outside 48..79 gives no reading.
    const int channel = report[2] - HidChannelBase;
    if (channel < 1 || channel > Channels)
        return std::nullopt;
    const auto x = NumberText::toDouble(text(report, 3, 4));
    // A valid channel with an unreadable number still yields a reading without a value, so the
    // driver neither reports it nor refuses it.
    return HidReading{channel, x ? power(*x) : std::nullopt};
}

std::optional<QList<StoredRecord>> parseRecords(std::span<const uint8_t> block)
{
    if (block.empty() || block.size() % RecordLength != 0)
        return std::nullopt;
    QList<StoredRecord> records;
    for (size_t at = 0; at < block.size(); at += RecordLength) {
        const auto r = block.subspan(at, RecordLength);
        QString rate = text(r, 33, 12, '0');
        if (const qsizetype percent = rate.indexOf(QLatin1Char('%')); percent >= 0)
            rate.truncate(percent);
        const QString date = text(r, 52, 4, '2') + QLatin1Char('-') + text(r, 56, 2) + QLatin1Char('-')
                             + text(r, 58, 2) + text(r, 60, 9);
        const auto value = NumberText::toDouble(rate);
        const auto moment = DateText::Parse(date);
        // A record whose rate or date does not read is dropped quietly, and the page still counts
        // as received.
        if (value && moment)
            records << StoredRecord{*value, *moment};
    }
    return records;
}

}  // namespace Krvz517h

void Krvz517hDriver::openChannel(DriverHost &host, int channel)
{
    host.setChannelOpen(channel, true);
    host.setPollTimerEnabled(true);
}

void Krvz517hDriver::pollTick(DriverHost &host)
{
    // Skipping while the previous train is still going out keeps rounds from piling up; 32
    // channels at 100 ms take 3.2 s against the 3000 ms serial tick.
    if (host.pacedBusy())
        return;
    const bool hid = host.hidClaimed();
    const int length = hid ? host.hidOutputReportLength() : 0;
    PacedTrain train;
    for (int channel = 1; channel <= 32; ++channel) {
        if (!host.isChannelOpen(channel))
            continue;
        train << (hid ? PacedStep::hid(Krvz517h::hidRequest(channel, length))
                      : PacedStep::send(Krvz517h::serialRequest(channel)))
              << PacedStep::pause(Krvz517h::RequestPauseMs);
    }
    if (!train.isEmpty())
        host.sendPaced(train);
}

void Krvz517hDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    // Live frames are tried first. A 2-byte "ok" or a 1-byte count can never parse as one, because
    // a live frame needs at least 6 bytes.
    if (const auto values = Krvz517h::parseSerial(block)) {
        for (const auto &[channel, value] : *values)
            if (host.validChannel(channel))
                host.reportReading(channel, value);
        return;
    }
    if (block.size() == 2 && block[0] == 'o' && block[1] == 'k') {
        host.send(Krvz517h::okAnswer());
        return;
    }
    if (block.size() == 1) {
        // The byte is the record count: 20 records give a page count of 3, and paging restarts at
        // page 0.
        pageCount_ = Krvz517h::pageCount(block[0]);
        pageIndex_ = 0;
        host.send(Krvz517h::pageRequest(0));
        return;
    }
    const auto records = Krvz517h::parseRecords(block);
    if (!records) {
        host.refuseBlock(block);
        return;
    }
    for (const Krvz517h::StoredRecord &record : *records)
        if (host.events().onReceiveCheckResult)
            host.events().onReceiveCheckResult(record.rate, record.date, -1);
    // With a count of 3, pages 1, 2 and 3 are asked for after pages 0, 1 and 2 arrive.
    ++pageIndex_;
    if (pageIndex_ <= pageCount_)
        host.send(Krvz517h::pageRequest(pageIndex_));
}

void Krvz517hDriver::receiveHidReport(DriverHost &host, std::span<const uint8_t> report)
{
    const auto reading = Krvz517h::parseHid(report);
    if (!reading)
        host.refuseBlock(report);
    else if (reading->value)
        host.reportReading(reading->channel, *reading->value);
}

std::unique_ptr<Driver> makeKrvz517hDriver(TDriverType)
{
    return std::make_unique<Krvz517hDriver>();
}
