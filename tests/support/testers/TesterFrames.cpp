/*
 * Builds the byte frames that simulated testers send and that the drivers' tests compare against.
 * A private Frame class holds a zero-filled buffer of fixed length, and chained setters write
 * single bytes, text, and 16- or 32-bit values at given offsets. Small helpers give a float's bit
 * pattern, two-digit BCD and an exclusive-or check. The public builders combine these per
 * protocol, and some append a check byte or a fixed head and tail around records.
 */
#include "tests/support/testers/TesterFrames.h"

#include <cstring>

namespace TesterFrames {

namespace {

// A frame of a fixed length, written field by field at the offsets the protocol gives.
class Frame
{
public:
    // The buffer starts as zeros, so any byte a builder does not set stays 00.
    explicit Frame(qsizetype length)
        : bytes_(length, '\0')
    {
    }
    // Keeps only the low 8 bits: 0x1234 is stored as 0x34. `at` must lie inside the frame's
    // length.
    Frame &byte(qsizetype at, int value)
    {
        bytes_[at] = char(value & 0xFF);
        return *this;
    }
    // Copies the bytes with no terminator; at + text.size() must not pass the frame's end.
    Frame &text(qsizetype at, const QByteArray &text)
    {
        for (qsizetype i = 0; i < text.size(); ++i)
            bytes_[at + i] = text[i];
        return *this;
    }
    // High byte first: be16(0, 0x1234) gives 12 34, while le16 gives 34 12.
    Frame &be16(qsizetype at, int value) { return byte(at, value >> 8).byte(at + 1, value); }
    Frame &le16(qsizetype at, int value) { return byte(at, value).byte(at + 1, value >> 8); }
    // Low half first, each half little-endian: 0x11223344 becomes 44 33 22 11.
    Frame &le32(qsizetype at, uint32_t value)
    {
        return le16(at, int(value & 0xFFFF)).le16(at + 2, int(value >> 16));
    }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// memcpy reads the float's bit pattern without an aliasing cast: 1.0f gives 0x3F800000.
uint32_t bitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Two decimal digits into one byte as BCD: 47 becomes 4 * 16 + 7 = 0x47. Only 0 to 99 give a valid
// result.
int twoDigits(int value)
{
    return (value / 10) * 16 + value % 10;
}

// Exclusive-or of every byte; an empty array gives 0.
char xorOf(const QByteArray &bytes)
{
    int x = 0;
    for (const char c : bytes)
        x ^= uint8_t(c);
    return char(x);
}

// The six bytes y m d h n s, the year less 2000.
QByteArray yearToSecond(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return Frame(6)
        .byte(0, d.year() - 2000)
        .byte(1, d.month())
        .byte(2, d.day())
        .byte(3, t.hour())
        .byte(4, t.minute())
        .byte(5, t.second())
        .bytes();
}

// Eight bytes: sampleNo BE16 at 0, limit BE16 at 2, then at most four value bytes at 4. A shorter
// value leaves the tail at zero.
QByteArray qeldEntry(const QeldEntry &entry)
{
    return Frame(8).be16(0, entry.sampleNo).be16(2, entry.limit).text(4, entry.value.left(4)).bytes();
}

}  // namespace

// 1.0f gives 3F 80 00 00.
QByteArray beFloat(float value)
{
    const uint32_t bits = bitsOf(value);
    return Frame(4).be16(0, int(bits >> 16)).be16(2, int(bits & 0xFFFF)).bytes();
}

// 1.0f gives 00 00 80 3F.
QByteArray leFloat(float value)
{
    return Frame(4).le32(0, bitsOf(value)).bytes();
}

// 2024-03-05 14:07 gives 24 03 05 14 07; the seconds are not written.
QByteArray bcd(const QDateTime &moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    return Frame(5)
        .byte(0, twoDigits(d.year() % 100))
        .byte(1, twoDigits(d.month()))
        .byte(2, twoDigits(d.day()))
        .byte(3, twoDigits(t.hour()))
        .byte(4, twoDigits(t.minute()))
        .bytes();
}

// For 2024 and month 3, (24) * 16 + 3 = 387, whose low byte is 0x83. The high nibble therefore
// holds year - 2000 modulo 16.
QByteArray liquidCrystal(int tenths, int year, int month, int day)
{
    return Frame(26).text(11, "PRT").byte(14, (year - 2000) * 16 + month).byte(15, day).be16(24, tenths).bytes();
}

QByteArray rp410(const QVector<int> &tenths)
{
    // Five or more values make an 18-byte frame, and fewer make 15. Values past the fifth are
    // dropped, and missing ones leave zeros.
    Frame frame(tenths.size() > 4 ? 18 : 15);
    const qsizetype at[] = {4, 7, 10, 13, 16};
    for (qsizetype i = 0; i < tenths.size() && i < 5; ++i)
        frame.le16(at[i], tenths[i]);
    return frame.bytes();
}

QByteArray pr202Record(const QDateTime &date, const QList<Pr202Slot> &channels1to5)
{
    Frame record(36);
    record.text(0, bcd(date));
    for (qsizetype i = 1; i <= channels1to5.size() && i <= 5; ++i) {
        const Pr202Slot &s = channels1to5[i - 1];
        // Channel 1's slot is at 29, with its fields at 30-34. Channel 5's slot is at 5, with
        // fields at 6-10. The slot's own first byte and byte 35 stay zero.
        const qsizetype slot = 35 - 6 * i;
        record.byte(slot + 1, s.number).byte(slot + 2, s.a).byte(slot + 3, s.b).byte(slot + 4, s.c).byte(slot + 5, s.d);
    }
    return record.bytes();
}

QByteArray pr202Reply(const QList<QByteArray> &records)
{
    // Two records give 15 + 72 + 5 = 92 bytes.
    return QByteArray(15, '\0') + records.join() + QByteArray(5, '\0');
}

QByteArray pr202C10StartReply()
{
    return Frame(13).byte(0, 0x03).text(1, "P").bytes();
}

QByteArray pr202C10Record(const QDateTime &date, int control, const QList<Pr202C10Channel> &channels)
{
    Frame record(55);
    record.byte(0, 0x03).text(1, "Q").text(7, bcd(date)).byte(13, control);
    // At most ten channels: channel 0 sits at 15 and 17, and channel 9 at 51 and 53.
    for (qsizetype i = 0; i < channels.size() && i < 10; ++i)
        record.byte(15 + 4 * i, channels[i].number).byte(17 + 4 * i, channels[i].sample);
    return record.bytes();
}

QByteArray pr202C10EndRecord()
{
    return Frame(55).byte(0, 0x03).text(1, "Q").byte(6, 0xFF).bytes();
}

QByteArray dy1000Announcement(int first, int end)
{
    return Frame(25).byte(1, 0x03).byte(2, 0xFE).byte(3, 0x43).le16(21, first).le16(23, end).bytes();
}

// 2024-03-05 14:07:09 packs as 24, then 387, 12389, 396462, 25373575, and finally 25373575 * 32 +
// 4 = 811954404. The seconds are halved, so 9 and 8 pack alike.
uint32_t dy1000Time(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    uint32_t packed = uint32_t(d.year() % 100);
    packed = packed * 16 + uint32_t(d.month());    // 4 bits
    packed = packed * 32 + uint32_t(d.day());      // 5 bits
    packed = packed * 32 + uint32_t(t.hour());     // 5 bits
    packed = packed * 64 + uint32_t(t.minute());   // 6 bits
    packed = packed * 32 + uint32_t(t.second() / 2);  // 5 bits
    return packed;
}

QByteArray dy1000Record(const QDateTime &time, const QList<Dy1000Entry> &entries)
{
    Frame record(77);
    record.byte(0, 0x03).byte(1, 0xFE).byte(2, 0x45).byte(8, 0x40).le32(16, dy1000Time(time));
    // Entry 0 begins on the time's last byte: its byte 0 is not read.
    for (qsizetype e = 0; e < entries.size() && e < 6; ++e) {
        // Six entries at most: entry 5 starts at 59 and ends at 66, and bytes 67-76 stay zero.
        // Byte 7 is set to 1 so that every built entry counts.
        const qsizetype entry = 19 + 8 * e;
        record.byte(entry + 1, entries[e].channel).le16(entry + 5, entries[e].tenths).byte(entry + 7, 1);
    }
    return record.bytes();
}

QByteArray dy1000Reply(const QList<QByteArray> &records)
{
    return QByteArray(1, '\x02') + records.join();
}

QByteArray yxxpr8tValues(const QVector<float> &eight)
{
    QByteArray frame;
    // eight.value(i) gives 0.0f past the end, so fewer than eight values are padded with zero
    // floats. Values after the eighth are ignored, and the frame is always 33 bytes.
    for (int i = 0; i < 8; ++i)
        frame += beFloat(eight.value(i));
    return frame + '\x0D';
}

QByteArray yxxpr8tRecord(const QDateTime &date, float value)
{
    // The 5-byte BCD date fills 1-5, byte 6 stays zero, the float fills 7-10, and 11-15 stay zero.
    return Frame(17).byte(0, 0x01).text(1, bcd(date)).text(7, beFloat(value)).byte(16, 0x0D).bytes();
}

QByteArray yxxpr8tEmptyRecord()
{
    return Frame(17).byte(0, 0x01).byte(1, 0xFF).byte(16, 0x0D).bytes();
}

QByteArray krvz517hGroup(int channel, float x)
{
    // Channel 1 is sent as 00: the frame carries the channel less one.
    return Frame(6).byte(0, channel - 1).byte(1, 0x12).text(2, leFloat(x)).bytes();
}

QByteArray krvz517hHidReport(int channel, const QByteArray &fourCharacters)
{
    // Channel 1 puts 48 at byte 2. Bytes 0, 1 and 7 stay zero, and a text shorter than four leaves
    // zeros.
    return Frame(8).byte(2, channel + 47).text(3, fourCharacters.left(4)).bytes();
}

QByteArray krvz517hRecord(const QByteArray &rateText, const QDateTime &date)
{
    const QDate d = date.date();
    const QTime t = date.time();
    // 2024-03-05 14:07:09 writes "2024" at 52, "03" at 56, "05" at 58 and " 14:07:09" at 60-68.
    // The rate text is cut to 12 bytes (33-44).
    return Frame(90)
        .text(33, rateText.left(12))
        .text(52, QByteArray::number(d.year()).rightJustified(4, '0'))
        .text(56, QByteArray::number(d.month()).rightJustified(2, '0'))
        .text(58, QByteArray::number(d.day()).rightJustified(2, '0'))
        .text(60, ' ' + t.toString(QStringLiteral("hh:mm:ss")).toLatin1())
        .bytes();
}

QByteArray gdynReading(TDriverType type, const QList<std::pair<int, float>> &values)
{
    const bool sixChannels = type == TDriverType::GDYN106SD;
    QByteArray frame;
    for (const auto &[channel, value] : values) {
        QByteArray group = Frame(8)
                               .byte(0, 0xAA)
                               .byte(1, 0x06)
                               .byte(2, sixChannels ? 0x08 : 0x04)
                               .byte(3, sixChannels ? channel : channel + 14)
                               .text(4, sixChannels ? beFloat(value) : leFloat(value))
                               .bytes();
        // The check byte makes bytes 1-8 add up to 0 modulo 256. For a 308S on channel 1 with
        // 0.0f, the bytes 06 04 0F 00 00 00 00 sum to 25, so the check byte is 231. The outer %
        // 256 gives 0 rather than 256 when the sum is already a multiple of 256.
        int sum = 0;
        for (qsizetype i = 1; i < group.size(); ++i)
            sum += uint8_t(group[i]);
        frame += group + char((256 - sum % 256) % 256);
    }
    return frame;
}

QByteArray gdynRecord(int index, float value, const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    // Seconds are not written, and bytes 2, 4-6, 11-13 and 19 stay zero.
    return Frame(20)
        .byte(0, 0xAA)
        .byte(1, 0x11)
        .byte(3, index)
        .text(7, leFloat(value))
        .byte(14, d.year() - 2000)
        .byte(15, d.month())
        .byte(16, d.day())
        .byte(17, t.hour())
        .byte(18, t.minute())
        .bytes();
}

QByteArray gdynLinkReply()
{
    return Frame(5).byte(0, 0xAA).byte(1, 0x02).byte(2, 0x01).byte(3, 0x07).byte(4, 0xF6).bytes();
}

QList<QByteArray> gdynPackets(const QByteArray &records)
{
    QList<QByteArray> packets;
    qsizetype at = 0;
    // The comparison is strict, so exactly 2048 bytes stay in the final packet with the ending
    // (2052 bytes). 4097 bytes give 2048, 2048 and then 1 + 4. No records give a single packet
    // holding only the ending.
    while (records.size() - at > 2048) {
        packets << records.mid(at, 2048);
        at += 2048;
    }
    packets << records.mid(at) + Frame(4).byte(0, 0xAA).byte(1, 0x01).byte(3, 0xFF).bytes();
    return packets;
}

QByteArray xmla(const QVector<float> &values)
{
    QByteArray text;
    for (const float value : values) {
        for (const char byte : beFloat(value)) {
            // Each nibble is written as '0' plus its value, so 10-15 become ':' to '?' and not
            // A-F. For example, 1.0f (3F 80 00 00) is written as "3?800000".
            text += char('0' + (uint8_t(byte) >> 4));
            text += char('0' + (uint8_t(byte) & 0x0F));
        }
    }
    return text + '\x0D';
}

QByteArray safeDa(const QStringList &texts)
{
    // The head is 12 bytes. Texts "1.0" and "2.0" then add "1.0 2.0 " before the closing 0A.
    QByteArray frame = QByteArray("SafeDA 16") + '\x0D' + '\x0A' + ' ';
    for (const QString &text : texts)
        frame += text.toLatin1() + ' ';
    return frame + '\x0A';
}

QByteArray norvexPsValue(int group, int index, float x)
{
    // A 4-byte head plus the BE float makes 8 bytes.
    return Frame(4).byte(0, 0x1C).byte(1, 0xC1).byte(2, group).byte(3, index).bytes() + beFloat(x);
}

QByteArray norvexPsGroup(int group, const QVector<float> &eight)
{
    QByteArray frame = Frame(3).byte(0, 0x1C).byte(1, 0xC3).byte(2, group).bytes();
    // Missing values are sent as zero floats, so the frame is always 3 + 32 = 35 bytes.
    for (int i = 0; i < 8; ++i)
        frame += beFloat(eight.value(i));
    return frame;
}

QByteArray fourChannelsFinished(int tenths, int year, int month, int day)
{
    return Frame(26)
        .text(0, "[R")
        .be16(9, tenths)
        .byte(17, year - 2000)
        .byte(18, month)
        .byte(19, day)
        .text(25, "]")
        .bytes();
}

QByteArray fourChannelsData(uint8_t address, int channels, const QList<QVector<int>> &rows)
{
    // Any channel count other than 8 uses 8-byte rows. With eight channels the values fill 16 of
    // the 24 bytes.
    const int rowSize = channels == 8 ? 24 : 8;
    // Address at 2, bytes 3-5 zero: two rows of four channels make 6 + 16 = 22 bytes. A row
    // shorter than the channel count leaves zeros.
    Frame frame(6 + rows.size() * rowSize);
    frame.text(0, "[S").byte(2, address);
    for (qsizetype row = 0; row < rows.size(); ++row)
        for (int c = 1; c <= channels; ++c)
            frame.be16(6 + row * rowSize + 2 * (c - 1), rows[row].value(c - 1));
    return frame.bytes();
}

QByteArray qeldLive(TDriverType type, const QVector<uint16_t> &raw24)
{
    const bool sj = type == TDriverType::QELDSJ;
    Frame frame(sj ? 51 : 99);
    frame.byte(0, 0x03).byte(1, sj ? 0x28 : 0xA2);
    // QELDSJ puts channel 24 at 48-49, and byte 50 stays zero. QELD24C puts it at 96-97, leaving
    // two zero bytes in each 4-byte step and byte 98 zero.
    for (qsizetype i = 1; i <= 24; ++i)
        frame.be16((sj ? 2 : 4) * i, raw24.value(i - 1));
    return frame.bytes();
}

QByteArray qeldCount(uint8_t head, int count)
{
    const QByteArray reply = Frame(4).byte(0, 0x03).byte(1, head).be16(2, count).bytes();
    // Head 0x12 and count 3 give 03 12 00 03, whose xor is 0x12, so the reply is those four bytes
    // followed by 12.
    return reply + xorOf(reply);
}

QByteArray qeldTenRecord(int itemCode, const QDateTime &time, const QList<QeldEntry> &entries)
{
    // The entries' length is kept to one byte, so two entries give 16. The record is 12 + 8n bytes
    // plus the xor, which is taken over the entries too.
    QByteArray record = Frame(12).byte(0, 0x03).byte(1, 0x10).byte(4, itemCode).text(5, yearToSecond(time))
                            .byte(11, int(entries.size()) * 8).bytes();
    for (const QeldEntry &entry : entries)
        record += qeldEntry(entry);
    return record + xorOf(record);
}

QByteArray qeld24CRecord(int codeA, int codeB, const QDateTime &time, const QList<QeldEntry> &entries)
{
    // The length counts the 12 head bytes and the entries, and no check byte follows. Byte 5 stays
    // zero.
    QByteArray record = Frame(12).byte(0, 0xAA).be16(1, 12 + 8 * int(entries.size())).byte(3, codeB).byte(4, codeA)
                            .text(6, yearToSecond(time)).bytes();
    for (const QeldEntry &entry : entries)
        record += qeldEntry(entry);
    return record;
}

QByteArray qeldPesticideValue(int tenths)
{
    return Frame(4).be16(0, tenths).bytes();
}

QByteArray qeldIntegerValue(int32_t hundredths)
{
    // The cast keeps the two's-complement bits: -1 gives FF FF FF FF, and 12345 gives 00 00 30 39.
    const auto bits = uint32_t(hundredths);
    return Frame(4).be16(0, int(bits >> 16)).be16(2, int(bits & 0xFFFF)).bytes();
}

}  // namespace TesterFrames
