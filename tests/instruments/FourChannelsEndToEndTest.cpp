// The default tester end to end: component, serial link and driver against the simulated four-channel tester on
// a pseudo-terminal; the watchdog driven by the set clock.
#include "instruments/links/SerialLink.h"
#include "tests/instruments/ComponentFixture.h"
#include "tests/support/FourChannelTesterSim.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {
struct Reading {
    int channel;
    TChannelID id;
    double x, y;
};
}  // namespace

class FourChannelsEndToEnd : public ComponentTest
{
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        checker.setNumPerGet(12);
        checker.onReceiveCheckdata = [this](int c, TChannelID id, double &x, double &y) {
            readings.push_back({c, id, x, y});
        };
        checker.onReceiveNoneIn5Second = [this](double elapsed, bool &stopAll) {
            silences << elapsed;
            stopAll = stopAllAnswer;
        };
    }
    bool waitForReadings(size_t count) { return spinUntil([&] { return readings.size() >= count; }); }
    // Lets the traffic settle: the tester stops answering, every byte it sent is cut into a block and handled.
    void quiet(FourChannelTesterSim &tester)
    {
        tester.setSilent(true);
        const SerialLink &link = checker.serialLink();
        ASSERT_TRUE(spinUntil([&] { return link.receivedBytes() == peer.written() && link.gatheredBytes() == 0; }));
        QCoreApplication::processEvents();
    }
    void quiet() { quiet(sim); }

    FourChannelTesterSim sim{peer, 0x05};
    std::vector<Reading> readings;
    QList<double> silences;
    bool stopAllAnswer = true;
};

TEST_F(FourChannelsEndToEnd, HandshakePollsAndAveragedReadings)
{
    sim.setCurve(1, {10, 20, 30, 40, 50});
    sim.setCurve(2, {99});
    sim.setCurve(3, {80});
    activate(TDriverType::FourChannels);
    ASSERT_TRUE(checker.OpenChannel(1));
    Clock::advance(1500);
    ASSERT_TRUE(checker.OpenChannel(3));
    ASSERT_TRUE(waitForReadings(8));
    quiet();

    EXPECT_EQ(sim.addressRequests(), 1);
    EXPECT_EQ(peer.received().left(10), QByteArray("[RS][S\x05" "C\x0c]", 10));
    // Polls and answers alternate, one poll per block: the tester saw as many polls as frames it answered.
    EXPECT_GE(sim.polls(), 4);
    for (const Reading &r : readings) {
        EXPECT_TRUE(r.channel == 1 || r.channel == 3) << r.channel;  // channel 2 is not open
        EXPECT_EQ(r.id, TgzDATAChecker::ChannelIDOf(r.channel));
    }
    // Channel 1 follows its curve frame by frame, each value the exact mean of the frame's twelve rows.
    std::vector<double> channel1;
    for (const Reading &r : readings)
        if (r.channel == 1)
            channel1.push_back(r.y);
    ASSERT_GE(channel1.size(), 4u);
    EXPECT_EQ(std::vector<double>(channel1.begin(), channel1.begin() + 4),
              (std::vector<double>{sim.rawCount(10), sim.rawCount(20), sim.rawCount(30), sim.rawCount(40)}));
    for (const Reading &r : readings)
        if (r.channel == 3)
            EXPECT_EQ(r.y, sim.rawCount(80));
    // X counts from the opening of each channel (the clock only moves when the test moves it).
    EXPECT_DOUBLE_EQ(readings.front().x, 1.5);
    EXPECT_DOUBLE_EQ(readings.back().x, readings.back().channel == 1 ? 1.5 : 0.0);

    checker.CloseChannel(1);
    checker.CloseChannel(3);
}

TEST_F(FourChannelsEndToEnd, FinishedResultFrame)
{
    QList<std::tuple<double, QDateTime, int>> results;
    checker.onReceiveCheckResult = [&](double r, const QDateTime &d, int no) { results << std::tuple(r, d, no); };
    activate(TDriverType::FourChannels);
    checker.OpenChannel(2);
    ASSERT_TRUE(waitForReadings(2));
    quiet();
    const int polls = sim.polls();
    sim.sendFinishedResult(37.5, QDate(2026, 12, 13));
    ASSERT_TRUE(spinUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results[0], std::tuple(37.5, QDateTime(QDate(2026, 12, 13), QTime(0, 0)), -1));
    spinFor(3 * BlockMs);
    EXPECT_EQ(sim.polls(), polls);  // a finished result is not answered with a poll
    checker.CloseChannel(2);
}

TEST_F(FourChannelsEndToEnd, ForeignAndBrokenFramesAreIgnored)
{
    activate(TDriverType::EightChannels);
    FourChannelTesterSim eight(peer, 0x02, 8);  // the line's tester is an eight-channel one
    eight.setCurve(8, {25});
    checker.OpenChannel(8);
    ASSERT_TRUE(waitForReadings(2));
    quiet(eight);
    const size_t before = readings.size();
    // Junk in front, a frame of another tester, a short frame: each still gets a poll, none gives a reading.
    QByteArray good = eight.dataFrame(0x02, 12);
    for (const QByteArray &bad : {QByteArray("\x00\x11", 2) + good, eight.dataFrame(0x03, 12), good.left(200)}) {
        const qsizetype sent = peer.received().size();
        peer.write(bad);
        ASSERT_TRUE(peer.waitForReceived(sent + 6));
        spinFor(2 * BlockMs);
    }
    EXPECT_EQ(readings.size(), before);
    peer.write(good);
    ASSERT_TRUE(waitForReadings(before + 1));
    EXPECT_EQ(readings.back().channel, 8);
    EXPECT_EQ(readings.back().y, eight.rawCount(25));
    checker.CloseChannel(8);
}

TEST_F(FourChannelsEndToEnd, WatchdogReopensThenReportsTheSilence)
{
    checker.setRetryNum(2);
    activate(TDriverType::FourChannels);
    checker.OpenChannel(1);
    checker.OpenChannel(4);
    ASSERT_TRUE(waitForReadings(2));
    quiet();
    peer.takeReceived();

    silenceFor(1000);  // not longer than allowed: nothing
    EXPECT_EQ(checker.retryCount(), 0);
    silenceFor(1);
    EXPECT_EQ(checker.retryCount(), 1);  // reopened and polled again
    ASSERT_TRUE(peer.waitForReceived(6));
    EXPECT_EQ(peer.takeReceived(), QByteArray("[S\x05" "C\x0c]", 6));
    silenceFor(1001);
    EXPECT_EQ(checker.retryCount(), 2);
    EXPECT_TRUE(silences.isEmpty());

    stopAllAnswer = false;  // the handler keeps the channels: the cycle begins again
    silenceFor(1001);
    EXPECT_EQ(silences.size(), 1);
    EXPECT_GE(silences[0], 1001);
    EXPECT_EQ(checker.retryCount(), 0);
    EXPECT_EQ(checker.OpenChannelCount(), 2);
    silenceFor(1001);
    EXPECT_EQ(checker.retryCount(), 1);

    // The tester answers again: its next block resets the retry count.
    sim.setSilent(false);
    peer.write(sim.dataFrame(0x05, 12));
    ASSERT_TRUE(spinUntil([&] { return checker.retryCount() == 0; }));
    quiet();

    checker.setRetryNum(0);
    stopAllAnswer = true;
    silenceFor(1001);
    EXPECT_EQ(silences.size(), 2);
    EXPECT_EQ(checker.OpenChannelCount(), 0);
    checker.setActive(false);
}

TEST_F(FourChannelsEndToEnd, WatchdogWithoutOpenChannelsOnlyWaits)
{
    checker.setRetryNum(3);
    activate(TDriverType::FourChannels);
    silenceFor(5000);
    silenceFor(5000);
    EXPECT_EQ(checker.retryCount(), 0);
    EXPECT_TRUE(silences.isEmpty());
    EXPECT_TRUE(peer.received().isEmpty());
}

TEST_F(FourChannelsEndToEnd, UnassignedSilenceHandlerClosesEveryChannelOfTheRange)
{
    // Nobody is asked, so the default stands: every open channel of the driver's range closes, those above 8 too
    // (they would keep the watchdog firing for ever).
    checker.onReceiveNoneIn5Second = {};
    activate(TDriverType::XMLA);
    checker.OpenChannel(3);
    checker.OpenChannel(12);
    silenceFor(1001);
    EXPECT_EQ(checker.OpenChannelCount(), 0);

    // A series with nobody asked drops the silent tester and closes its channels.
    checker.setActive(false);
    checker.setSeriesDriverNum(3);
    activate(TDriverType::FourChannelsSeries);
    sim.answerAlso(0x02);
    checker.OpenChannel(10);  // tester 3
    ASSERT_TRUE(waitForReadings(1));
    quiet();
    silenceFor(1001);
    EXPECT_EQ(checker.OpenChannelCount(), 0);
    checker.setActive(false);
}

TEST_F(FourChannelsEndToEnd, PortThatVanishesEndsInTheSilenceReport)
{
    checker.setRetryNum(3);
    activate(TDriverType::FourChannels);
    checker.OpenChannel(2);
    ASSERT_TRUE(waitForReadings(1));
    EXPECT_TRUE(checker.LinkFault().isEmpty());
    peer.vanish();
    ASSERT_TRUE(spinUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(checker.LinkFault(), errors.first());  // the line's failure, until it is opened again
    silenceFor(1001);  // the reopen fails: no more retries, the silence is reported at once
    EXPECT_EQ(silences.size(), 1);
    EXPECT_EQ(checker.OpenChannelCount(), 0);
    EXPECT_EQ(checker.retryCount(), 0);
    EXPECT_TRUE(checker.LinkFault().contains(peer.portName())) << checker.LinkFault().toStdString();

    // Another line that opens clears it.
    PtyPeer another;
    checker.setActive(false);
    checker.setCommport(another.portName());
    checker.setActive(true);
    EXPECT_TRUE(checker.LinkFault().isEmpty());
    checker.setActive(false);
}

TEST_F(FourChannelsEndToEnd, SeriesNumberingAndPolling)
{
    QList<std::pair<int, bool>> results;
    checker.onSeriesDriverSetResult = [&](int n, bool ok) { results << std::pair(n, ok); };
    activate(TDriverType::FourChannelsSeries);
    checker.SetSeriesNumber(2);
    ASSERT_TRUE(spinUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results[0], std::pair(2, true));
    EXPECT_EQ(sim.address(), 0x01);
    EXPECT_EQ(peer.received(), QByteArray("[RS][S\x05N\x01]", 10));

    sim.answerAlso(0x00);
    checker.OpenChannel(1);
    checker.OpenChannel(6);
    ASSERT_TRUE(waitForReadings(6));
    quiet();
    const auto &polled = sim.polledAddresses();
    ASSERT_GE(polled.size(), 4u);
    for (size_t i = 1; i < polled.size(); ++i)
        EXPECT_NE(polled[i], polled[i - 1]);  // the two testers take turns
    for (const Reading &r : readings)
        EXPECT_TRUE(r.channel == 1 || r.channel == 6) << r.channel;
    checker.CloseChannel(1);
    checker.CloseChannel(6);
}

TEST_F(FourChannelsEndToEnd, HandlerThatThrowsDoesNotEscape)
{
    checker.onReceiveCheckdata = [](int, TChannelID, double &, double &) { throw std::runtime_error("window gone"); };
    activate(TDriverType::FourChannels);
    checker.OpenChannel(1);
    ASSERT_TRUE(spinUntil([&] { return errors.size() >= 2; }));
    EXPECT_EQ(errors[0], "window gone");
    quiet();
    checker.CloseChannel(1);
}
