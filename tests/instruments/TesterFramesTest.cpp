// One frame of each tester with a result memory and of each multi-channel tester, written out by hand from its
// protocol, byte by byte. Each is what the tests' frame builders (tests/support/testers/TesterFrames) must produce,
// so that the other tests' frames rest on it, and what the driver must read as the values worked out by hand
// beside it. Float bytes are IEEE singles (3f800000 is 1.0).
#include "instruments/drivers/Dy1000.h"
#include "instruments/drivers/FourChannels.h"
#include "instruments/drivers/Gdyn.h"
#include "instruments/drivers/Krvz517h.h"
#include "instruments/drivers/LiquidCrystal.h"
#include "instruments/drivers/NorvexPs.h"
#include "instruments/drivers/Pr202.h"
#include "instruments/drivers/Qeld.h"
#include "instruments/drivers/Rp410.h"
#include "instruments/drivers/SafeDa.h"
#include "instruments/drivers/Xmla.h"
#include "instruments/drivers/Yxxpr8t.h"
#include "tests/instruments/FakeHost.h"
#include "tests/support/testers/TesterFrames.h"

#include <gtest/gtest.h>

namespace {

using HandResult = std::tuple<double, QDateTime, int>;

// Collects the onReceiveCheckResult events a driver raises.
void collectResults(FakeHost &host, QList<HandResult> &list)
{
    // The lambda holds list by reference, so list must stay alive for as long as the driver can
    // raise results through host.
    host.events_.onReceiveCheckResult = [&list](double value, const QDateTime &date, int number) {
        list << HandResult(value, date, number);
    };
}

QByteArray zeros(int count)
{
    return QByteArray(count, '\0');
}

// HandMarch5 has no seconds because the frames that use it carry time only to the minute (the BCD
// 09:07 fields); HandDecember10 keeps seconds because the Qeld frames carry them.
const QDateTime HandMarch5(QDate(2011, 3, 5), QTime(9, 7));
const QDateTime HandDecember10(QDate(2026, 12, 10), QTime(9, 7, 5));

}  // namespace

TEST(TesterFrames, FourChannelsFinishedResult)
{
    // The value is in tenths, so 500 gives 50.0. The result is dated at midnight of the frame's
    // date, and its number is -1.
    const QByteArray frame = hexBytes("5b52")        // "[R"
                             + zeros(7)               // 2-8
                             + hexBytes("01f4")       // 9-10: 0x01f4 = 500 tenths
                             + zeros(6)               // 11-16
                             + hexBytes("1a 02 1c")   // 17-19: 2000 + 26, February, 28
                             + zeros(5) + hexBytes("5d");  // "]" last
    // 26 bytes, with "[" at byte 0 and "]" at byte 25.
    ASSERT_EQ(frame.size(), 26);
    EXPECT_EQ(TesterFrames::fourChannelsFinished(500, 2026, 2, 28), frame);

    FakeHost host(TDriverType::FourChannels);
    QList<HandResult> results;
    collectResults(host, results);
    FourChannelsDriver(TDriverType::FourChannels).receiveBlock(host, bytesOf(frame));
    EXPECT_EQ(results, (QList<HandResult>{{50.0, QDateTime(QDate(2026, 2, 28), QTime(0, 0)), -1}}));
}

TEST(TesterFrames, FourChannelsData)
{
    // Each channel value is a big-endian 16-bit number (03e8 = 1000), four per row.
    const QByteArray frame = hexBytes("5b53 05")                  // "[S", address 5
                             + zeros(3)                           // 3-5 not read
                             + hexBytes("03e8 07d0 0bb8 0fa0"     // row 1: 1000, 2000, 3000, 4000
                                        "03ea 07d0 0bb6 0fa0");   // row 2: 1002, 2000, 2998, 4000
    ASSERT_EQ(frame.size(), 22);
    EXPECT_EQ(TesterFrames::fourChannelsData(0x05, 4, {{1000, 2000, 3000, 4000}, {1002, 2000, 2998, 4000}}), frame);

    FakeHost host(TDriverType::FourChannels);
    // With two values per reading, the driver averages the two rows: (1000 + 1002) / 2 = 1001 and
    // (3000 + 2998) / 2 = 2999.
    host.numPerGetValue = 2;
    FourChannelsDriver driver(TDriverType::FourChannels);
    for (int channel = 1; channel <= 4; ++channel)
        driver.openChannel(host, channel);
    // The address reply is fed first; the data frame carries the same address, 5.
    driver.receiveBlock(host, bytesOf(hexBytes("5b5253 05 5d")));  // the address reply "[RS" 5 "]"
    driver.receiveBlock(host, bytesOf(frame));
    EXPECT_EQ(host.readings, (QList<std::pair<int, double>>{{1, 1001}, {2, 2000}, {3, 2999}, {4, 4000}}));
}

TEST(TesterFrames, LiquidCrystal)
{
    // Byte 14 holds the year after 2000 in its high nibble and the month in its low nibble, so
    // 0x9b is November 2009.
    const QByteArray frame = zeros(11)           // 0-10 not read
                             + hexBytes("505254"  // 11-13 "PRT"
                                        "9b"      // 14: year 2000 + 9, month 11 (B)
                                        "1e")     // 15: day 30
                             + zeros(8)           // 16-23 not read
                             + hexBytes("0237");  // 24-25: 0x0237 = 567 tenths
    EXPECT_EQ(TesterFrames::liquidCrystal(567, 2009, 11, 30), frame);

    FakeHost host(TDriverType::LiquidCrystal);
    QList<HandResult> results;
    collectResults(host, results);
    LiquidCrystalDriver().receiveBlock(host, bytesOf(frame));
    // 567 tenths give 56.7, dated at midnight with number -1.
    EXPECT_EQ(results, (QList<HandResult>{{56.7, QDateTime(QDate(2009, 11, 30), QTime(0, 0)), -1}}));
}

TEST(TesterFrames, Rp410)
{
    // Five values, second byte first: (7b 00) 123, (d7 11) 0x11d7 = 4567, (00 00) 0, (01 00) 1, (00 0a) 0x0a00 = 2560.
    const QByteArray frame = hexBytes("00000000 7b00 00 d711 00 0000 00 0100 00 000a");
    // 18 bytes: four leading bytes, then five 2-byte values, each after a single separating byte:
    // 4 + 2 + 4 * 3.
    ASSERT_EQ(frame.size(), 18);
    EXPECT_EQ(TesterFrames::rp410({123, 4567, 0, 1, 2560}), frame);

    FakeHost host(TDriverType::RP410);
    QList<HandResult> results;
    collectResults(host, results);
    Rp410Driver().receiveBlock(host, bytesOf(frame));
    const QDateTime now = host.now();
    // Each value is in tenths and numbered 1 to 5 in frame order, all stamped with host.now(): 123
    // gives 12.3 and 2560 gives 256.0.
    EXPECT_EQ(results, (QList<HandResult>{{12.3, now, 1}, {456.7, now, 2}, {0, now, 3}, {0.1, now, 4},
                                          {256.0, now, 5}}));
}

TEST(TesterFrames, Pr202)
{
    const QByteArray record = hexBytes("11 03 05 09 07")  // 0-4: BCD 2011-03-05 09:07
                              + zeros(18)                 // 5-22: the slots of channels 5, 4 and 3, empty
                              + hexBytes("00 00 fa 32 00 00"  // 23-28 channel 2: number 0 (a control), a 250, b 50
                                         "00 07 c8 64 01 02"  // 29-34 channel 1: number 7, a 200, b 100, c 1, d 2
                                         "00");               // 35 not read
    ASSERT_EQ(record.size(), 36);
    // Six-byte channel slots run from channel 5 at byte 5 down to channel 1 at byte 29, while the
    // builder's list starts with channel 1.
    EXPECT_EQ(TesterFrames::pr202Record(HandMarch5, {{7, 200, 100, 1, 2}, {0, 250, 50, 0, 0}}), record);
    const QByteArray reply = zeros(15) + record + zeros(5);  // (56 - 20) div 36 = one record
    EXPECT_EQ(TesterFrames::pr202Reply({record}), reply);

    // lg(200/100) = 0.30103 -> 0.301; lg(250/50) = 0.69897 -> 0.698; (0.698 - 0.301) * 1000 / 0.698 = 568.77 -> 56.8.
    FakeHost host(TDriverType::PR202);
    QList<HandResult> results;
    Pr202Driver driver(TDriverType::PR202);
    collectResults(host, results);
    driver.read(host);
    driver.receiveBlock(host, bytesOf(reply));
    // Only channel 1, number 7, gives a result; channel 2, number 0, enters the formula as the
    // control.
    EXPECT_EQ(results, (QList<HandResult>{{56.8, HandMarch5, 7}}));
}

TEST(TesterFrames, Pr202TenChannels)
{
    const QByteArray start = hexBytes("03 50") + zeros(11);  // 03 "P", 13 bytes
    EXPECT_EQ(TesterFrames::pr202C10StartReply(), start);
    const QByteArray record = hexBytes("03 51"              // 03 "Q"
                                       "00 00 00 00 00"     // 2-6 (FF at 6 would end the read)
                                       "11 03 05 09 07"     // 7-11: BCD 2011-03-05 09:07
                                       "00 c8 00"           // 13: the control, 200
                                       "02 00 64 00"        // 15, 17 channel 0: number 2, sample 100
                                       "00 00 0a 00"        // 19, 21 channel 1: number 0, not counted
                                       "03 00 00 00"        // 23, 25 channel 2: number 3, sample 0
                                       "04 00 fa 00")       // 27, 29 channel 3: number 4, sample 250 above the control
                              + zeros(24);
    // 55 bytes, with each entry's number and sample read at odd offsets (15 and 17 for channel 0).
    ASSERT_EQ(record.size(), 55);
    EXPECT_EQ(TesterFrames::pr202C10Record(HandMarch5, 200, {{2, 100}, {0, 10}, {3, 0}, {4, 250}}), record);
    EXPECT_EQ(TesterFrames::pr202C10EndRecord(), hexBytes("0351 00000000 ff") + zeros(48));  // FF at 6

    // ((0.2 - 0.1) / 0.2) * 100 = 50.00 as number 2 * 100 + 0 + 1; ((0.2 - 0) / 0.2) * 100 = 100.00 as 303.
    FakeHost host(TDriverType::PR202C10);
    QList<HandResult> results;
    Pr202Driver driver(TDriverType::PR202C10);
    collectResults(host, results);
    driver.read(host);
    driver.receiveBlock(host, bytesOf(start));
    driver.receiveBlock(host, bytesOf(record));
    // Channel 1 (number 0) and channel 3 (a sample above the control) give no result, so two of
    // the four entries are reported.
    EXPECT_EQ(results, (QList<HandResult>{{50.0, HandMarch5, 201}, {100.0, HandMarch5, 303}}));
}

TEST(TesterFrames, Dy1000)
{
    // The last two 16-bit fields, least significant byte first, give the first record, 3, and the
    // end, 5.
    const QByteArray announcement = hexBytes("00 03fe43") + zeros(17) + hexBytes("0300 0500");  // first 3, end 5
    EXPECT_EQ(TesterFrames::dy1000Announcement(3, 5), announcement);

    // 2012-07-09 13:45:58: 12 << 25 | 7 << 21 | 9 << 16 | 13 << 11 | 45 << 5 | 29 = 0x18e96dbd.
    const QDateTime when(QDate(2012, 7, 9), QTime(13, 45, 58));
    // Seconds are stored halved, so 58 s becomes 29 in the low five bits.
    EXPECT_EQ(TesterFrames::dy1000Time(when), 0x18e96dbdu);
    const QByteArray record = hexBytes("03fe45 0000000000 40")  // 0-2 head, 8: 40
                              + zeros(7)                        // 9-15
                              + hexBytes("bd6de9 18"            // 16-19: the time, least significant byte first
                                         "0b 000000 7b00 01"    // entry 0 from 19: channel 11, 123 tenths, counts
                                         "00 04 000000 bc02 01" // entry 1: channel 4, 0x02bc = 700 tenths, counts
                                         "00 02 000000 e703 00")  // entry 2: channel 2, 999 tenths, does not count
                              + zeros(34);                      // entries 3-5 and the rest
    ASSERT_EQ(record.size(), 77);
    // The builder writes only the entries that count; entry 2 stays empty.
    EXPECT_EQ(TesterFrames::dy1000Record(when, {{11, 123}, {4, 700}}), record.left(35) + zeros(42));
    // A reply is one 02 byte followed by the record.
    EXPECT_EQ(TesterFrames::dy1000Reply({record}), hexBytes("02") + record);

    FakeHost host(TDriverType::DY1000);
    QList<HandResult> results;
    Dy1000Driver driver;
    driver.receiveBlock(host, bytesOf(announcement));
    // The announcement makes the driver request records 3 and 4, one request each, but not the end
    // value 5.
    EXPECT_EQ(host.sent, (QList<QByteArray>{hexBytes("03ff45 00 0300 00000000 ba 00"),
                                            hexBytes("03ff45 00 0400 00000000 bd 00")}));
    // Numbers (channel + 1) mod 12: channel 11 is 0, channel 4 is 5.
    collectResults(host, results);
    driver.receiveBlock(host, bytesOf(hexBytes("02") + record));
    // Values are in tenths, so 700 gives 70.0; entry 2 has 00 in its last byte and is not
    // reported.
    EXPECT_EQ(results, (QList<HandResult>{{12.3, when, 0}, {70.0, when, 5}}));
}

TEST(TesterFrames, Yxxpr8t)
{
    // Eight big-endian floats for channels 1 to 8, then 0d.
    const QByteArray values = hexBytes("3f800000 40200000 41460000 3dcccccd"  // 1.0 2.5 12.375 0.1
                                       "bf800000 42c80000 3f000000 3f9e0419"  // -1.0 100.0 0.5 1.2345
                                       "0d");
    EXPECT_EQ(TesterFrames::yxxpr8tValues({1.0f, 2.5f, 12.375f, 0.1f, -1.0f, 100.0f, 0.5f, 1.2345f}), values);
    const QByteArray record = hexBytes("01"              // 0 not read
                                       "11 03 05 09 07"  // 1-5: BCD 2011-03-05 09:07
                                       "00"
                                       "41458794"        // 7-10: 12.3456
                                       "0000000000 0d");
    EXPECT_EQ(TesterFrames::yxxpr8tRecord(HandMarch5, 12.3456f), record);
    EXPECT_EQ(TesterFrames::yxxpr8tEmptyRecord(), hexBytes("01 ff") + zeros(14) + hexBytes("0d"));

    FakeHost host(TDriverType::YXXPR8T);
    Yxxpr8tDriver driver;
    for (const int channel : {2, 4, 5, 8})
        driver.openChannel(host, channel);
    driver.receiveBlock(host, bytesOf(values));
    // Only open channels get readings, each taken from the float at its channel's position; 1.2345
    // is rounded to 1.235.
    EXPECT_EQ(host.readings, (QList<std::pair<int, double>>{{2, 2.5}, {4, 0.1}, {5, -1.0}, {8, 1.235}}));

    QList<HandResult> results;
    collectResults(host, results);
    // readRecords asks for records 8 to 9, and the two replies below are numbered 801 and 902 in
    // the order they are fed.
    driver.readRecords(host, 8, 9);
    driver.receiveBlock(host, bytesOf(record));  // record 8: number 8 * 100 + 8 mod 8 + 1
    driver.receiveBlock(host, bytesOf(TesterFrames::yxxpr8tEmptyRecord()));  // record 9: 902
    // 12.3456 is rounded to three places, 12.346. The empty record gives -1 at
    // Yxxpr8t::emptyRecordDate(), numbered 9 * 100 + 9 mod 8 + 1 = 902.
    EXPECT_EQ(results, (QList<HandResult>{{12.346, HandMarch5, 801}, {-1, Yxxpr8t::emptyRecordDate(), 902}}));
}

TEST(TesterFrames, Krvz517h)
{
    // Channel 5 (04) with x = 1.0, channel 32 (1f) with x = 0.5, floats least significant byte first.
    const QByteArray groups = hexBytes("04 12 0000803f  1f 12 0000003f");
    EXPECT_EQ(TesterFrames::krvz517hGroup(5, 1.0f) + TesterFrames::krvz517hGroup(32, 0.5f), groups);
    const QByteArray report = hexBytes("00 00 34 302e3530 00");  // report id 0; channel 5 + 47 = 0x34; "0.50"
    EXPECT_EQ(TesterFrames::krvz517hHidReport(5, "0.50"), report);
    const QByteArray record = zeros(33) + hexBytes("35362e3825616263")  // 33: "56.8%abc"
                              + zeros(11) + hexBytes("32303133"         // 52: "2013"
                                                     "3034"             // 56: "04"
                                                     "3035"             // 58: "05"
                                                     "2030363a30373a3038")  // 60: " 06:07:08"
                              + zeros(21);
    // 90 bytes. The result text at byte 33 is read as 56.8 with the "%abc" after it ignored; the
    // date and time texts sit at bytes 52, 56, 58 and 60.
    ASSERT_EQ(record.size(), 90);
    const QDateTime when(QDate(2013, 4, 5), QTime(6, 7, 8));
    EXPECT_EQ(TesterFrames::krvz517hRecord("56.8%abc", when), record);

    FakeHost host(TDriverType::KRVZ517H);
    Krvz517hDriver driver;
    driver.openChannel(host, 5);
    driver.openChannel(host, 32);
    driver.receiveBlock(host, bytesOf(groups));
    driver.receiveHidReport(host, bytesOf(report));
    // 10^1 = 10; 10^0.5 = 3.16227766..., rounded to 3 over the line and not over HID.
    ASSERT_EQ(host.readings.size(), 3);
    EXPECT_EQ(host.readings[0], std::pair(5, 10.0));
    EXPECT_EQ(host.readings[1], std::pair(32, 3.162));
    EXPECT_EQ(host.readings[2].first, 5);
    EXPECT_NEAR(host.readings[2].second, 3.16227766016838, 1e-12);

    QList<HandResult> results;
    collectResults(host, results);
    driver.receiveBlock(host, bytesOf(record));
    // A stored record's result carries number -1 and the record's own date and time.
    EXPECT_EQ(results, (QList<HandResult>{{56.8, when, -1}}));
}

TEST(TesterFrames, Gdyn)
{
    // 308S: channel 3 (label 3 + 14 = 0x11) 0.5 and channel 8 (0x16) 2.25, floats least significant byte first;
    // the last byte makes the bytes after AA add up to 0: 06+04+11+3f = 0x5a, so a6; 06+04+16+10+40 = 0x70, so 90.
    const QByteArray reading308 = hexBytes("aa 06 04 11 0000003f a6  aa 06 04 16 00001040 90");
    EXPECT_EQ(TesterFrames::gdynReading(TDriverType::GDYN308S, {{3, 0.5f}, {8, 2.25f}}), reading308);
    // 106SD: channel 2, 0.12345 most significant byte first: 06+08+02+3d+fc+d3+5b = 0x277, so 89.
    const QByteArray reading106 = hexBytes("aa 06 08 02 3dfcd35b 89");
    EXPECT_EQ(TesterFrames::gdynReading(TDriverType::GDYN106SD, {{2, 0.12345f}}), reading106);

    FakeHost s308(TDriverType::GDYN308S);
    GdynDriver d308(TDriverType::GDYN308S);
    d308.openChannel(s308, 3);
    d308.openChannel(s308, 8);
    // sent is cleared after the opens, so only what the reading makes the driver send is checked.
    s308.sent.clear();
    d308.receiveBlock(s308, bytesOf(reading308));
    EXPECT_EQ(s308.readings, (QList<std::pair<int, double>>{{3, 0.5}, {8, 2.25}}));
    EXPECT_EQ(s308.sent, QList<QByteArray>{hexBytes("aa 02 04 11 e9")});  // after 8: 1, 2, 3, the first open one
    FakeHost s106(TDriverType::GDYN106SD);
    GdynDriver d106(TDriverType::GDYN106SD);
    d106.openChannel(s106, 2);
    d106.receiveBlock(s106, bytesOf(reading106));
    // The value 0.12345 is rounded to three places, 0.123.
    EXPECT_EQ(s106.readings, (QList<std::pair<int, double>>{{2, 0.123}}));

    // Record 12 of 2011-03-05 09:07 with 0.356 (least significant byte first).
    const QByteArray record = hexBytes("aa 11 00 0c 000000 a245b63e 000000 0b 03 05 09 07 00");
    EXPECT_EQ(TesterFrames::gdynRecord(12, 0.356f, HandMarch5), record);
    EXPECT_EQ(TesterFrames::gdynLinkReply(), hexBytes("aa 02 01 07 f6"));
    // gdynPackets appends the packet aa 01 00 ff after the record.
    EXPECT_EQ(TesterFrames::gdynPackets(record), QList<QByteArray>{record + hexBytes("aa 01 00 ff")});

    QStringList texts;
    s308.events_.OnReceiveGDYN3085LoadData = [&texts](const QStringList &list, int) { texts = list; };
    int links = 0;
    s308.events_.OnGDYN3085LinkSuccess = [&links] { ++links; };
    // The link reply raises OnGDYN3085LinkSuccess once, before any record is asked for.
    d308.receiveBlock(s308, bytesOf(hexBytes("aa 02 01 07 f6")));
    EXPECT_EQ(links, 1);
    d308.readRecords(s308);
    d308.receiveBlock(s308, bytesOf(record + hexBytes("aa 01 00 ff")));
    // The record is reported as one text line: number, value, then a date and time without zero
    // padding.
    EXPECT_EQ(texts, QStringList{"12,0.356,2011-3-5 9:7:0"});
}

TEST(TesterFrames, Xmla)
{
    // Each byte as two characters "0" plus a nibble: 3f 80 00 00 (1.0) is "3?800000", 3d cc cc cd (0.1) "3=<<<<<=".
    const QByteArray frame = QByteArray("3?800000" "40200000" "3=<<<<<=") + QByteArray(40, '0') + '\x0D';
    // Eight floats at eight characters each make 64 characters, followed by the carriage return
    // 0D.
    ASSERT_EQ(frame.size(), 65);
    EXPECT_EQ(TesterFrames::xmla({1.0f, 2.5f, 0.1f, 0, 0, 0, 0, 0}), frame);

    FakeHost host(TDriverType::XMLA);
    XmlaDriver driver;
    for (const int channel : {1, 3, 4})
        driver.openChannel(host, channel);
    driver.receiveBlock(host, bytesOf(frame));
    // Channel 3 reads the third float and channel 4 the fourth, which is 0.
    EXPECT_EQ(host.readings, (QList<std::pair<int, double>>{{1, 1.0}, {3, 0.1}, {4, 0.0}}));
}

TEST(TesterFrames, SafeDa)
{
    // "SafeDA 16" plus CR LF takes 11 bytes; blank-separated texts follow, one per channel in
    // order.
    const QByteArray frame = QByteArray("SafeDA 16\x0D\x0A 12.5 x 0.75 \x0A");  // texts from byte 12
    EXPECT_EQ(TesterFrames::safeDa({"12.5", "x", "0.75"}), frame);

    FakeHost host(TDriverType::SAFTDAXT16KJ2);
    SafeDaDriver driver;
    driver.openChannel(host, 1);
    driver.openChannel(host, 3);
    driver.receiveBlock(host, bytesOf(frame));
    // Channel 2 is not open, so its text "x" is never read, and channel 3 takes the third text.
    EXPECT_EQ(host.readings, (QList<std::pair<int, double>>{{1, 12.5}, {3, 0.75}}));
}

TEST(TesterFrames, NorvexPs)
{
    // Group 0, index 1 (channel 2), x = 0.301: 10^-0.301 * 100 = 50.003 -> 50.00.
    const QByteArray value = hexBytes("1c c1 00 01 3e9a1cac");
    EXPECT_EQ(TesterFrames::norvexPsValue(0, 1, 0.301f), value);
    // Group 1: x = 1.0 at i = 2 (channel 8 + 2 + 1 = 11): 10^-1 * 100 = 10; x = 0 elsewhere: 100.
    const QByteArray group = hexBytes("1c c3 01 00000000 00000000 3f800000") + zeros(20);
    ASSERT_EQ(group.size(), 35);
    EXPECT_EQ(TesterFrames::norvexPsGroup(1, {0, 0, 1.0f}), group);

    FakeHost host(TDriverType::NORVEXPS);
    NorvexPsDriver driver;
    for (const int channel : {2, 9, 11})
        driver.openChannel(host, channel);
    host.sent.clear();
    driver.receiveBlock(host, bytesOf(value));
    // The single-value frame is answered by echoing its first four bytes.
    EXPECT_EQ(host.sent, QList<QByteArray>{hexBytes("1c c1 00 01")});
    driver.receiveBlock(host, bytesOf(group));
    // Channel 9 is group 1, index 0, where x = 0, so 10^0 * 100 = 100.
    EXPECT_EQ(host.readings, (QList<std::pair<int, double>>{{2, 50.0}, {9, 100.0}, {11, 10.0}}));
}

TEST(TesterFrames, QeldLive)
{
    // QELDSJ: channel i at 2i (1000, 0x1234 = 4660, ..., 65535 at 48).
    const QByteArray sj = hexBytes("03 28 03e8 1234") + zeros(42) + hexBytes("ffff 00");
    ASSERT_EQ(sj.size(), 51);
    QVector<uint16_t> raw(24, 0);
    raw[0] = 1000, raw[1] = 4660, raw[23] = 65535;
    EXPECT_EQ(TesterFrames::qeldLive(TDriverType::QELDSJ, raw), sj);
    // QELD24C: channel i at 4i, hundredths (0x0bb8 = 3000 at 4, 0x3039 = 12345 at 96).
    const QByteArray c24 = hexBytes("03 a2 0000 0bb8") + zeros(90) + hexBytes("3039 00");
    // 99 bytes: channel 24 sits at bytes 96-97, followed by one closing byte.
    ASSERT_EQ(c24.size(), 99);
    QVector<uint16_t> hundredths(24, 0);
    hundredths[0] = 3000, hundredths[23] = 12345;
    EXPECT_EQ(TesterFrames::qeldLive(TDriverType::QELD24C, hundredths), c24);

    // QELDSJ readings are the raw values, while QELD24C divides by 100, so 3000 gives 30.0 and
    // 12345 gives 123.45.
    for (const auto &[type, frame, first, second, last] :
         {std::tuple(TDriverType::QELDSJ, sj, 1000.0, 4660.0, 65535.0),
          {TDriverType::QELD24C, c24, 30.0, 0.0, 123.45}}) {
        FakeHost host(type);
        QeldDriver driver(type);
        for (const int channel : {1, 2, 24})
            driver.openChannel(host, channel);
        driver.receiveBlock(host, bytesOf(frame));
        EXPECT_EQ(host.readings, (QList<std::pair<int, double>>{{1, first}, {2, second}, {24, last}}));
    }
}

TEST(TesterFrames, QeldRecords)
{
    // The count reply: 3 records, then the xor 03^12^00^03 = 12.
    EXPECT_EQ(TesterFrames::qeldCount(0x12, 3), hexBytes("03 12 0003 12"));
    const QByteArray ten = hexBytes("03 10 00 00"
                                    "00"                 // 4: item 0, pesticide residue
                                    "1a 0c 0a 09 07 05"  // 5-10: 2026-12-10 09:07:05
                                    "10"                 // 11: 16 bytes of entries
                                    "0007 0000 01f40000"  // sample 7: (0x01 * 256 + 0xf4) / 10 = 50.0
                                    "012c 0000 ff000000"  // sample 300: byte 4 FF, skipped
                                    "34");                // the xor of the bytes before it
    // qeldPesticideValue(500) gives 01 f4 00 00, the value in tenths held in the first two bytes.
    EXPECT_EQ(TesterFrames::qeldTenRecord(0, HandDecember10, {{7, TesterFrames::qeldPesticideValue(500)},
                                                             {300, hexBytes("ff000000")}}),
              ten);
    const QByteArray tenOther = hexBytes("03 10 00 00 01 1a0c0a090705 10"
                                         "0003 0000 00003039"  // sample 3: 12345 / 100
                                         "0004 0000 ffffff06"  // sample 4: -250 / 100
                                         "e2");
    EXPECT_EQ(TesterFrames::qeldTenRecord(1, HandDecember10, {{3, TesterFrames::qeldIntegerValue(12345)},
                                                             {4, TesterFrames::qeldIntegerValue(-250)}}),
              tenOther);
    const QByteArray record24 = hexBytes("aa 001c"        // length 12 + 2 * 8 = 28
                                         "50 06 00"       // 3: table-B code 80 (lead), 4: table-A code 6
                                         "1a0c0a090705"   // 6-11: 2026-12-10 09:07:05
                                         "000c 0064 3dfcd35b"   // sample 12, 100 <= 4000: 0.12345 -> 0.123
                                         "000d 0fa1 3f800000");  // sample 13, 4001: skipped
    EXPECT_EQ(TesterFrames::qeld24CRecord(6, 80, HandDecember10,
                                          {{12, TesterFrames::beFloat(0.12345f), 100},
                                           {13, TesterFrames::beFloat(1.0f), 4001}}),
              record24);

    const QString time = QStringLiteral("2026-12-10 09:07:05");
    QList<Qeld::Result> results;
    // One results list collects both driver types in turn, with QELDTEN's records first.
    for (const TDriverType type : {TDriverType::QELDTEN, TDriverType::QELD24C}) {
        FakeHost host(type);
        host.events_.OnReceiveQELD10CheckData = [&results](const QString &project, const QString &at,
                                                           const QString &sampleNo, double value) {
            results << Qeld::Result{project, at, sampleNo, value};
        };
        QeldDriver driver(type);
        // The December range must be accepted before any reply is fed.
        ASSERT_TRUE(driver.readRecords(host, "2026-12-01", "2026-12-31"));
        if (type == TDriverType::QELDTEN) {
            driver.receiveBlock(host, bytesOf(ten));
            driver.receiveBlock(host, bytesOf(tenOther));
        } else {
            // The 24C record arrives after the head 03 a2, with one trailing byte.
            driver.receiveBlock(host, bytesOf(hexBytes("03 a2") + record24 + hexBytes("00")));
        }
    }
    // Sample numbers come as text and the time as yyyy-MM-dd hh:mm:ss. Sample 300 (FF flag) and
    // sample 13 (4001 above 4000) are missing. Project names follow the codes: item 0 pesticide
    // residue, item 1 formaldehyde, table-B code 80 lead.
    EXPECT_EQ(results, (QList<Qeld::Result>{{QStringLiteral("农药残留"), time, "7", 50.0},
                                            {QStringLiteral("甲醛"), time, "3", 123.45},
                                            {QStringLiteral("甲醛"), time, "4", -2.5},
                                            {QStringLiteral("重金属铅"), time, "12", 0.123}}));
}
