/*
 * Talks to the TMYQ808G tester over USB bulk transfers: it builds fixed-size command packets,
 * reads the tester's record memory block by block, decodes fixed-offset records, and sends the
 * check-unit name and the clock. Each public operation on TTMYQ808G opens a Session, which opens,
 * configures and claims the device and releases it when it goes out of scope, and then returns one
 * of the TMYQ808G result codes. ReadRecords first asks for the data length, then requests the
 * blocks in order, hands the raw bytes to OnReceiveData and each decoded record on or after the
 * given date to OnReceiveRec.
 */
#include "instruments/TMYQ808G.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/Mylog.h"
#include "instruments/links/LibusbTransport.h"

#include <algorithm>

namespace {
const QString LogCategory = QStringLiteral("TMYQ808G");
}  // namespace

namespace TMYQ808G {

namespace {

QByteArray command(char first, char second, const QByteArray &payload = {})
{
    // Zero-filled, with the two command bytes first and the payload from byte 2; left() trims a
    // payload that ran past PacketSize.
    QByteArray bytes(PacketSize, '\0');
    bytes[0] = first;
    bytes[1] = second;
    bytes.replace(2, payload.size(), payload);
    return bytes.left(PacketSize);
}

QString clockText(const QDateTime &now)
{
    // The tester wants "/" and ":" whatever the locale says.
    return now.toString(QStringLiteral("yy/MM/ddHH:mm:ss"));
}

}  // namespace

QByteArray lengthQuery()
{
    return command('D', 'U');
}

QByteArray blockRequest(quint32 block)
{
    // The block number goes into payload bytes low first: block 258 becomes 02 01 00 00.
    QByteArray number(4, '\0');
    for (int k = 0; k < 4; ++k)
        number[k] = char((block >> (8 * k)) & 0xFF);
    return command(char(8), '#', number);
}

QByteArray checkUnitPart1(const QString &unitName)
{
    // The unit name is cut to UnitNameBytes of GBK before it is packed.
    return command('3', '1', Gbk::truncatedBytes(unitName, UnitNameBytes));
}

QByteArray checkUnitPart2()
{
    // The second part carries only spaces, filling every payload byte.
    return command('3', '2', QByteArray(PacketSize - 2, ' '));
}

QByteArray clockPart1(const QDateTime &now)
{
    return command('3', '3', clockText(now).left(8).toLatin1());
}

QByteArray clockPart2(const QDateTime &now)
{
    return command('3', '4', clockText(now).right(8).toLatin1());
}

std::optional<quint32> parseLength(std::span<const uint8_t> answer)
{
    // Only the first four bytes are read, low first; anything after them is ignored.
    if (answer.size() < 4)
        return std::nullopt;
    return quint32(answer[0]) | quint32(answer[1]) << 8 | quint32(answer[2]) << 16 | quint32(answer[3]) << 24;
}

quint32 blockCount(quint32 length)
{
    // One more block than the whole blocks: a length of exactly 2 × PacketSize gives 3 requests,
    // the last wanting 0 bytes.
    return length / PacketSize + 1;
}

int recordCount(quint32 length)
{
    // Whole records after the header only; a partial record at the end is not counted.
    return length > quint32(HeaderLength) ? int((length - HeaderLength) / RecordLength) : 0;
}

}  // namespace TMYQ808G

// ---------------------------------------------------------------------------------------------------------------
// Records

namespace {

// Ties a DataRecord field to its byte offset and length in a record; bytes not listed, such as 95
// to 106, are not copied.
struct FieldPlace {
    QByteArray DataRecord::*field;
    int offset;
    int length;
};
const FieldPlace RecordFields[] = {
    {&DataRecord::MachNo, 1, 7},       {&DataRecord::SampleNo, 8, 5},     {&DataRecord::SampleName, 13, 20},
    {&DataRecord::CheckItem, 33, 20},  {&DataRecord::Result, 53, 15},     {&DataRecord::JudgeResult, 68, 7},
    {&DataRecord::CheckDate, 75, 20},  {&DataRecord::StallNo, 107, 6},    {&DataRecord::Weight, 113, 7},
    {&DataRecord::DealWay, 120, 10},
};

// Bytes first..last of the date field (counted from 1) after the prefix, as a number; nothing unless every one
// is a digit.
std::optional<int> datePart(const QByteArray &field, int first, int last, const QByteArray &prefix = {})
{
    // A field too short for the range yields fewer bytes and fails the size check instead of
    // reading a partial number.
    const QByteArray digits = prefix + field.mid(first - 1, last - first + 1);
    if (digits.size() != prefix.size() + (last - first + 1) ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return digits.toInt();
}

std::optional<QDate> recordDay(const QByteArray &field)
{
    // The year is two digits with "20" put in front; the month is read from bytes 4 to 5 and the
    // day from 7 to 8.
    const auto year = datePart(field, 1, 2, QByteArrayLiteral("20"));
    const auto month = datePart(field, 4, 5);
    const auto day = datePart(field, 7, 8);
    if (!year || !month || !day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    // Digits that form no real day, such as month 13, give nothing.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

}  // namespace

QString DataRecord::Text(const QByteArray &field)
{
    // Text up to the first zero byte, decoded from GBK; a field without a zero byte is decoded
    // whole.
    const qsizetype end = field.indexOf('\0');
    return Gbk::decode(end < 0 ? field : field.left(end));
}

std::optional<DataRecord> DataRecord::Decode(std::span<const uint8_t> bytes)
{
    // Only a slice of exactly RecordLength bytes decodes; fields are copied raw, padding included.
    if (bytes.size() != size_t(TMYQ808G::RecordLength))
        return std::nullopt;
    DataRecord record;
    for (const FieldPlace &place : RecordFields)
        record.*place.field = QByteArray(reinterpret_cast<const char *>(bytes.data() + place.offset), place.length);
    return record;
}

QString DataRecord::RecordDate(const QDateTime &now) const
{
    // An unreadable date falls back to today's date as given by `now`.
    return DateText::FormatDate(recordDay(CheckDate).value_or(now.date()));
}

QString DataRecord::RecordTime(const QDateTime &now) const
{
    const auto day = recordDay(CheckDate);
    const auto hour = datePart(CheckDate, 10, 11);
    const auto minute = datePart(CheckDate, 14, 15);
    // Hour and minute come from bytes 10 to 11 and 14 to 15; if any part fails, the whole `now` is
    // used instead.
    if (!day || !hour || !minute || !QTime::isValid(*hour, *minute, 0))
        return DateText::Format(now);
    return DateText::Format(QDateTime(*day, QTime(*hour, *minute, 0)));
}

// ---------------------------------------------------------------------------------------------------------------
// The operations

namespace {

// Opens the tester for one operation and closes it again on every path.
class Session
{
public:
    explicit Session(UsbBulkTransport &transport)
        : transport_(transport)
    {
        using namespace TMYQ808G;
        // Stops at the first failing step, so code_ stays Done only when all three steps succeed.
        if (!transport.open(VendorId, ProductId))
            code_ = NotFound;
        else if (!transport.setConfiguration(Configuration))
            code_ = ConfigurationFailed;
        else if (!transport.claimInterface(Interface))
            code_ = InterfaceFailed;
        else
            claimed_ = true;
        // A missing device is not logged; every other failure is logged with the transport's error
        // text.
        if (code_ != Done && code_ != NotFound)
            Mylog::WriteQuietly(QStringLiteral("open: %1 (%2)").arg(code_).arg(transport.errorText()),
                                LogCategory);
    }
    ~Session()
    {
        // The interface is released only when it was claimed, but close() runs on every path, even
        // after a failed open.
        if (claimed_)
            transport_.releaseInterface(TMYQ808G::Interface);
        transport_.close();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    int code() const { return code_; }

private:
    UsbBulkTransport &transport_;
    int code_ = TMYQ808G::Done;
    bool claimed_ = false;
};

}  // namespace

// Without a transport a LibusbTransport is created, so the object always holds one.
TTMYQ808G::TTMYQ808G(std::shared_ptr<UsbBulkTransport> transport)
    : transport_(transport ? std::move(transport) : std::make_shared<LibusbTransport>())
{
}

bool TTMYQ808G::send(const QByteArray &command, int timeoutMs)
{
    // Succeeds only when the whole command was written.
    return transport_->bulkWrite(TMYQ808G::EndpointOut, command, timeoutMs) == command.size();
}

std::optional<QByteArray> TTMYQ808G::receive(int timeoutMs)
{
    QByteArray answer;
    // Only a negative result counts as failure; the answer is trimmed to one packet.
    if (transport_->bulkRead(TMYQ808G::EndpointIn, answer, TMYQ808G::PacketSize, timeoutMs) < 0)
        return std::nullopt;
    return answer.left(TMYQ808G::PacketSize);
}

int TTMYQ808G::readFailed(const QString &what)
{
    // Logs and hands back TransferFailed, so each failing step can return it in one line.
    Mylog::WriteQuietly(QStringLiteral("read: %1 (%2)").arg(what, transport_->errorText()), LogCategory);
    return TMYQ808G::TransferFailed;
}

int TTMYQ808G::ReadRecords(const QString &sinceDate)
{
    // The date is trimmed; an empty one passes every record.
    const QString since = sinceDate.trimmed();
    Session session(*transport_);
    if (session.code() != TMYQ808G::Done)
        return session.code();
    return readRecords(since);
}

int TTMYQ808G::readRecords(const QString &since)
{
    using namespace TMYQ808G;
    auto bytesOf = [](const QByteArray &bytes) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    };
    if (!send(lengthQuery(), LongTimeoutMs))
        return readFailed(QStringLiteral("the length query was not sent"));
    const auto answer = receive(LongTimeoutMs);
    if (!answer)
        return readFailed(QStringLiteral("no answer to the length query"));
    const auto length = parseLength(bytesOf(*answer));
    if (!length)
        return readFailed(QStringLiteral("short answer to the length query"));
    // Checked before reserve(), so a damaged length does not reserve a huge buffer.
    if (*length > MaxDataLength)
        return readFailed(QStringLiteral("length %1 beyond %2").arg(*length).arg(MaxDataLength));

    QByteArray data;
    data.reserve(qsizetype(*length));
    const quint32 blocks = blockCount(*length);
    for (quint32 i = 0; i < blocks; ++i) {
        // The last block wants only the remainder; when the length is a multiple of PacketSize the
        // final request wants 0.
        const qsizetype wanted = qsizetype(std::min<quint32>(PacketSize, *length - i * PacketSize));
        const bool sent = send(blockRequest(i), ShortTimeoutMs);
        const auto block = sent ? receive(ShortTimeoutMs) : std::nullopt;
        // Even the final zero-byte block is requested and waited for before the loop ends.
        if (wanted == 0)
            break;  // the last request supplies nothing
        // A missing or short block ends the read, and the log says whether it was not sent, not
        // answered or short.
        if (!block || block->size() < wanted)
            return readFailed(QStringLiteral("block %1 of %2 %3").arg(i).arg(blocks).arg(
                sent ? (block ? QStringLiteral("short") : QStringLiteral("not answered")) : QStringLiteral("not sent")));
        data.append(block->constData(), wanted);
    }

    // The raw bytes, header included, go to OnReceiveData before any record is decoded.
    if (OnReceiveData)
        OnReceiveData(reinterpret_cast<const uint8_t *>(data.constData()), int(data.size()));
    if (*length <= quint32(HeaderLength))
        return NoRecord;
    const QDateTime now = Clock::now();
    const auto all = bytesOf(data);
    // Record k starts at HeaderLength + k × RecordLength.
    for (int k = 0; k < recordCount(*length); ++k) {
        const auto record = DataRecord::Decode(all.subspan(size_t(HeaderLength + k * RecordLength), RecordLength));
        // The date filter compares the formatted date text with `since` as text.
        if (record && (since.isEmpty() || record->RecordDate(now) >= since) && OnReceiveRec)
            OnReceiveRec(*record);
    }
    return Done;
}

int TTMYQ808G::SetCheckUnit(const QString &unitName)
{
    Session session(*transport_);
    if (session.code() != TMYQ808G::Done)
        return session.code();
    // The second part is sent only when the first was written.
    if (!send(TMYQ808G::checkUnitPart1(unitName), TMYQ808G::LongTimeoutMs) ||
        !send(TMYQ808G::checkUnitPart2(), TMYQ808G::LongTimeoutMs)) {
        Mylog::WriteQuietly(QStringLiteral("check unit: %1").arg(transport_->errorText()), LogCategory);
        return TMYQ808G::SendFailed;
    }
    return TMYQ808G::Done;
}

int TTMYQ808G::SetClock()
{
    Session session(*transport_);
    if (session.code() != TMYQ808G::Done)
        return session.code();
    // One `now` serves both packets, so the date and time halves come from the same moment.
    const QDateTime now = Clock::now();
    if (!send(TMYQ808G::clockPart1(now), TMYQ808G::ShortTimeoutMs) ||
        !send(TMYQ808G::clockPart2(now), TMYQ808G::ShortTimeoutMs)) {
        Mylog::WriteQuietly(QStringLiteral("clock: %1").arg(transport_->errorText()), LogCategory);
        return TMYQ808G::SendFailed;
    }
    return TMYQ808G::Done;
}
