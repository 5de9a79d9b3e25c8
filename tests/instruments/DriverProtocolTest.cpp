// The drivers' side of the conversation (polls, address learning, numbering, sampling), against a host that only
// records: no port, no timing.
#include "instruments/drivers/FourChannels.h"
#include "instruments/drivers/FourChannelsSeries.h"
#include "instruments/drivers/Inner.h"
#include "instruments/drivers/Outer.h"
#include "tests/instruments/FakeHost.h"
#include "tests/support/testers/TesterFrames.h"

#include <gtest/gtest.h>

namespace {
QList<int> polledChannels(const QList<QByteArray> &sent)
{
    QList<int> channels;
    for (const QByteArray &frame : sent)
        channels << uint8_t(frame[4]) + 1;
    return channels;
}

QByteArray rows(uint8_t address, int n, int rowSize, int value)
{
    QByteArray frame(6 + n * rowSize, '\0');
    frame[0] = '[';
    frame[1] = 'S';
    frame[2] = char(address);
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < rowSize / 2; ++i) {
            frame[6 + r * rowSize + 2 * i] = char(value >> 8);
            frame[6 + r * rowSize + 2 * i + 1] = char(value & 0xFF);
        }
    return frame;
}
}  // namespace

TEST(OuterProtocol, PollsTheOpenChannelsInRounds)
{
    FakeHost host(TDriverType::Outer);
    OuterDriver driver;
    driver.openChannel(host, 2);
    driver.openChannel(host, 5);  // not the first: no poll of its own
    const QByteArray junk("??");
    for (int i = 0; i < 3; ++i)
        driver.receiveBlock(host, bytesOf(junk));  // every block polls, frame or not
    EXPECT_EQ(polledChannels(host.sent), QList<int>({2, 5, 2, 5}));

    // Channel 3 opened while the round is at 2: it joins this round, and the next round is 2, 3, 5.
    host.sent.clear();
    driver.receiveBlock(host, bytesOf(junk));
    driver.openChannel(host, 3);
    for (int i = 0; i < 5; ++i)
        driver.receiveBlock(host, bytesOf(junk));
    EXPECT_EQ(polledChannels(host.sent), QList<int>({2, 3, 5, 2, 3, 5}));
    EXPECT_TRUE(host.readings.isEmpty());
    EXPECT_EQ(host.refused.size(), 9);  // none of the blocks was a frame
}

TEST(OuterProtocol, PollsBeforeItReports)
{
    FakeHost host(TDriverType::Outer);
    host.numPerGetValue = 5;
    OuterDriver driver;
    driver.openChannel(host, 1);
    QByteArray frame("RD\x0e\x00\x00\x00\x00\x00", 8);  // code 5*2+4, channel 1
    for (int v : {9, 9, 100, 200, 300})
        frame += QByteArray(1, char(v >> 8)) + char(v & 0xFF);
    driver.receiveBlock(host, bytesOf(frame));
    ASSERT_EQ(host.sent.size(), 2);
    ASSERT_EQ(host.readings.size(), 1);
    EXPECT_EQ(host.readings[0], std::pair(1, 200.0));
    EXPECT_TRUE(host.refused.isEmpty());
}

TEST(FourChannelsProtocol, LearnsTheAddressThenPollsBeforeParsing)
{
    FakeHost host(TDriverType::FourChannels);
    host.numPerGetValue = 12;
    FourChannelsDriver driver(TDriverType::FourChannels);
    driver.openChannel(host, 1);
    driver.openChannel(host, 3);
    EXPECT_EQ(host.sent, QList<QByteArray>({"[RS]"}));

    // The answer to the previous run's last poll, before the address: not read, no poll.
    driver.receiveBlock(host, bytesOf(rows(0x03, 12, 8, 1000)));
    EXPECT_EQ(host.sent.size(), 1);
    EXPECT_TRUE(host.readings.isEmpty());

    driver.receiveBlock(host, bytesOf(QByteArray("[RS\x03]", 5)));
    EXPECT_EQ(host.address, 0x03);
    EXPECT_EQ(host.sent.last(), QByteArray("[S\x03" "C\x0c]", 6));

    driver.receiveBlock(host, bytesOf(rows(0x03, 12, 8, 1000)));
    EXPECT_EQ(host.sent.size(), 3);
    EXPECT_EQ(host.readings, (QList<std::pair<int, double>>{{1, 1000.0}, {3, 1000.0}}));

    driver.receiveBlock(host, bytesOf(rows(0x04, 12, 8, 2000)));  // a foreign tester: polled for, not read
    EXPECT_EQ(host.sent.size(), 4);
    EXPECT_EQ(host.readings.size(), 2);

    driver.receiveBlock(host, bytesOf(rows(0x03, 12, 8, 1000).left(101)));  // short: polled for, not read
    EXPECT_EQ(host.sent.size(), 5);
    EXPECT_EQ(host.readings.size(), 2);
    EXPECT_EQ(host.retryResets, 5);  // every block counts as a sign of the tester

    // An eight-channel tester's frame is none of the four-channel driver's frames. Only the blocks that are none of
    // its frames (the short and the eight-channel ones) are counted as refused: the data frames before the address
    // and of another tester are its protocol's own.
    driver.receiveBlock(host, bytesOf(rows(0x03, 12, 24, 1000)));
    EXPECT_EQ(host.readings.size(), 2);
    EXPECT_EQ(host.refused, QList<int>({101, 294}));
}

// With the matching tester, a run counts nothing as refused: the eight-channel tester's answer to the last poll of
// the run before (294 bytes) that comes after the new run asked for the address is its own protocol. Sent to the
// four-channel driver, the same frame still counts.
TEST(FourChannelsProtocol, TheLastAnswerOfTheRunBeforeIsNotRefused)
{
    const QList<QVector<int>> twelveRows(12, QVector<int>(8, 30000));
    const QByteArray late = TesterFrames::fourChannelsData(0x01, 8, twelveRows);
    ASSERT_EQ(late.size(), 294);
    for (const TDriverType type : {TDriverType::EightChannels, TDriverType::FourChannels}) {
        FakeHost host(type);
        host.numPerGetValue = 12;
        FourChannelsDriver driver(type);
        for (int run = 0; run < 2; ++run) {
            driver.openChannel(host, 1);
            driver.receiveBlock(host, bytesOf(late));
            driver.receiveBlock(host, bytesOf(QByteArray("[RS\x01]", 5)));
            driver.receiveBlock(host, bytesOf(late));
            host.setChannelOpen(1, false);
        }
        if (type == TDriverType::EightChannels) {
            EXPECT_TRUE(host.refused.isEmpty());
            EXPECT_EQ(host.readings.size(), 2);
        } else {
            EXPECT_EQ(host.refused, QList<int>({294, 294, 294, 294}));
            EXPECT_TRUE(host.readings.isEmpty());
        }
    }
}

TEST(FourChannelsProtocol, FinishedResultComesFirstAndSendsNothing)
{
    FakeHost host(TDriverType::EightChannels);
    QList<std::tuple<double, QDateTime, int>> results;
    host.events_.onReceiveCheckResult = [&](double r, const QDateTime &d, int no) { results << std::tuple(r, d, no); };
    FourChannelsDriver driver(TDriverType::EightChannels);
    driver.openChannel(host, 8);
    driver.receiveBlock(host, bytesOf(QByteArray("[RS\x01]", 5)));
    const int sentBefore = host.sent.size();
    // 26 bytes that also begin "[S" + address: still a finished result.
    QByteArray frame = TesterFrames::fourChannelsFinished(0x01F4, 2026, 2, 30);
    frame[1] = 'S';
    frame[2] = 0x01;
    driver.receiveBlock(host, bytesOf(frame));
    EXPECT_EQ(host.sent.size(), sentBefore);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(std::get<0>(results[0]), 50.0);
    EXPECT_EQ(std::get<1>(results[0]), QDateTime(host.now().date(), QTime(0, 0)));  // no 30 February: today
    EXPECT_EQ(std::get<2>(results[0]), -1);
}

TEST(FourChannelsProtocol, AddressIsLearntAgainWhenTheFirstChannelOpens)
{
    FakeHost host(TDriverType::FourChannels);
    FourChannelsDriver driver(TDriverType::FourChannels);
    driver.openChannel(host, 2);
    driver.receiveBlock(host, bytesOf(QByteArray("[RS\x01]", 5)));
    EXPECT_TRUE(driver.addressKnown());
    host.setChannelOpen(2, false);
    driver.openChannel(host, 4);
    EXPECT_FALSE(driver.addressKnown());
    EXPECT_EQ(host.sent.last(), QByteArray("[RS]"));
}

TEST(SeriesProtocol, PollsTheTestersInTurnAndReadsByAddress)
{
    FakeHost host(TDriverType::FourChannelsSeries);
    host.numPerGetValue = 5;
    FourChannelsSeriesDriver driver;
    driver.openChannel(host, 1);
    driver.openChannel(host, 6);
    driver.receiveBlock(host, bytesOf(rows(0x00, 5, 8, 700)));
    driver.receiveBlock(host, bytesOf(rows(0x01, 5, 8, 800)));
    driver.receiveBlock(host, bytesOf(rows(0x00, 5, 8, 700)));
    QList<uint8_t> addresses;
    for (const QByteArray &poll : host.sent)
        addresses << uint8_t(poll[2]);
    EXPECT_EQ(addresses, QList<uint8_t>({0, 1, 0, 1}));
    EXPECT_EQ(host.readings, (QList<std::pair<int, double>>{{1, 700.0}, {6, 800.0}, {1, 700.0}}));

    // Tester 2's frame after it was dropped is ignored.
    bool stop = true;
    host.events_.onSeriesDriverDrop = [&](int, bool &s) { s = stop; };
    driver.silence(host, 6000);  // tester 2 (polled last) is dropped, tester 1 polled
    EXPECT_EQ(host.closed, QList<int>({5, 6, 7, 8}));
    EXPECT_FALSE(driver.present(2));
    host.readings.clear();
    EXPECT_TRUE(host.refused.isEmpty());
    driver.receiveBlock(host, bytesOf(rows(0x01, 5, 8, 800)));
    EXPECT_TRUE(host.readings.isEmpty());
    EXPECT_EQ(host.refused, QList<int>{46});  // counted as refused
}

TEST(SeriesProtocol, DropWithHandlerDecidingOrUnassigned)
{
    for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        FakeHost host(TDriverType::FourChannelsSeries);
        FourChannelsSeriesDriver driver;
        QList<int> dropped;
        if (answer)
            host.events_.onSeriesDriverDrop = [&](int d, bool &stop) {
                dropped << d;
                stop = *answer;
            };
        driver.openChannel(host, 5);
        EXPECT_TRUE(driver.silence(host, 6000));
        if (answer) {  // kept: the component waits and carries on
            EXPECT_EQ(dropped, QList<int>({2}));
            EXPECT_TRUE(host.closed.isEmpty());
            EXPECT_EQ(host.paused, 500);
        } else {  // nobody asked: the default closes the tester's channels
            EXPECT_EQ(host.closed, QList<int>({5, 6, 7, 8}));
        }
    }
}

TEST(SeriesProtocol, NumberingConversation)
{
    FakeHost host(TDriverType::FourChannelsSeries);
    QList<std::pair<int, bool>> results;
    host.events_.onSeriesDriverSetResult = [&](int n, bool ok) { results << std::pair(n, ok); };
    FourChannelsSeriesDriver driver;
    driver.startNumbering(host, 2);
    EXPECT_TRUE(driver.numbering());
    EXPECT_EQ(driver.openChannelRefusal(), "Can't Operate channel while SeriesDriverNo Setting");
    EXPECT_EQ(driver.deactivationRefusal(), "Can't disactvite while SeriesCheck Is Doing!");
    EXPECT_EQ(host.reopens, 1);
    EXPECT_EQ(host.paused, 500);
    EXPECT_EQ(host.sent, QList<QByteArray>({"[RS]"}));

    driver.receiveBlock(host, bytesOf(QByteArray("[RS\x07]", 5)));
    EXPECT_EQ(host.sent.last(), QByteArray("[S\x07N\x01]", 6));
    driver.receiveBlock(host, bytesOf(QByteArray("[S\x01N\x01]", 6)));
    EXPECT_FALSE(driver.numbering());
    EXPECT_EQ(results, (QList<std::pair<int, bool>>{{2, true}}));

    driver.startNumbering(host, 1);
    driver.startNumbering(host, 2);  // already running: nothing
    EXPECT_EQ(host.reopens, 2);
    EXPECT_TRUE(driver.silence(host, 6000));
    EXPECT_EQ(results.last(), std::pair(1, false));
    EXPECT_TRUE(driver.openChannelRefusal().isEmpty());
}

TEST(InnerProtocol, SamplesEveryOpenChannelAndStopsWhenNoneIsOpen)
{
    FakeHost host(TDriverType::Inner);
    host.numPerGetValue = 12;
    InnerDriver driver;
    QList<uint16_t> samples;
    for (int i = 0; i < 24; ++i)
        samples << uint16_t(0x800 + i);  // mean 11.5 when all 24 are taken
    host.card.samples[3] = samples;
    driver.openChannel(host, 4);
    EXPECT_TRUE(host.sampler);
    driver.samplerTick(host);
    ASSERT_EQ(host.readings.size(), 1);
    EXPECT_EQ(host.readings[0], std::pair(4, 11.5));
    EXPECT_EQ(host.card.selects.size(), 24);

    host.setChannelOpen(4, false);
    driver.samplerTick(host);
    EXPECT_FALSE(host.sampler);
    EXPECT_EQ(host.readings.size(), 1);

    driver.openChannel(host, 1);
    host.card.neverReady = true;
    EXPECT_THROW(driver.samplerTick(host), EAdCardError);
    EXPECT_FALSE(host.sampler);
}
