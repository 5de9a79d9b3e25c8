// The other channel testers' side of the conversation, against a host that only records: openers, polls, frames,
// readings and the frames that must be ignored.
#include "instruments/drivers/Bytes.h"
#include "instruments/drivers/Gdyn.h"
#include "instruments/drivers/Krvz517h.h"
#include "instruments/drivers/NorvexPs.h"
#include "instruments/drivers/Qeld.h"
#include "instruments/drivers/Rcl200.h"
#include "instruments/drivers/RuiXin.h"
#include "instruments/drivers/SafeDa.h"
#include "instruments/drivers/Xmla.h"
#include "instruments/drivers/Yxxpr8t.h"
#include "tests/instruments/FakeHost.h"
#include "tests/support/testers/TesterFrames.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using ChannelReadings = QList<std::pair<int, double>>;

namespace {
// Fed into frames to check that a driver drops a NaN or infinite value, and where tested, the rest
// of that frame too.
const float FloatNaN = std::numeric_limits<float>::quiet_NaN();
const float FloatInfinity = std::numeric_limits<float>::infinity();
}  // namespace

TEST(ChannelTesterFrames, SharedBytes)
{
    // 3f800000 read big-endian and 0000803f read little-endian are the same IEEE 754 single, 1.0.
    // The second argument is the offset into the bytes.
    EXPECT_EQ(Bytes::beFloat(bytesOf(hexBytes("3f800000")), 0), 1.0);
    EXPECT_EQ(Bytes::leFloat(bytesOf(hexBytes("0000803f")), 0), 1.0);
    // sum0 is the byte that brings the total to zero. 0x02+0x04+0x11 = 0x17, and 0x100-0x17 =
    // 0xE9. This is the same check byte that ends the Gdyn poll aa020411e9 below.
    EXPECT_EQ(Bytes::sum0(hexBytes("020411")), 0xE9);
    // The XOR over 03 51 05 01 is 0x56 (03^51 = 52, ^05 = 57, ^01 = 56). The zero bytes after it
    // change nothing.
    EXPECT_EQ(Bytes::xorOf(hexBytes("0351050100 00")), 0x56);
    // Two-digit years pivot after 50: 00-50 land in 2000-2050 and 51-99 in 1951-1999.
    for (const auto &[yy, year] : {std::pair(0, 2000), {50, 2050}, {51, 1951}, {99, 1999}})
        EXPECT_EQ(Bytes::expandYear(yy), year);
    // Five BCD bytes, yy MM dd hh mm, with the year expanded as above. 10 02 28 09 30 is
    // 2010-02-28 09:30, and 99 12 31 12 59 is 1999-12-31 12:59.
    EXPECT_EQ(Bytes::bcdDate(bytesOf(hexBytes("1002280930")), 0), QDateTime(QDate(2010, 2, 28), QTime(9, 30)));
    EXPECT_EQ(Bytes::bcdDate(bytesOf(hexBytes("9912311259")), 0), QDateTime(QDate(1999, 12, 31), QTime(12, 59)));
    // Each rejected string breaks one rule: a non-decimal nibble (1A), February 30, month 13, or
    // hour 24. The result then tests false.
    for (const char *bad : {"1A02280930", "1002300930", "1013010930", "1002282400"})
        EXPECT_FALSE(Bytes::bcdDate(bytesOf(hexBytes(bad)), 0)) << bad;
}

TEST(ChannelTesterFrames, RuiXinOpensWithRAndStopsWithTheLastChannel)
{
    FakeHost host(TDriverType::RuiXin2);
    RuiXinDriver driver(TDriverType::RuiXin2);
    // Opening channel 1 sends the whole train: R, a 500 ms pause, then one SNnE per channel of the
    // two-channel type. Opening channel 2 repeats only R and the pause.
    driver.openChannel(host, 1);
    driver.openChannel(host, 2);
    EXPECT_EQ(host.trains, (QList<PacedTrain>{
                               {PacedStep::send("R"), PacedStep::pause(500), PacedStep::send("SN1ESN2E")},
                               {PacedStep::send("R"), PacedStep::pause(500)},
                           }));
    // Clearing sent isolates the closing traffic. setChannelOpen marks the channel closed on the
    // host before channelClosed runs, as the component would.
    host.sent.clear();
    host.setChannelOpen(1, false);
    driver.channelClosed(host, 1);
    // Channel 2 is still open, so closing channel 1 sends nothing.
    EXPECT_TRUE(host.sent.isEmpty());
    host.setChannelOpen(2, false);
    driver.channelClosed(host, 2);
    // Closing the last open channel stops every channel of the type, each SPnE sent twice. The
    // closing train holds four 50 ms pauses.
    EXPECT_EQ(host.sent, (QList<QByteArray>{"SP1E", "SP1E", "SP2E", "SP2E"}));
    EXPECT_EQ(host.trains.last().count(PacedStep::pause(50)), 4);

    FakeHost eight(TDriverType::RuiXin8);
    RuiXinDriver driver8(TDriverType::RuiXin8);
    // The eight-channel type lists SN1E to SN8E in its opener, whichever channel opens it.
    driver8.openChannel(eight, 5);
    EXPECT_EQ(eight.sent.last(), "SN1ESN2ESN3ESN4ESN5ESN6ESN7ESN8E");

    // ChannelReadings of channels 1-8 open or not; a text that is no number skipped.
    driver.receiveBlock(host, bytesOf("xx*L[1]12.34yy*L[2]ab.cd*L[7] 56.7*L[9]99999"));
    // Channel 9 lies past the eighth channel and yields nothing. The space before 56.7 does not
    // stop the parse.
    EXPECT_EQ(host.readings, (ChannelReadings{{1, 12.34}, {7, 56.7}}));
}

TEST(ChannelTesterFrames, Rcl200StreamsTwoChannels)
{
    FakeHost host(TDriverType::RCL200C2);
    Rcl200Driver driver;
    // The RCL200 streams by itself: opening a channel sends nothing.
    driver.openChannel(host, 2);
    EXPECT_TRUE(host.sent.isEmpty());
    // An 18-byte frame led by 'A'. Bytes 3-4 are filled too, but only channel 2 is open. Its value
    // is bytes 7-8 read big-endian: 0x0304 = 772.
    QByteArray frame(18, '\0');
    frame[0] = 'A';
    frame[3] = 0x01, frame[4] = 0x02, frame[7] = 0x03, frame[8] = 0x04;
    driver.receiveBlock(host, bytesOf(frame));
    // The 17-byte block and the frame led by 'B' add no reading, so the single reading comes from
    // the first frame.
    driver.receiveBlock(host, bytesOf(frame.left(17)));
    frame[0] = 'B';
    driver.receiveBlock(host, bytesOf(frame));
    EXPECT_EQ(host.readings, (ChannelReadings{{2, 0x0304}}));
}

TEST(ChannelTesterFrames, Yxxpr8tLiveValuesCommandsAndThePoll)
{
    FakeHost host(TDriverType::YXXPR8T);
    Yxxpr8tDriver driver;
    QList<QVector<double>> data;
    int successes = 0;
    host.events_.OnReceiveYXXPR8TData = [&](const QVector<double> &values) { data << values; };
    host.events_.OnYXXPR8TCommandSuccess = [&] { ++successes; };

    driver.openChannel(host, 2);
    driver.openChannel(host, 5);
    ASSERT_EQ(host.trains.size(), 1);  // only the first channel starts the poll
    // The train sends one command, waits 10 ms, then sends the read request 52540d. The end-to-end
    // test expects that request again after each frame.
    EXPECT_EQ(host.trains[0], (PacedTrain{PacedStep::send(hexBytes("5253630 00d")), PacedStep::pause(10),
                                          PacedStep::send(hexBytes("52540d"))}));
    // Readings go only to the open channels 2 and 5, rounded to three decimals (5.0004 gives 5.0).
    // OnReceiveYXXPR8TData gets all eight values.
    driver.receiveBlock(host, bytesOf(TesterFrames::yxxpr8tValues({1.23456f, 2.5f, 3, 4, 5.0004f, 6, 7, 8})));
    EXPECT_EQ(host.readings, (ChannelReadings{{2, 2.5}, {5, 5.0}}));
    ASSERT_EQ(data.size(), 1);
    EXPECT_EQ(data[0][0], double(1.23456f));  // unrounded for the tester window
    EXPECT_EQ(host.trains.size(), 2);  // every block polls again while a channel is open

    // Three answer forms count as command successes and three near misses do not. The counter
    // proves only the first three fire the event.
    for (const char *ok : {"520d", "4f4b0d", "000d0d"})
        driver.receiveBlock(host, bytesOf(hexBytes(ok)));
    for (const char *no : {"520a", "524b0d", "4f0d"})
        driver.receiveBlock(host, bytesOf(hexBytes(no)));
    EXPECT_EQ(successes, 3);

    // A value that is no number ends the frame; the window gets nothing of it.
    host.readings.clear();
    // NaN sits in slot 5. Channel 2, before it, is still read; channel 5 and the data event get
    // nothing.
    driver.receiveBlock(host, bytesOf(TesterFrames::yxxpr8tValues({1, 2, 3, 4, FloatNaN, 6, 7, 8})));
    EXPECT_EQ(host.readings, (ChannelReadings{{2, 2.0}}));
    EXPECT_EQ(data.size(), 1);

    // With both channels marked closed, the next frame still reaches the tester window (data grows
    // to 2) but starts no new poll.
    host.setChannelOpen(2, false);
    host.setChannelOpen(5, false);
    const auto trains = host.trains.size();
    driver.receiveBlock(host, bytesOf(TesterFrames::yxxpr8tValues({1, 2, 3, 4, 5, 6, 7, 8})));
    EXPECT_EQ(host.trains.size(), trains);  // no channel open: the poll ends
    EXPECT_EQ(data.size(), 2);

    // The tester window's fixed commands, built without a host.
    EXPECT_EQ(Yxxpr8t::blankCommand(), hexBytes("52420d"));
    EXPECT_EQ(Yxxpr8t::loadRequest(), hexBytes("43430e"));
}

TEST(ChannelTesterFrames, XmlaCharacterPairsAndItsPoll)
{
    // Each frame byte travels as two characters; '3' and '?' combine into 0x3F. So 3?800000
    // carries the float bytes 3f800000, which is 1.0.
    EXPECT_EQ(Xmla::pairByte('3', '?'), 0x3F);
    // Eight values of eight characters each (64) plus the 0D terminator make 65 bytes. 40200000 is
    // 2.5.
    QByteArray frame = QByteArray("3?800000") + QByteArray("40200000") + QByteArray(48, '0') + '\x0D';
    ASSERT_EQ(frame.size(), 65);
    FakeHost host(TDriverType::XMLA);
    XmlaDriver driver;
    driver.openChannel(host, 1);
    driver.openChannel(host, 2);
    // Three openings start one poll train, as with the YXXPR8T. This frame has values for channels
    // 1 and 2 only, so channel 16 gets no reading from it.
    driver.openChannel(host, 16);
    EXPECT_EQ(host.trains.size(), 1);
    driver.receiveBlock(host, bytesOf(frame));
    EXPECT_EQ(host.readings, (ChannelReadings{{1, 1.0}, {2, 2.5}}));
    EXPECT_EQ(host.trains.size(), 2);

    host.readings.clear();
    // Sixteen values reach channel 16, and 0.1234 rounds to 0.123.
    driver.receiveBlock(host, bytesOf(TesterFrames::xmla(QVector<float>(16, 0.1234f))));
    EXPECT_EQ(host.readings, (ChannelReadings{{1, 0.123}, {2, 0.123}, {16, 0.123}}));

    host.readings.clear();
    QVector<float> broken(16, 1.0f);
    // The infinite value for channel 2 ends that frame after channel 1. The block ending in 0A
    // adds nothing, so channel 1's 1.0 is the only reading.
    broken[1] = FloatInfinity;
    driver.receiveBlock(host, bytesOf(TesterFrames::xmla(broken)));
    driver.receiveBlock(host, bytesOf(frame.left(64) + '\x0A'));  // no 0D at its end
    EXPECT_EQ(host.readings, (ChannelReadings{{1, 1.0}}));
}

TEST(ChannelTesterFrames, GdynOpenersPollsAndChain)
{
    // The 308S poll for channel 3 is aa, then 02 04 11, then the sum0 check byte e9 traced in
    // SharedBytes.
    const auto &l308 = Gdyn::layoutOf(TDriverType::GDYN308S);
    EXPECT_EQ(Gdyn::pollCommand(l308, 3), hexBytes("aa020411e9"));

    FakeHost sd(TDriverType::GDYN106SD);
    GdynDriver d106(TDriverType::GDYN106SD);
    // For the 106SD, each opening sends its channel's poll at once. Channel 5's check byte is f1:
    // 02+08+05 = 0x0F, and 0x100-0x0F = 0xF1.
    d106.openChannel(sd, 2);
    d106.openChannel(sd, 5);
    EXPECT_EQ(sd.sent, (QList<QByteArray>{hexBytes("aa020802f4"), hexBytes("aa020805f1")}));
    sd.sent.clear();
    // Each reading frame polls the next open channel around the ring: a reading of 2 polls 5, and
    // a reading of 5 polls 2 again. 0.12345 rounds to 0.123.
    d106.receiveBlock(sd, bytesOf(TesterFrames::gdynReading(TDriverType::GDYN106SD, {{2, 0.12345f}})));
    d106.receiveBlock(sd, bytesOf(TesterFrames::gdynReading(TDriverType::GDYN106SD, {{5, 1.5f}})));
    EXPECT_EQ(sd.sent, (QList<QByteArray>{hexBytes("aa020805f1"), hexBytes("aa020802f4")}));
    EXPECT_EQ(sd.readings, (ChannelReadings{{2, 0.123}, {5, 1.5}}));
    sd.sent.clear();
    // No reading frame, no poll.
    d106.receiveBlock(sd, bytesOf(TesterFrames::gdynReading(TDriverType::GDYN106SD, {{2, 1}}).left(8)));
    d106.receiveBlock(sd, bytesOf(TesterFrames::gdynReading(TDriverType::GDYN308S, {{2, 1}})));
    EXPECT_TRUE(sd.sent.isEmpty());

    FakeHost s308(TDriverType::GDYN308S);
    GdynDriver d308(TDriverType::GDYN308S);
    d308.openChannel(s308, 3);
    d308.openChannel(s308, 8);
    d308.openChannel(s308, 3);  // every opening sends its opener
    EXPECT_EQ(s308.sent.size(), 3);
    s308.sent.clear();
    // Two groups: the poll follows the last one's channel, 8 wrapping to 1, 2, 3.
    d308.receiveBlock(s308, bytesOf(TesterFrames::gdynReading(TDriverType::GDYN308S, {{3, 0.5f}, {8, 2.25f}})));
    EXPECT_EQ(s308.readings, (ChannelReadings{{3, 0.5}, {8, 2.25}}));
    // This is the same bytes as pollCommand(l308, 3) above: after channel 8, the ring comes round
    // to the open channel 3.
    EXPECT_EQ(s308.sent, (QList<QByteArray>{hexBytes("aa020411e9")}));

    FakeHost jn(TDriverType::GDYNJN08);
    GdynDriver dJn(TDriverType::GDYNJN08);
    // For the JN08, each channel's next is the channel opened before it, and the first opened
    // points to the last: 5 to 3, 3 to 1, 1 to 5.
    for (int c : {1, 3, 5})
        dJn.openChannel(jn, c);
    EXPECT_EQ(QList<int>({dJn.chainNext(5), dJn.chainNext(3), dJn.chainNext(1)}), QList<int>({3, 1, 5}));
    // A reading labelled 3 is credited to chainNext(3), which is channel 1.
    dJn.receiveBlock(jn, bytesOf(TesterFrames::gdynReading(TDriverType::GDYN308S, {{3, 7.0f}})));
    EXPECT_EQ(jn.readings, (ChannelReadings{{1, 7.0}}));
    jn.setChannelOpen(1, false);
    dJn.channelClosed(jn, 1);
    // With 1 closed, the chain closes over it: 3 now leads to 5, and the closed channel 1 gives 0.
    EXPECT_EQ(QList<int>({dJn.chainNext(5), dJn.chainNext(3), dJn.chainNext(1)}), QList<int>({3, 5, 0}));
    // Label 3 now goes to chainNext(3) = 5, hence the reading {5, 8.0}.
    dJn.receiveBlock(jn,
                     bytesOf(TesterFrames::gdynReading(TDriverType::GDYN308S, {{3, 8.0f}, {4, 9.0f}, {5, FloatNaN}})));
    EXPECT_EQ(jn.readings, (ChannelReadings{{1, 7.0}, {5, 8.0}}));  // 4 is closed; the FloatNaN ends the frame
    EXPECT_EQ(jn.sent.last(), hexBytes("aa020411e9"));   // after 5 the next open channel is 3
}

TEST(ChannelTesterFrames, Krvz517hSerialAndHidLiveValues)
{
    FakeHost host(TDriverType::KRVZ517H);
    Krvz517hDriver driver;
    // Opening only arms the host's poll timer; requests go out on its ticks.
    driver.openChannel(host, 32);
    driver.openChannel(host, 5);
    EXPECT_TRUE(host.pollTimer);
    EXPECT_TRUE(host.sent.isEmpty());
    // A tick sends one request per open channel in ascending order, each followed by a 100 ms
    // pause. Channel 5 comes before 32 although 32 opened first. The byte after 02 12 is the
    // channel less one: 04 for 5, 1f for 32.
    driver.pollTick(host);
    EXPECT_EQ(host.trains.last(), (PacedTrain{PacedStep::send(hexBytes("02120403")), PacedStep::pause(100),
                                              PacedStep::send(hexBytes("02121f03")), PacedStep::pause(100)}));
    host.trainRunning = true;
    driver.pollTick(host);
    EXPECT_EQ(host.trains.size(), 1);  // the round still goes out: the tick adds nothing
    host.trainRunning = false;

    // A block may carry several groups. Each value x becomes 10^x rounded to three decimals: 1.0
    // gives 10.0 for channel 5, and 0.5 gives 3.162 for channel 32.
    driver.receiveBlock(host, bytesOf(hexBytes("04120000803f") + TesterFrames::krvz517hGroup(32, 0.5f)));
    driver.receiveBlock(host, bytesOf(hexBytes("041200 00803f")));
    EXPECT_EQ(host.readings, (ChannelReadings{{5, 10.0}, {32, 3.162}, {5, 10.0}}));
    host.readings.clear();
    // Channels 2 and 3 are not open, and channel 2's value is also NaN, so this block gives no
    // reading.
    driver.receiveBlock(host, bytesOf(TesterFrames::krvz517hGroup(2, FloatNaN) + TesterFrames::krvz517hGroup(3, 1)));
    driver.receiveBlock(host, bytesOf(TesterFrames::krvz517hGroup(40, 1)));  // no channel 40
    driver.receiveBlock(host, bytesOf(TesterFrames::krvz517hGroup(2, 400)));  // 10^400 is no number
    EXPECT_TRUE(host.readings.isEmpty());

    // Over HID: the report of the device's length.
    host.hidLength = 9;
    // With hidLength set, the tick writes HID reports instead: one per open channel, in the same
    // order, each 9 bytes long.
    driver.pollTick(host);
    EXPECT_EQ(host.hidSent, (QList<QByteArray>{hexBytes("000600021234030000"), hexBytes("000600021 24f030000")}));
    // HID reports carry the exponent as text. 0.50 for channel 5 gives 10^0.5 without rounding;
    // "ab" is no number, and 33 is no channel.
    driver.receiveHidReport(host, bytesOf(TesterFrames::krvz517hHidReport(5, "0.50")));
    driver.receiveHidReport(host, bytesOf(TesterFrames::krvz517hHidReport(6, "ab")));
    driver.receiveHidReport(host, bytesOf(TesterFrames::krvz517hHidReport(33, "1")));
    ASSERT_EQ(host.readings.size(), 1);
    EXPECT_EQ(host.readings[0].first, 5);
    EXPECT_DOUBLE_EQ(host.readings[0].second, std::pow(10.0, 0.5));  // not rounded
}

TEST(ChannelTesterFrames, SafeDaTextsAndItsConversionError)
{
    FakeHost host(TDriverType::SAFTDAXT16KJ2);
    SafeDaDriver driver;
    // Both openings together send a single poll.
    driver.openChannel(host, 1);
    driver.openChannel(host, 3);
    EXPECT_EQ(host.sent, (QList<QByteArray>{hexBytes("534146454441203 00a0d")}));
    // One text per channel, in order. Each frame is answered with the next poll, so sent grows to
    // 2.
    driver.receiveBlock(host, bytesOf(TesterFrames::safeDa({"12.5", "x", "0.75"})));
    EXPECT_EQ(host.readings, (ChannelReadings{{1, 12.5}, {3, 0.75}}));  // channel 2 is closed: its text is not read
    EXPECT_EQ(host.sent.size(), 2);
    driver.receiveBlock(host, bytesOf(TesterFrames::safeDa({"1", "2", "3x", "4"})));
    // A text that fails to convert is reported through the host's errors with the text quoted.
    // Channel 1's reading from the same frame is still kept (3 in all), and channel 4 is closed.
    EXPECT_EQ(host.errors, QStringList{"'3x' is not a valid floating point value"});
    EXPECT_EQ(host.readings.size(), 3);
    EXPECT_EQ(host.sent.size(), 3);  // the poll still goes out
    driver.receiveBlock(host, bytesOf(QByteArray("SAFEDA 16 1 2 3\x0D\x0A")));  // out's case: no frame
    EXPECT_EQ(host.readings.size(), 3);
}

TEST(ChannelTesterFrames, NorvexPsGroupsAcknowledgementsAndLink)
{
    FakeHost host(TDriverType::NORVEXPS);
    NorvexPsDriver driver;
    int links = 0;
    host.events_.OnLinkSuccessEvent = [&] { ++links; };
    // Channels fall into groups of eight: 2 and 3 share group 0, and 12 is in group 1. So three
    // openings send two openers, each ending in its group number.
    driver.openChannel(host, 2);
    driver.openChannel(host, 3);
    driver.openChannel(host, 12);
    EXPECT_EQ(host.sent, (QList<QByteArray>{hexBytes("1cc300"), hexBytes("1cc301")}));
    host.sent.clear();

    // A single value at (group, index) belongs to channel 8*group+index+1 and reads 10^(2-x).
    // Index 1 of group 0 is channel 2: 10^(2-0.301) = 50.0. Index 3 of group 1 is channel 12: 10^0
    // = 1.0. Index 5 of group 0 is the closed channel 6.
    driver.receiveBlock(host, bytesOf(TesterFrames::norvexPsValue(0, 1, 0.301f) + TesterFrames::norvexPsValue(0, 5, 1)
                                      + TesterFrames::norvexPsValue(1, 3, 2)));
    EXPECT_EQ(host.readings, (ChannelReadings{{2, 50.0}, {12, 1.0}}));
    // Only the two values for open channels are acknowledged, each with its group and index after
    // 1cc1.
    EXPECT_EQ(host.sent, (QList<QByteArray>{hexBytes("1cc10001"), hexBytes("1cc10103")}));

    host.readings.clear();
    host.sent.clear();
    QVector<float> eight(8, 0.0f);
    eight[2] = 1;
    // Whole groups of eight. In group 0, 0 in slot 1 gives channel 2 100.0, and 1 in slot 2 gives
    // channel 3 10.0. After both groups, one request goes out: group 0's opener.
    driver.receiveBlock(host,
                        bytesOf(TesterFrames::norvexPsGroup(1, QVector<float>(8, 2)) + TesterFrames::norvexPsGroup(0, eight)));
    EXPECT_EQ(host.readings, (ChannelReadings{{12, 1.0}, {2, 100.0}, {3, 10.0}}));
    EXPECT_EQ(host.sent, (QList<QByteArray>{hexBytes("1cc300")}));

    eight[1] = FloatNaN;
    host.readings.clear();
    // A NaN in slot 1 drops the whole group, including channel 3's valid slot 2.
    driver.receiveBlock(host, bytesOf(TesterFrames::norvexPsGroup(0, eight)));
    EXPECT_TRUE(host.readings.isEmpty());

    // 1cc2 is not the link answer; 1c00 is. It fires OnLinkSuccessEvent once and sets linked().
    driver.receiveBlock(host, bytesOf(hexBytes("1cc2")));
    EXPECT_EQ(links, 0);
    driver.receiveBlock(host, bytesOf(hexBytes("1c00")));
    EXPECT_EQ(links, 1);
    EXPECT_TRUE(driver.linked());
}

TEST(ChannelTesterFrames, QeldLiveFrames)
{
    // The same test runs for two models. The SJ reports the raw word and the 24C the word divided
    // by 100, hence 3000 and 30 for raw 3000.
    for (const auto &[type, poll, expected] :
         {std::tuple(TDriverType::QELDSJ, hexBytes("03282b"), 3000.0),
          std::tuple(TDriverType::QELD24C, hexBytes("03a2000301006 0c3"), 30.0)}) {
        SCOPED_TRACE(driverTypeName(type).toStdString());
        FakeHost host(type);
        QeldDriver driver(type);
        // Two openings, one poll.
        driver.openChannel(host, 24);
        driver.openChannel(host, 1);
        EXPECT_EQ(host.sent, QList<QByteArray>{poll});
        QVector<uint16_t> raw(24);
        // Channel i+1 gets 1000*(i+1), so channel 1 reads 1000 on the SJ or 10 on the 24C. That is
        // a third of channel 24's 3000.
        for (int i = 0; i < 24; ++i)
            raw[i] = uint16_t(1000 * (i + 1) % 65536);
        raw[23] = 3000;
        const QByteArray frame = TesterFrames::qeldLive(type, raw);
        driver.receiveBlock(host, bytesOf(frame));
        // The frame less its last byte gives no reading but still polls, so sent holds the opener
        // and two polls.
        driver.receiveBlock(host, bytesOf(frame.left(frame.size() - 1)));
        ASSERT_EQ(host.readings.size(), 2);
        EXPECT_EQ(host.readings[0], std::pair(1, expected / 3));
        EXPECT_EQ(host.readings[1], std::pair(24, expected));
        EXPECT_EQ(host.sent.size(), 3);  // every block polls again
    }
}
