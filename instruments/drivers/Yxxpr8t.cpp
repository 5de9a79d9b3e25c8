/*
 * Builds the YXXPR-8T commands, parses its replies and runs two exchanges over one link. The first
 * is the live poll for channel readings. The second is a record read: readRecords sets the range,
 * askNext asks for the next record, and each record reply in receiveBlock is reported and advances
 * current_. read_ tells a deferred empty report which range it belongs to.
 */
#include "instruments/drivers/Yxxpr8t.h"

#include "foundation/text/NumberText.h"
#include "instruments/drivers/Bytes.h"

namespace Yxxpr8t {

namespace {
constexpr size_t ValuesLength = 33;
constexpr size_t RecordLength = 17;
}  // namespace

QDateTime emptyRecordDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QByteArray connectCommand()
{
    return QByteArray("RSc\x00\x0D", 5);
}

QByteArray readCommand()
{
    return QByteArray("RT\x0D", 3);
}

QByteArray blankCommand()
{
    return QByteArray("RB\x0D", 3);
}

QByteArray loadRequest()
{
    return QByteArray("CC\x0E", 3);
}

PacedTrain pollTrain()
{
    return {PacedStep::send(connectCommand()), PacedStep::pause(PollPauseMs), PacedStep::send(readCommand())};
}

std::optional<QByteArray> recordCommand(int k)
{
    if (k < FirstRecord || k > LastRecord)
        return std::nullopt;
    uint8_t b = 1;
    uint8_t c = 0;
    if (k <= 9) {
        // Records 1 to 9 use block 1 with low byte 80 + (k - 1); for example, k = 5 gives 01 84.
        c = uint8_t(0x80 + (k - 1));
    } else {
        // From record 10 on, each block holds sixteen records: k = 10 gives 02 00, k = 25 gives 02
        // F0, k = 26 gives 03 00 and k = 1001 gives 3F F0.
        b = uint8_t(2 + (k - 10) / 16);
        c = uint8_t(16 * ((k - 10) % 16));
    }
    const char bytes[7] = {'R', 'E', char(b), char(c), 0x00, 0x10, 0x0D};
    return QByteArray(bytes, 7);
}

int recordNumber(int k)
{
    // Example: k = 5 gives 506 and k = 8 gives 801. Adding 8 before the second modulo keeps the
    // remainder of a negative k inside 0..7.
    return k * 100 + ((k % 8) + 8) % 8 + 1;
}

bool isCommandSuccess(std::span<const uint8_t> block)
{
    return (block.size() == 2 && block[0] == 'R' && block[1] == 0x0D)
           || (block.size() == 3 && block[0] != 'R' && block[2] == 0x0D);
}

std::optional<QVector<double>> parseValues(std::span<const uint8_t> block)
{
    if (block.size() != ValuesLength || block.back() != 0x0D)
        return std::nullopt;
    QVector<double> values;
    for (size_t i = 0; i < 8; ++i) {
        const auto value = Bytes::finite(Bytes::beFloat(block, 4 * i));
        if (!value)
            break;
        values << *value;
    }
    return values;
}

std::optional<RecordReply> parseRecord(std::span<const uint8_t> block)
{
    if (block.size() != RecordLength || block.back() != 0x0D)
        return std::nullopt;
    // Byte 1 is checked before the date, so an empty record never counts as unreadable.
    if (block[1] == 0xFF)
        return EmptyRecord{};
    const auto date = Bytes::bcdDate(block, 1);
    const auto value = Bytes::finite(Bytes::beFloat(block, 7));
    if (!date || !value)
        return UnreadableRecord{};
    return Record{NumberText::rounded(*value, 3), *date};
}

}  // namespace Yxxpr8t

void Yxxpr8tDriver::openChannel(DriverHost &host, int channel)
{
    const bool first = host.openChannelCount() == 0;
    host.setChannelOpen(channel, true);
    if (first)
        host.sendPaced(Yxxpr8t::pollTrain());
}

void Yxxpr8tDriver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    const TDATACheckerEvents &events = host.events();
    if (Yxxpr8t::isCommandSuccess(block)) {
        if (events.OnYXXPR8TCommandSuccess)
            events.OnYXXPR8TCommandSuccess();
    } else if (const auto values = Yxxpr8t::parseValues(block)) {
        for (int i = 0; i < values->size(); ++i)
            if (host.isChannelOpen(i + 1))
                host.reportReading(i + 1, NumberText::rounded((*values)[i], 3));
        if (values->size() == 8 && events.OnReceiveYXXPR8TData)
            events.OnReceiveYXXPR8TData(*values);
    } else if (const auto reply = current_ <= last_ ? Yxxpr8t::parseRecord(block) : std::nullopt) {
        // k is taken before current_ advances, so the report carries the number of the record that
        // was answered.
        const int k = current_;
        if (const auto *record = std::get_if<Yxxpr8t::Record>(&*reply)) {
            report(host, record->value, record->date, k);
        } else {
            if (std::holds_alternative<Yxxpr8t::UnreadableRecord>(*reply))
                host.reportError(QStringLiteral("YXXPR-8T record %1 has no date or no value").arg(k));
            // An unreadable record is also reported as empty, after its error, so the range still
            // yields one result per number.
            report(host, -1, Yxxpr8t::emptyRecordDate(), k);
        }
        ++current_;
        askNext(host);
    } else {
        host.refuseBlock(block);
    }
    if (host.openChannelCount() > 0)
        host.sendPaced(Yxxpr8t::pollTrain());
}

void Yxxpr8tDriver::readRecords(DriverHost &host, int first, int last)
{
    // Starting a new generation makes any deferred report left over from an earlier range drop
    // itself.
    ++read_;
    current_ = first;
    last_ = last;
    askNext(host);
}

void Yxxpr8tDriver::askNext(DriverHost &host)
{
    if (current_ > last_)
        return;
    if (const auto command = Yxxpr8t::recordCommand(current_)) {
        host.send(*command);
        return;
    }
    const int read = read_;
    const int k = current_;
    host.defer([this, &host, read, k] {
        // Skips when another readRecords has started, or when a reply has already moved current_
        // on in the meantime.
        if (read != read_ || k != current_)
            return;
        report(host, -1, Yxxpr8t::emptyRecordDate(), k);
        ++current_;
        askNext(host);
    });
}

void Yxxpr8tDriver::report(DriverHost &host, double value, const QDateTime &date, int k)
{
    if (host.events().onReceiveCheckResult)
        host.events().onReceiveCheckResult(value, date, Yxxpr8t::recordNumber(k));
}

std::unique_ptr<Driver> makeYxxpr8tDriver(TDriverType)
{
    return std::make_unique<Yxxpr8tDriver>();
}
