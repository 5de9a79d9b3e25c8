/*
 * Drives the QELD testers through a DriverHost. The Qeld namespace holds pure builders and parsers
 * for commands and frames, and QeldDriver routes each incoming block to them and holds the state
 * of a stored-record read. Live values come from polling: the first opened channel sends the poll,
 * and every non-QELDTEN block sends it again while a channel is open. A stored-record read must
 * begin with readRecords, which keeps the date range and resets the counters. The count reply then
 * schedules paced record requests, and record replies become Results passed to the host's QELD10
 * check-data event. QELD24C records can straddle blocks, so pending_ and pendingRemaining_ carry a
 * partial record into the next block.
 */
#include "instruments/drivers/Qeld.h"

#include "foundation/text/DateText.h"
#include "foundation/text/NumberText.h"
#include "instruments/drivers/Bytes.h"

#include <QHash>

namespace Qeld {

// Linear search of the layouts table; a type not in it gets the first layout (QELDSJ), so every
// type yields some layout.
const Layout &layoutOf(TDriverType type)
{
    for (const Layout &layout : layouts)
        if (layout.type == type)
            return layout;
    return layouts[0];
}

// The length is passed explicitly because the QELD24C poll contains 00 bytes that would end a C
// string early; for QELDTEN the length is 0, so the command is empty.
QByteArray pollCommand(const Layout &layout)
{
    return QByteArray(layout.poll, layout.pollLength);
}

// Accepts a block only at the layout's exact frame length, starting 03 and the layout's head byte.
// Channel i is read big-endian at stride * i and divided by the divisor: for QELD24C, channel 1 is
// bytes 4-5 and channel 24 is bytes 96-97 of the 99-byte frame, and 01 F4 gives 500 / 100 = 5.0.
// QELDTEN never comes here, because receiveBlock hands its blocks to receiveTen first.
std::optional<QVector<double>> parseLive(const Layout &layout, std::span<const uint8_t> block)
{
    if (block.size() != size_t(layout.frameLength) || block[0] != 0x03 || block[1] != layout.head)
        return std::nullopt;
    QVector<double> values;
    for (int i = 1; i <= Channels; ++i)
        values << Bytes::be16(block, size_t(layout.stride * i)) / layout.divisor;
    return values;
}

// ---- stored records ----------------------------------------------------------------------------------------------

namespace {
// Item names by code for QELDTEN records and as the QELD24C fallback, built once on first use;
// codes such as 8 or 11-32 are absent, so itemNameA gives an empty string for them.
const QHash<int, QString> &qeldTableA()
{
    static const QHash<int, QString> table = {
        {0, QStringLiteral("农药残留")}, {1, QStringLiteral("甲醛")},     {2, QStringLiteral("硝酸盐")},
        {3, QStringLiteral("亚硝酸盐")}, {4, QStringLiteral("二氧化硫")}, {5, QStringLiteral("吊白块")},
        {6, QStringLiteral("重金属铅")}, {7, QStringLiteral("硼砂")},     {9, QStringLiteral("双氧水")},
        {10, QStringLiteral("蛋白质")},  {33, QStringLiteral("重金属汞")},
    };
    return table;
}

// Names keyed by the QELD24C's own codes; a code found here overrides table A in decode24CRecord.
const QHash<int, QString> &qeldTableB()
{
    static const QHash<int, QString> table = {
        {0, QStringLiteral("农药残留")},   {1, QStringLiteral("甲醛")},       {2, QStringLiteral("亚硝酸盐")},
        {3, QStringLiteral("二氧化硫")},   {5, QStringLiteral("吊白块")},     {6, QStringLiteral("硼砂重")},
        {7, QStringLiteral("双氧水")},     {10, QStringLiteral("蛋白质")},    {80, QStringLiteral("重金属铅")},
        {81, QStringLiteral("重金属砷")},  {83, QStringLiteral("重金属汞")},  {112, QStringLiteral("硝酸盐")},
    };
    return table;
}

// Each stored result takes 8 bytes: sample number at 0-1, then the value bytes at 2-7.
constexpr size_t QeldEntryLength = 8;
// Sample number that, like 0, makes an entry be skipped in both record decoders.
constexpr uint16_t QeldNoSample = 65280;

// Pesticide items are recognised by name, compared with table A's name for PesticideCode, so a
// QELD24C item named from table B counts too when the names match.
bool isPesticide(const QString &item)
{
    return item == qeldTableA().value(PesticideCode);
}

// Closed interval. A default-constructed bound is invalid, so before any readRecords call every
// record falls outside.
bool inRange(const QDateTime &time, const QDateTime &from, const QDateTime &to)
{
    return from.isValid() && to.isValid() && from <= time && time <= to;
}
}  // namespace

// QHash::value yields an empty QString for an unknown code.
QString itemNameA(int code)
{
    return qeldTableA().value(code);
}

// Unlike itemNameA, this separates an unknown code from a name, so the caller can fall back to
// table A.
std::optional<QString> itemNameB(int code)
{
    const auto it = qeldTableB().constFind(code);
    return it == qeldTableB().constEnd() ? std::nullopt : std::optional<QString>(*it);
}

// Appends the xor of all bytes as the check byte: 03 12 gives 03 ^ 12 = 11 and the command 03 12
// 11.
QByteArray withXor(const QByteArray &bytes)
{
    return bytes + char(Bytes::xorOf(bytes));
}

QByteArray readCommand(TDriverType type)
{
    return type == TDriverType::QELDTEN ? withXor(QByteArray("\x03\x12", 2))
                                        : withXor(QByteArray("\x03\xA2\x40\x40\x00\x00\x02", 7));
}

QByteArray completeCommand()
{
    return withXor(QByteArray("\x03\x14", 2));
}

// Only the low byte of index goes out; tenRequestTrain keeps indexes within 0..255.
QByteArray tenRecordRequest(int index)
{
    return withXor(QByteArray("\x03\x10\x00", 3) + char(index & 0xFF));
}

// start goes big-endian in two bytes and count in one byte: start 400 and count 50 give 40 50 01
// 90 32 before the xor.
QByteArray blockRequest(int start, int count)
{
    return withXor(QByteArray("\x03\xA2\x40\x50", 4) + char((start >> 8) & 0xFF) + char(start & 0xFF)
                   + char(count & 0xFF));
}

// One send plus a 500 ms pause per record, capped at TenRequestLimit; count 0 gives an empty
// train.
PacedTrain tenRequestTrain(int count)
{
    PacedTrain train;
    for (int i = 0; i < std::min(count, TenRequestLimit); ++i)
        train << PacedStep::send(tenRecordRequest(i)) << PacedStep::pause(RequestPauseMs);
    return train;
}

// Full blocks of BlockRecords each followed by a pause, then one request for the remainder with no
// pause after it. Total 450 gives (0,200), (200,200), (400,50); total 0 gives an empty train.
PacedTrain blockRequestTrain(int total)
{
    PacedTrain train;
    for (int d = 0; d < total / BlockRecords; ++d)
        train << PacedStep::send(blockRequest(BlockRecords * d, BlockRecords)) << PacedStep::pause(RequestPauseMs);
    if (const int rest = total % BlockRecords)
        train << PacedStep::send(blockRequest(total - rest, rest));
    return train;
}

// Exactly 5 bytes, 03 and the head byte; the count is the big-endian word at bytes 2-3, so 03 A2
// 00 07 .. gives 7.
std::optional<int> parseCount(uint8_t head, std::span<const uint8_t> block)
{
    if (block.size() != 5 || block[0] != 0x03 || block[1] != head)
        return std::nullopt;
    return int(Bytes::be16(block, 2));
}

// Reads six bytes from at: years from 2000, then month, day, hour, minute and second. The caller
// must keep at + 5 inside b. QDate and QTime validity rejects values such as month 0 or hour 24.
std::optional<QDateTime> recordTime(std::span<const uint8_t> b, size_t at)
{
    const QDate date(2000 + b[at], b[at + 1], b[at + 2]);
    const QTime time(b[at + 3], b[at + 4], b[at + 5]);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

std::optional<QList<Result>> parseTenRecord(std::span<const uint8_t> block, const QDateTime &from,
                                            const QDateTime &to)
{
    // More than 14 bytes are needed so that bytes 4-11 (item, time, entry length) can be read.
    if (block.size() <= 14 || block[0] != 0x03 || block[1] != 0x10)
        return std::nullopt;
    const auto time = recordTime(block, 5);
    if (!time)
        return std::nullopt;
    QList<Result> results;
    // A record outside the range is a success with no results, not a failure, so it is not logged
    // as an error.
    if (!inRange(*time, from, to))
        return results;
    const QString item = itemNameA(block[4]);
    const QString timeText = DateText::Format(*time);
    // The entry count is the smaller of byte 11 / 8 and what the block holds after byte 12, so a
    // large length byte cannot read past the block: byte 11 = 24 in a 30-byte block gives min(3,
    // 2) = 2.
    const size_t entries = std::min<size_t>(block[11] / QeldEntryLength, (block.size() - 12) / QeldEntryLength);
    for (size_t e = 0; e < entries; ++e) {
        const auto entry = block.subspan(12 + QeldEntryLength * e, QeldEntryLength);
        const uint16_t sample = Bytes::be16(entry, 0);
        if (sample == 0 || sample == QeldNoSample)
            continue;
        double value = 0;
        // A pesticide value is an unsigned word at entry bytes 4-5 in tenths, so 01 2C gives 30.0.
        // Other items are signed hundredths, so FF FF FF 9C gives -1.00.
        if (isPesticide(item)) {
            if (entry[4] == 0xFF)
                continue;
            value = (entry[4] * 256 + entry[5]) / 10.0;
        } else {
            value = int32_t(Bytes::be32(entry, 4)) / 100.0;
        }
        // The sample number goes out as its decimal text.
        results << Result{item, timeText, QString::number(sample), value};
    }
    return results;
}

std::optional<QList<Result>> decode24CRecord(std::span<const uint8_t> record, const QDateTime &from,
                                             const QDateTime &to)
{
    // Needs the AA marker and the two length bytes. The length counts from the AA, so the span
    // must hold at least that many bytes.
    if (record.size() < 3 || record[0] != 0xAA)
        return std::nullopt;
    const int length = Bytes::be16(record, 1);
    // Entries follow the 12-byte head: L = 28 gives (28 - 12) / 8 = 2. A record with no entry
    // fails as a whole.
    const int entries = length < 12 ? (length - 5) / 8 : (length - 12) / 8;
    if (entries < 1 || record.size() < size_t(length))
        return std::nullopt;
    const auto time = recordTime(record, 6);
    if (!time)
        return std::nullopt;
    QList<Result> results;
    if (!inRange(*time, from, to))
        return results;
    // Table B, looked up by byte 3, wins; table A with byte 4 is used only when byte 3 is not in
    // table B.
    const QString item = itemNameB(record[3]).value_or(itemNameA(record[4]));
    const QString timeText = DateText::Format(*time);
    for (int e = 0; e < entries; ++e) {
        const auto entry = record.subspan(12 + QeldEntryLength * size_t(e), QeldEntryLength);
        const uint16_t sample = Bytes::be16(entry, 0);
        if (sample == 0 || sample == QeldNoSample)
            continue;
        double value = 0;
        if (isPesticide(item)) {
            // For pesticides the skip test is on entry byte 5, while the value itself uses bytes
            // 4-5 in tenths.
            if (entry[5] == 0xFF)
                continue;
            value = (entry[4] * 256 + entry[5]) / 10.0;
        } else {
            // A non-pesticide entry whose word at bytes 2-3 exceeds 4000 is skipped, and the rest
            // of the record is still read.
            if (Bytes::be16(entry, 2) > 4000)
                continue;
            // A value that is not a finite number fails the whole record and drops any results
            // already collected from it; a finite value is rounded to 3 decimals.
            const auto number = Bytes::finite(Bytes::beFloat(entry, 4));
            if (!number)
                return std::nullopt;
            value = NumberText::rounded(*number, 3);
        }
        results << Result{item, timeText, QString::number(sample), value};
    }
    return results;
}

}  // namespace Qeld

// The open count is read before the channel is marked, so only the first opened channel sends the
// poll; later ones join the running poll cycle.
void QeldDriver::openChannel(DriverHost &host, int channel)
{
    const bool first = host.openChannelCount() == 0;
    host.setChannelOpen(channel, true);
    if (first)
        host.send(Qeld::pollCommand(layout_));
}

void QeldDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    // QELDTEN has no live frames and no poll cycle, so it returns before pollAgain.
    if (layout_.type == TDriverType::QELDTEN) {
        receiveTen(host, block);
        return;
    }
    // Order matters. The live frame is tried first, then a count reply ahead of record scanning,
    // because receive24CRecords takes any 03 A2 block and would swallow a 5-byte count. QELDSJ
    // tries only the live frame.
    const bool taken = receiveLive(host, block)
                       || (layout_.type == TDriverType::QELD24C
                           && (receive24CCount(host, block) || receive24CRecords(host, block)));
    if (!taken)
        host.refuseBlock(block);
    // The poll is resent after every block, refused or not, while any channel is open.
    pollAgain(host);
}

// Both dates must parse before any state changes, so a failed call leaves a read in progress
// untouched. The reset makes the next count reply act as the first one and drops any half-received
// QELD24C record.
bool QeldDriver::readRecords(DriverHost &host, const QString &from, const QString &to)
{
    const auto first = DateText::Parse(from);
    const auto last = DateText::Parse(to);
    if (!first || !last)
        return false;
    from_ = *first;
    to_ = *last;
    recordTotal_ = 0;
    tenReplies_ = 0;
    pending_.clear();
    pendingRemaining_ = 0;
    host.send(Qeld::readCommand(layout_.type));
    return true;
}

// Each result is forwarded to OnReceiveQELD10CheckData when that handler is set; otherwise it is
// discarded.
void QeldDriver::report(DriverHost &host, const QList<Qeld::Result> &results)
{
    for (const Qeld::Result &r : results)
        if (host.events().OnReceiveQELD10CheckData)
            host.events().OnReceiveQELD10CheckData(r.project, r.time, r.sampleNo, r.value);
}

void QeldDriver::receiveTen(DriverHost &host, std::span<const uint8_t> block)
{
    // A count reply (03 12) starts the request train; any other block has to be a record reply.
    if (const auto count = Qeld::parseCount(0x12, block)) {
        if (host.events().OnQELDTENLinkSuccess)
            host.events().OnQELDTENLinkSuccess(*count);
        // Count 0 raises link success only: no requests are sent and no completion is raised.
        if (*count == 0)
            return;
        const int records = *count;
        // Reset here so that OnQELDTENRecordsLeft reports only the replies that arrived for this
        // count's train.
        tenReplies_ = 0;
        // The callback runs after the train's last pause. With up to 256 records, every record was
        // asked for, so completion is raised; above that, the count and the replies received so
        // far are reported instead.
        host.sendPaced(Qeld::tenRequestTrain(records), [this, &host, records] {
            if (records <= Qeld::TenRequestLimit) {
                if (host.events().OnQELDTENReceiveComplete)
                    host.events().OnQELDTENReceiveComplete(0);
            } else if (host.events().OnQELDTENRecordsLeft) {
                host.events().OnQELDTENRecordsLeft(records, tenReplies_);
            }
        });
        return;
    }
    // Same shape test as parseTenRecord, so a failure below can only mean an invalid time, and
    // unrelated blocks are refused rather than logged.
    if (block.size() <= 14 || block[0] != 0x03 || block[1] != 0x10) {
        host.refuseBlock(block);
        return;
    }
    // Counted before decoding, so replies dropped for a bad time and replies outside the range
    // still count.
    ++tenReplies_;
    if (const auto results = Qeld::parseTenRecord(block, from_, to_))
        report(host, *results);
    else
        host.reportError(QStringLiteral("QELDTEN record without a valid time dropped"));
}

bool QeldDriver::receive24CCount(DriverHost &host, std::span<const uint8_t> block)
{
    // While exactly 2 bytes of a record are missing, a 03 A2 block is not read as a count, which
    // leaves it to receive24CRecords.
    if (pendingRemaining_ == 2)
        return false;
    const auto count = Qeld::parseCount(0xA2, block);
    if (!count)
        return false;
    // This is the first count with records: keep it as the total, announce it and ask for the
    // block starting at count + 1 with count 2. A later count reply takes the branch below.
    if (recordTotal_ == 0 && *count > 0) {
        recordTotal_ = *count;
        if (host.events().OnQELDTENLinkSuccess)
            host.events().OnQELDTENLinkSuccess(*count);
        host.sendPaced({PacedStep::send(Qeld::blockRequest(*count + 1, 2))});
        return true;
    }
    recordTotal_ += *count;
    // The tester's second count reply (usually 0) continues a read that has records: the caller is told the total,
    // so that reply is not taken for an empty memory while the records are on their way.
    if (host.events().OnQELDTENLinkSuccess)
        host.events().OnQELDTENLinkSuccess(recordTotal_);
    // A total of 0 gives an empty train, and nothing is sent.
    const PacedTrain train = Qeld::blockRequestTrain(recordTotal_);
    if (!train.isEmpty())
        host.sendPaced(train);
    return true;
}

void QeldDriver::decodePending(DriverHost &host, const QByteArray &record)
{
    // Views the QByteArray's bytes as unsigned without making a copy.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(record.constData()), size_t(record.size()));
    if (const auto results = Qeld::decode24CRecord(bytes, from_, to_))
        report(host, *results);
    else
        host.reportError(QStringLiteral("QELD24C record that does not read dropped: ") + QString::fromLatin1(record.toHex(' ')));
}

// Returns true for every 03 A2 block, even when nothing in it decodes, so such blocks are never
// refused.
bool QeldDriver::receive24CRecords(DriverHost &host, std::span<const uint8_t> block)
{
    if (block.size() < 2 || block[0] != 0x03 || block[1] != 0xA2)
        return false;
    size_t at = 2;
    // A pending record is finished only by a block that looks like its continuation: the tail
    // starts at byte 2 without an AA, and the block either ends at byte r + 3 or has a new AA
    // there. With r = 5, bytes 2-6 complete the record and scanning resumes at byte 8.
    if (pendingRemaining_ > 0) {
        const size_t r = size_t(pendingRemaining_);
        const bool completes = block.size() > 2 && block[2] != 0xAA
                               && (block.size() == r + 4 || (block.size() > r + 3 && block[r + 3] == 0xAA));
        if (completes) {
            pending_.append(reinterpret_cast<const char *>(block.data()) + 2, qsizetype(r));
            decodePending(host, pending_);
            at = r + 3;
        } else {
            // A block that does not fit drops the pending bytes, and the scan starts at byte 2 of
            // this block.
            host.reportError(QStringLiteral("QELD24C record left unfinished dropped"));
        }
        pending_.clear();
        pendingRemaining_ = 0;
    }
    // Three bytes at least: the AA and the record's length.
    while (at + 3 <= block.size()) {
        if (block[at] != 0xAA) {
            ++at;
            continue;
        }
        const size_t length = Bytes::be16(block, at + 1);
        // A length below 3 cannot cover the AA and length bytes; stepping one byte keeps at
        // moving, since at += 0 would loop forever.
        if (length < 3) {
            host.reportError(QStringLiteral("QELD24C record of length %1 dropped").arg(length));
            ++at;
            continue;
        }
        // A record running past the block end is kept from its AA together with the missing count:
        // at 90 in a 99-byte block with length 40, 9 bytes are kept and 31 are awaited. Scanning
        // stops here.
        if (at + length > block.size()) {
            pending_ = QByteArray(reinterpret_cast<const char *>(block.data()) + at, qsizetype(block.size() - at));
            pendingRemaining_ = int(length - (block.size() - at));
            return true;
        }
        const QByteArray record(reinterpret_cast<const char *>(block.data()) + at, qsizetype(length));
        decodePending(host, record);
        at += length;
    }
    return true;
}

// A frame of another length or head returns false so that receiveBlock can try the record paths.
// Readings go only to open channels, taken from index channel - 1.
bool QeldDriver::receiveLive(DriverHost &host, std::span<const uint8_t> block)
{
    const auto values = Qeld::parseLive(layout_, block);
    if (!values)
        return false;
    for (int channel = 1; channel <= Qeld::Channels; ++channel)
        if (host.isChannelOpen(channel))
            host.reportReading(channel, (*values)[channel - 1]);
    return true;
}

// Once no channel is open the cycle ends, and the next first openChannel restarts it.
void QeldDriver::pollAgain(DriverHost &host)
{
    if (host.openChannelCount() > 0)
        host.send(Qeld::pollCommand(layout_));
}

// The type picks the layout; QELDTEN gets an empty poll and no live frame.
std::unique_ptr<Driver> makeQeldDriver(TDriverType type)
{
    return std::make_unique<QeldDriver>(type);
}
