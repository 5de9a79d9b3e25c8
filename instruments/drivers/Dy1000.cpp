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
    bytes += char(index & 0xFF);
    bytes += char((index >> 8) & 0xFF);
    bytes += QByteArray(4, '\0');
    bytes += char(Bytes::xorOf(bytes));
    return bytes + '\0';
}

std::optional<std::pair<int, int>> parseAnnouncement(std::span<const uint8_t> block)
{
    if (block.size() < 25 || !hasHead(block, 1, 0x43))
        return std::nullopt;
    return std::pair(int(Bytes::le16(block, 21)), int(Bytes::le16(block, 23)));
}

PacedTrain requestTrain(int first, int end)
{
    PacedTrain train;
    if (end == 0)
        return train;
    for (int i = first; i < end; ++i)
        train << PacedStep::pause(RequestPauseMs) << PacedStep::send(recordRequest(i));
    return train;
}

std::optional<QDateTime> packedTime(uint32_t t)
{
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
    for (size_t at = 1; at + RecordLength <= block.size(); at += RecordLength) {
        const auto r = block.subspan(at, RecordLength);
        if (!hasHead(r, 0, 0x45) || r[8] != 0x40)
            break;
        const auto time = packedTime(Bytes::le32(r, 16));
        if (!time)
            continue;
        for (size_t e = 0; e < 6; ++e) {
            const auto entry = r.subspan(19 + 8 * e, 8);
            if (entry[7] == 0)
                continue;
            entries << Entry{Bytes::le16(entry, 5) / 10.0, *time, (entry[1] + 1) % 12};
        }
    }
    return entries;
}

QByteArray announcement(int first, int end)
{
    QByteArray bytes(25, '\0');
    bytes.replace(1, 3, QByteArray("\x03\xFE\x43", 3));
    bytes[21] = char(first & 0xFF);
    bytes[22] = char(first >> 8);
    bytes[23] = char(end & 0xFF);
    bytes[24] = char(end >> 8);
    return bytes;
}

uint32_t packTime(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return uint32_t(d.year() % 100) << 25 | uint32_t(d.month()) << 21 | uint32_t(d.day()) << 16
           | uint32_t(t.hour()) << 11 | uint32_t(t.minute()) << 5 | uint32_t(t.second() / 2);
}

QByteArray record(const QDateTime &time, const QList<EntryBytes> &entries)
{
    QByteArray r(RecordLength, '\0');
    r.replace(0, 3, QByteArray("\x03\xFE\x45", 3));
    r[8] = 0x40;
    const uint32_t t = packTime(time);
    for (int i = 0; i < 4; ++i)
        r[16 + i] = char(t >> (8 * i));
    for (int e = 0; e < entries.size() && e < 6; ++e) {
        const int at = 19 + 8 * e;
        r[at + 1] = char(entries[e].channel);
        r[at + 5] = char(entries[e].valueTimesTen & 0xFF);
        r[at + 6] = char(entries[e].valueTimesTen >> 8);
        r[at + 7] = 1;
    }
    return r;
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
    if (!entries || !host.events().onReceiveCheckResult)
        return;
    for (const Dy1000::Entry &entry : *entries)
        host.events().onReceiveCheckResult(entry.value, entry.time, entry.number);
}

std::unique_ptr<Driver> makeDy1000Driver(TDriverType)
{
    return std::make_unique<Dy1000Driver>();
}
