/*
 * Reads stored records from the tester on request. An announcement block gives a range of record
 * indexes, and receiveBlock answers it with a paced train of one request per index. Each record
 * block that comes back is split into entries, which are passed to the check-result handler.
 * Record times are packed into 32-bit fields, and entry values are in tenths.
 */
#include "instruments/drivers/Dy1000.h"

#include "instruments/drivers/Bytes.h"

namespace Dy1000 {

namespace {
bool hasHead(std::span<const uint8_t> b, size_t at, uint8_t kind)
{
    return b.size() >= at + 3 && b[at] == 0x03 && b[at + 1] == 0xFE && b[at + 2] == kind;
}
}  // namespace

QByteArray recordRequest(int index)
{
    QByteArray bytes("\x03\xFF\x45\x00", 4);
    // The 16-bit index goes low byte first: 300 becomes 0x2C, 0x01.
    bytes += char(index & 0xFF);
    bytes += char((index >> 8) & 0xFF);
    bytes += QByteArray(4, '\0');
    // The check byte covers the ten bytes before it; the closing zero is outside it.
    bytes += char(Bytes::xorOf(bytes));
    return bytes + '\0';
}

std::optional<std::pair<int, int>> parseAnnouncement(std::span<const uint8_t> block)
{
    if (block.size() < 25 || !hasHead(block, 1, 0x43))
        return std::nullopt;
    // The pair is (first, end) with end exclusive, as requestTrain reads it.
    return std::pair(int(Bytes::le16(block, 21)), int(Bytes::le16(block, 23)));
}

PacedTrain requestTrain(int first, int end)
{
    PacedTrain train;
    if (end == 0)
        return train;
    // Each request is preceded by a pause: first 3 and end 5 give pause, request 3, pause, request
    // 4; a first at or above end gives nothing.
    for (int i = first; i < end; ++i)
        train << PacedStep::pause(RequestPauseMs) << PacedStep::send(recordRequest(i));
    return train;
}

std::optional<QDateTime> packedTime(uint32_t t)
{
    // Bit fields from the top are 7 bits of year, 4 of month, 5 of day, 5 of hour, 6 of minute and
    // 5 for seconds in steps of two. A year field over 99, or a date or time that Qt rejects,
    // gives nothing.
    const int yy = int(t >> 25);
    if (yy > 99)
        return std::nullopt;
    const QDate date(Bytes::expandYear(yy), int((t >> 21) & 0x0F), int((t >> 16) & 0x1F));
    const QTime time(int((t >> 11) & 0x1F), int((t >> 5) & 0x3F), int(2 * (t & 0x1F)));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

std::optional<QList<Entry>> parseRecords(std::span<const uint8_t> block)
{
    if (!hasHead(block, 1, 0x45))
        return std::nullopt;
    QList<Entry> entries;
    // Records follow one another from byte 1. The walk stops at the first record without the head
    // or with byte 8 other than 0x40, keeping the entries that came before it.
    for (size_t at = 1; at + RecordLength <= block.size(); at += RecordLength) {
        const auto r = block.subspan(at, RecordLength);
        if (!hasHead(r, 0, 0x45) || r[8] != 0x40)
            break;
        const auto time = packedTime(Bytes::le32(r, 16));
        // A record whose time does not read is skipped without ending the walk.
        if (!time)
            continue;
        for (size_t e = 0; e < 6; ++e) {
            const auto entry = r.subspan(19 + 8 * e, 8);
            // An entry whose byte 7 is zero is empty and left out.
            if (entry[7] == 0)
                continue;
            // The value is in tenths, so 1234 gives 123.4; the number wraps, so byte 1 equal to 11
            // gives 0.
            entries << Entry{Bytes::le16(entry, 5) / 10.0, *time, (entry[1] + 1) % 12};
        }
    }
    return entries;
}

}  // namespace Dy1000

void Dy1000Driver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    if (const auto range = Dy1000::parseAnnouncement(block)) {
        const PacedTrain train = Dy1000::requestTrain(range->first, range->second);
        if (!train.isEmpty())
            host.sendPaced(train);
        return;
    }
    const auto entries = Dy1000::parseRecords(block);
    if (!entries) {
        host.refuseBlock(block);
        return;
    }
    // With no handler set, the entries are dropped, yet the block still counts as accepted.
    if (!host.events().onReceiveCheckResult)
        return;
    for (const Dy1000::Entry &entry : *entries)
        host.events().onReceiveCheckResult(entry.value, entry.time, entry.number);
}

std::unique_ptr<Driver> makeDy1000Driver(TDriverType)
{
    return std::make_unique<Dy1000Driver>();
}
