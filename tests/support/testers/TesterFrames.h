#pragma once
// What the testers with a result memory and the multi-channel testers put on the line, built from their protocols
// for the simulated testers and the drivers' tests. These builders share nothing with the drivers (no header, no
// byte helper): a field that a driver misreads is then not written the same wrong way here, and
// tests/instruments/TesterFramesTest.cpp holds each builder to frames written out by hand, byte by byte.
//
// Bytes a protocol leaves open (a frame's lead byte, a reply's head and tail) are zero unless noted.
#include "instruments/DATACheckerTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <utility>

namespace TesterFrames {

// ---- shared encodings
QByteArray beFloat(float value);  // IEEE single, most significant byte first
QByteArray leFloat(float value);  // least significant byte first
QByteArray bcd(const QDateTime &moment);  // yy mm dd hh nn, two decimal digits a byte

// ---- LiquidCrystal: 26 bytes, "PRT" at 11-13, year - 2000 and month in the nibbles of 14, day 15, tenths BE16 at
// 24-25.
QByteArray liquidCrystal(int tenths, int year, int month, int day);

// ---- RP-410: 15 bytes for four values, 18 for five; tenths LE16 at 4, 7, 10, 13, 16.
QByteArray rp410(const QVector<int> &tenths);

// ---- PR-202 (five channels): records of 36 bytes in a reply of 15 head bytes, the records and 5 tail bytes.
struct Pr202Slot {
    int number, a, b, c, d;
};
// The BCD date at 0-4, then channel i's slot at 35 - 6i: byte 1 number, 2 a, 3 b, 4 c, 5 d.
QByteArray pr202Record(const QDateTime &date, const QList<Pr202Slot> &channels1to5);
QByteArray pr202Reply(const QList<QByteArray> &records);
// ---- PR-202 ten channels: the 13-byte start reply 03 "P" ..., and 55-byte record replies 03 "Q" ...
QByteArray pr202C10StartReply();
struct Pr202C10Channel {
    int number, sample;
};
// BCD date at 7-11, control at 13, channel i's number at 15 + 4i and sample at 17 + 4i.
QByteArray pr202C10Record(const QDateTime &date, int control, const QList<Pr202C10Channel> &channels);
QByteArray pr202C10EndRecord();  // FF at byte 6

// ---- DY1000: the 25-byte announcement (03 FE 43 at 1-3, first LE16 at 21, end LE16 at 23), and records of 77
// bytes (03 FE 45 at 0-2, 40 at 8, the packed time LE32 at 16-19, six entries of 8 bytes at 19 + 8e: channel in
// byte 1, tenths LE16 in bytes 5-6, byte 7 not 0 for an entry that counts) sent after one lead byte.
QByteArray dy1000Announcement(int first, int end);
// year mod 100 << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second / 2
uint32_t dy1000Time(const QDateTime &time);
struct Dy1000Entry {
    int channel;
    int tenths;
};
QByteArray dy1000Record(const QDateTime &time, const QList<Dy1000Entry> &entries);
QByteArray dy1000Reply(const QList<QByteArray> &records);  // lead byte 02, then the records

// ---- YXXPR-8T: eight BE floats and 0D (33 bytes); a stored record of 17 bytes (BCD date at 1-5, BE float at 7-10,
// 0D last); an empty record has FF at byte 1.
QByteArray yxxpr8tValues(const QVector<float> &eight);
QByteArray yxxpr8tRecord(const QDateTime &date, float value);
QByteArray yxxpr8tEmptyRecord();

// ---- KRVZ517H: a serial group of 6 bytes (channel - 1, 12, LE float x); a HID input report (report id 0, the
// channel + 47 at 2, four characters at 3-6); a stored record of 90 bytes (the rate text from 33, the year from 52,
// month at 56-57, day at 58-59, " hh:mm:ss" from 60).
QByteArray krvz517hGroup(int channel, float x);
QByteArray krvz517hHidReport(int channel, const QByteArray &fourCharacters);
QByteArray krvz517hRecord(const QByteArray &rateText, const QDateTime &date);

// ---- GDYN: reading groups of 9 bytes AA 06 kind label, a float, and the check byte that makes the bytes after AA
// add up to 0 (308S and JN08: kind 04, label channel + 14, LE float; 106SD: kind 08, label the channel, BE float).
QByteArray gdynReading(TDriverType type, const QList<std::pair<int, float>> &values);
// A stored record of 20 bytes: AA 11, index at 3, LE float at 7-10, year - 2000 at 14, month, day, hour, minute at
// 15-18.
QByteArray gdynRecord(int index, float value, const QDateTime &time);
QByteArray gdynLinkReply();  // AA 02 01 07 F6
// The records as the tester sends them: packets of 2048 bytes, then the final packet with the ending AA 01 00 FF.
QList<QByteArray> gdynPackets(const QByteArray &records);

// ---- XMLA: 8 or 16 values, each a BE float written as eight characters, each byte as "0" plus each of its
// nibbles; 0D last.
QByteArray xmla(const QVector<float> &values);

// ---- SAFTDA XT-16KJ2: "SafeDA 16" 0D 0A and a blank (12 bytes), each channel's text closed by a blank, 0A last.
QByteArray safeDa(const QStringList &texts);

// ---- NORVEXPS: a value group 1C C1 group index and a BE float x (8 bytes); a group frame 1C C3 group and eight BE
// floats (35 bytes).
QByteArray norvexPsValue(int group, int index, float x);
QByteArray norvexPsGroup(int group, const QVector<float> &eight);

// ---- Four- and eight-channel testers' finished result: 26 bytes "[R", tenths BE16 at 9-10, year - 2000, month and
// day at 17-19, "]" last.
QByteArray fourChannelsFinished(int tenths, int year, int month, int day);
// ---- Their data frame, the answer to a poll: "[S" address, three bytes left open, then one row per reading of 8
// bytes (four channels) or 24 (eight channels, the last 8 left open); channel c's value BE16 at 2(c - 1) of a row.
QByteArray fourChannelsData(uint8_t address, int channels, const QList<QVector<int>> &rows);

// ---- QELD: live frames (QELDSJ 51 bytes 03 28, channel i BE16 at 2i; QELD24C 99 bytes 03 A2, channel i BE16 at
// 4i); the count reply 03 head hi lo xor; QELDTEN record replies and QELD24C records.
QByteArray qeldLive(TDriverType type, const QVector<uint16_t> &raw24);
QByteArray qeldCount(uint8_t head, int count);
struct QeldEntry {
    uint16_t sampleNo;
    QByteArray value;    // entry bytes 4-7
    uint16_t limit = 0;  // entry bytes 2-3
};
// 03 10 00 00, item code at 4, y m d h n s at 5-10 (year - 2000), the entries' byte length at 11, entries from 12,
// the xor of all bytes before it last.
QByteArray qeldTenRecord(int itemCode, const QDateTime &time, const QList<QeldEntry> &entries);
// AA, its length BE16 (12 + 8 a entry), table-B code at 3, table-A code at 4, y m d h n s at 6-11, entries from 12.
QByteArray qeld24CRecord(int codeA, int codeB, const QDateTime &time, const QList<QeldEntry> &entries);
QByteArray qeldPesticideValue(int tenths);    // BE16 tenths, 00 00
QByteArray qeldIntegerValue(int32_t hundredths);  // BE32

}  // namespace TesterFrames
