/*
 * Builds the SF-510's fixed-length command and answer frames and parses the blocks the reader
 * sends. SF510Driver connects these to the host. read and stop switch command mode. receiveBlock
 * sends each block down the text path, the plate path or the request path, tried in that order.
 * silence lets the watchdog end a read that never got a plate.
 */
#include "instruments/drivers/SF510.h"

#include "foundation/text/Gbk.h"
#include "foundation/text/NumberText.h"
#include "foundation/text/StrDeal.h"
#include "instruments/drivers/Plate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace SF510 {

namespace {
const char *const Finish = "TRANSFER FINISH";
constexpr int FinishLength = 15;

// The head, zeros up to the sum's place, the sum of everything before it, and zeros up to the frame's length.
QByteArray frame(const QByteArray &head, int sumAt)
{
    QByteArray bytes = head;
    // Example: readCommand's five-byte head is padded with zeros to 212 bytes, and the sum of
    // those 212 bytes lands at byte 212. The final resize then adds one zero at byte 213 to reach
    // 214. shakeCommand uses sumAt 213, so it has no trailing zero.
    bytes.resize(sumAt, '\0');
    uint8_t sum = 0;
    for (const char byte : bytes)
        sum = uint8_t(sum + uint8_t(byte));
    bytes += char(sum);
    bytes.resize(FrameLength, '\0');
    return bytes;
}

int le16(std::span<const uint8_t> block, size_t at)
{
    // The byte at `at` is the low byte and the next one is the high byte. The caller must keep at
    // + 1 inside the block. parsePlate's size check guarantees this: its largest index, for k =
    // 95, is 20 + 190 + 1 = 211, below 214.
    return block[at] | block[at + 1] << 8;
}
}  // namespace

QByteArray readCommand()
{
    return frame(QByteArray("\x3D\x0D\x01\x09\x01", 5), 212);
}

QByteArray stopCommand()
{
    return frame(QByteArray("\x3D\x0D\x01\x09\x00", 5), 212);
}

std::optional<QByteArray> shakeCommand(int mode, int time)
{
    static constexpr char timeCodes[4] = {0x00, 0x05, 0x10, 0x15};
    if (mode < 0 || mode > 3 || time < 0 || time > 3)
        return std::nullopt;
    return frame(QByteArray("\x3D\x0D\x01\x02", 4) + char(mode) + timeCodes[time], 213);
}

QByteArray statusAnswer()
{
    return frame(QByteArray("\x3D\x0D\x01\x03\x01", 5), 212);
}

QByteArray modeAnswer(uint8_t mode)
{
    return frame(QByteArray("\x3D\x0D\x01\x05", 4) + char(mode), 213);
}

bool isTextBlock(std::span<const uint8_t> block)
{
    return block.size() >= size_t(FinishLength)
           && std::equal(block.end() - FinishLength, block.end(), reinterpret_cast<const uint8_t *>(Finish));
}

std::optional<QVector<double>> parsePlate(std::span<const uint8_t> block)
{
    if (block.size() != FrameLength || block[2] == 0x03 || block[3] != 0x05)
        return std::nullopt;
    std::array<int, Plate::Rows> references{};
    for (int m = 0; m < Plate::Rows; ++m)
        references[m] = std::clamp(le16(block, 4 + 2 * size_t(m)), 1, Clamp);
    QVector<double> values(Plate::Wells);
    for (int k = 0; k < Plate::Wells; ++k) {
        const int raw = std::clamp(le16(block, 20 + 2 * size_t(k)), 1, Clamp);
        // k walks the wells in the order they are sent, column by column. So k % Plate::Rows is
        // the well's row and picks its reference, and rowMajorIndex moves the result to its
        // row-by-row place.
        values[Plate::rowMajorIndex(k)] = NumberText::rounded(std::log10(double(references[k % Plate::Rows]) / raw), 3);
    }
    return values;
}

QList<Record> parseRecords(std::span<const uint8_t> block)
{
    const QString text =
        Gbk::decode(QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size())));
    // Drops 16 trailing characters, one more than the marker's 15, before splitting. Text shorter
    // than that becomes empty instead of getting a negative count.
    QStringList parts = StrDeal::Split(text.left(qMax(0, int(text.size()) - 16)), QStringLiteral("R"));
    QList<Record> records;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        const QStringList f = StrDeal::Split(parts[i], QStringLiteral(","));
        if (f.size() < 13)
            continue;
        const auto v11 = NumberText::toDouble(f[11]);
        const auto v12 = NumberText::toDouble(f[12]);
        // Example: fields 11 and 12 reading 0.5 and 0.3 keep 0.5. Readings of 0.2 and 0.3, or a
        // field 11 that is no number, keep field 12.
        const QString standard = (v11 && v12 && *v11 >= *v12) ? f[11] : f[12];
        records << Record{f[0], f[3], f[4], f[5], f[10], f[8], standard, f[9]};
    }
    return records;
}

}  // namespace SF510

void SF510Driver::read(DriverHost &host, uint8_t mode)
{
    commandMode_ = true;
    host.touch();
    mode_ = mode;
    reading_ = true;
    host.send(SF510::readCommand());
}

void SF510Driver::stop(DriverHost &host)
{
    commandMode_ = false;
    host.send(SF510::stopCommand());
}

void SF510Driver::receiveBlock(DriverHost &host, std::span<const uint8_t> block)
{
    const TDATACheckerEvents &events = host.events();
    // Text records return before the read flag is cleared, so a transfer of stored results does
    // not end a running plate read.
    if (SF510::isTextBlock(block)) {
        for (const SF510::Record &r : SF510::parseRecords(block))
            if (events.OnReceiveSF510Data)
                events.OnReceiveSF510Data(r.sampleName, r.checkTime, r.sampleNo, r.checkProject, r.checkValue,
                                          r.checkUnit, r.standardValue, r.checkVerdict);
        return;
    }
    reading_ = false;
    if (const auto values = SF510::parsePlate(block)) {
        if (events.OnReceiveSF510CheckData)
            events.OnReceiveSF510CheckData(*values, Plate::Wells);
        return;
    }
    // Requests are answered only between a read and a stop, and only when they come in full-length
    // frames with 02 at byte 2.
    if (!commandMode_ || block.size() != size_t(SF510::FrameLength) || block[2] != 0x02)
        return;
    if (block[3] == 0x09)
        host.send(SF510::statusAnswer());
    else if (block[3] == 0x03)
        host.send(SF510::modeAnswer(mode_));
}

bool SF510Driver::silence(DriverHost &host, double elapsedMs)
{
    if (!reading_)
        return false;
    // Clearing the flag makes the silence report fire once per read. Later calls return false
    // until read is called again.
    reading_ = false;
    reportSilentRead(host, elapsedMs);
    return true;
}

std::unique_ptr<Driver> makeSF510Driver(TDriverType)
{
    return std::make_unique<SF510Driver>();
}
