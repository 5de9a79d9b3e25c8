// The other channel testers and the testers with stored results end to end: the component, its serial link (or
// its HID transport) and the driver family against a simulated tester on a pseudo-terminal. The tests wait for
// events, never for a time; the clock is frozen, so the paced trains' pauses only move it.
#include "instruments/drivers/Gdyn.h"
#include "instruments/drivers/Krvz517h.h"
#include "instruments/drivers/LiquidCrystal.h"
#include "instruments/drivers/NorvexPs.h"
#include "instruments/drivers/Qeld.h"
#include "instruments/drivers/Rcl200.h"
#include "instruments/drivers/Rp410.h"
#include "instruments/drivers/SafeDa.h"
#include "instruments/drivers/Xmla.h"
#include "instruments/drivers/Yxxpr8t.h"
#include "tests/instruments/ComponentFixture.h"
#include "tests/support/testers/TesterSims.h"
#include "tests/support/testers/TesterFrames.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
// Milliseconds each wait allows before spinUntil gives up and the assertion fails.
constexpr int TesterPatience = 15000;  // a loaded machine may take long; the tests wait on events
}  // namespace

// A fixture on ComponentTest: it activates driver types on a checker linked to a simulated tester
// (peer). It collects what the checker's callbacks report, so each test waits on these lists.
class ChannelTestersEndToEnd : public ComponentTest
{
protected:
    using Readings = QList<std::pair<int, double>>;
    using Result = std::tuple<double, QDateTime, int>;

    // Each callback appends to a list the tests read. For a reading, the channel number is kept
    // with y, the value.
    void SetUp() override
    {
        ComponentTest::SetUp();
        checker.onReceiveCheckdata = [this](int channel, TChannelID, double &, double &y) {
            readings << std::pair(channel, y);
        };
        checker.onReceiveCheckResult = [this](double value, const QDateTime &date, int number) {
            results << Result(value, date, number);
        };
        // Counts the checker's five-second-silence callback; the PR202 watchdog test expects
        // exactly one.
        checker.onReceiveNoneIn5Second = [this](double, bool &) { ++silences; };
    }
    void TearDown() override
    {
        // A test fails if the checker reported any error along the way, even when its own checks
        // passed.
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        ComponentTest::TearDown();
    }
    // Both waits check for at least n entries, so extra arrivals do not fail them.
    bool waitForReadings(qsizetype n) { return spinUntil([&] { return readings.size() >= n; }, TesterPatience); }
    bool waitForResults(qsizetype n) { return spinUntil([&] { return results.size() >= n; }, TesterPatience); }
    // Waits until the tester got `bytes` after what it had received at `from`.
    bool waitForSent(qsizetype from, const QByteArray &bytes)
    {
        // Searching from `from` ignores what the tester had already received, so an earlier copy
        // of the same bytes cannot satisfy the wait.
        return spinUntil([&] { return peer.received().indexOf(bytes, from) >= 0; }, TesterPatience);
    }
    void closeAll()
    {
        // Closes every channel number from 1 to 32, open or not, so a dialogue ends with nothing
        // open.
        for (int channel = 1; channel <= 32; ++channel)
            checker.CloseChannel(channel);
    }

    Readings readings;
    QList<Result> results;
    int silences = 0;
};

// Opener, the tester's frame, the readings, and the poll that follows the frame, for each family that polls.
TEST_F(ChannelTestersEndToEnd, EachFamilyOpensReadsAndPollsAgain)
{
    // One tester's exchange: the channels opened, the request answered, the frame, the readings it
    // must give, and the poll expected after it.
    struct Dialogue {
        TDriverType type;
        QList<int> channels;
        QByteArray request;  // what the tester answers (after the opener)
        QByteArray frame;
        Readings readings;
        QByteArray nextPoll;
    };
    // NorvexPs group 0 with 0.301 in slot 2: channel 3 reads 10^(2-0.301) = 50.0.
    QVector<float> eight(8, 0.0f);
    eight[2] = 0.301f;
    // Values round to three decimals (3.0004 gives 3.0). The QELD24C reads raw 1234 as 12.34 and
    // the QELDSJ as 1234. The 106SD request is channel 5's opener, and its next poll is channel
    // 2's, as in the frame test.
    const QList<Dialogue> dialogues = {
        {TDriverType::YXXPR8T, {3}, hexBytes("52540d"), TesterFrames::yxxpr8tValues({1, 2, 3.0004f, 4, 5, 6, 7, 8}),
         {{3, 3.0}}, hexBytes("52540d")},
        {TDriverType::XMLA, {2}, hexBytes("52540d"), TesterFrames::xmla({1, 2.5f, 3, 4, 5, 6, 7, 8}), {{2, 2.5}},
         hexBytes("52540d")},
        {TDriverType::GDYN308S, {3, 5}, hexBytes("aa020413e7"),
         TesterFrames::gdynReading(TDriverType::GDYN308S, {{5, 0.75f}}), {{5, 0.75}}, hexBytes("aa020411e9")},
        {TDriverType::GDYN106SD, {2, 5}, hexBytes("aa020805f1"),
         TesterFrames::gdynReading(TDriverType::GDYN106SD, {{5, 1.25f}}), {{5, 1.25}}, hexBytes("aa020802f4")},
        {TDriverType::SAFTDAXT16KJ2, {2}, SafeDa::pollCommand(), TesterFrames::safeDa({"1", "2.5"}), {{2, 2.5}},
         SafeDa::pollCommand()},
        {TDriverType::NORVEXPS, {3}, hexBytes("1cc300"), TesterFrames::norvexPsGroup(0, eight), {{3, 50.0}},
         hexBytes("1cc300")},
        {TDriverType::QELDSJ, {1}, hexBytes("03282b"),
         TesterFrames::qeldLive(TDriverType::QELDSJ, QVector<uint16_t>(24, 1234)), {{1, 1234}}, hexBytes("03282b")},
        {TDriverType::QELD24C, {24}, hexBytes("03a20003010060c3"),
         TesterFrames::qeldLive(TDriverType::QELD24C, QVector<uint16_t>(24, 1234)), {{24, 12.34}},
         hexBytes("03a20003010060c3")},
    };
    for (const Dialogue &d : dialogues) {
        SCOPED_TRACE(driverTypeName(d.type).toStdString());
        readings.clear();
        activate(d.type);
        // The peer is set to answer the request with the frame before any channel opens, so the
        // opener draws the frame.
        peer.expect(d.request, d.frame);
        for (const int channel : d.channels)
            ASSERT_TRUE(checker.OpenChannel(channel));
        ASSERT_TRUE(waitForReadings(d.readings.size()));
        EXPECT_EQ(readings, d.readings);
        // The frame came in answer to the request; the next poll follows it.
        const qsizetype answered = peer.received().indexOf(d.request) + d.request.size();
        EXPECT_TRUE(waitForSent(answered, d.nextPoll));
        // Closing, deactivating, letting 50 ms of traffic settle, and dropping what the peer
        // received or still holds leaves the next family a quiet line.
        closeAll();
        checker.setActive(false);
        spinFor(50);
        peer.takeReceived();
        peer.discardPending();
    }
}

// The testers that speak without a poll, and the RuiXin's opening and closing trains.
TEST_F(ChannelTestersEndToEnd, StreamingTestersAndRuiXinTrains)
{
    // The RuiXin's train reaches the line as one run of bytes, RSN1ESN2E; the 500 ms pause only
    // moves the frozen clock.
    activate(TDriverType::RuiXin2);
    ASSERT_TRUE(checker.OpenChannel(1));
    ASSERT_TRUE(waitForSent(0, "RSN1ESN2E"));
    // RuiXin readings stream without a poll. Channel 2 is reported though only channel 1 was
    // opened.
    peer.write("*L[1]45.67*L[2] 8.9");
    ASSERT_TRUE(waitForReadings(2));
    EXPECT_EQ(readings, (Readings{{1, 45.67}, {2, 8.9}}));
    const qsizetype before = peer.received().size();
    checker.CloseChannel(1);
    // Closing the only open channel stops both channels, each twice.
    ASSERT_TRUE(waitForSent(before, "SP1ESP1ESP2ESP2E"));
    checker.setActive(false);

    readings.clear();
    activate(TDriverType::RCL200C2);
    ASSERT_TRUE(checker.OpenChannel(2));
    // Byte 7 set to 1 makes channel 2's big-endian word 0x0100, which is 256.
    QByteArray frame(Rcl200::FrameLength, '\0');
    frame[0] = 'A';
    frame[7] = 0x01;
    peer.write(frame);
    ASSERT_TRUE(waitForReadings(1));
    EXPECT_EQ(readings, (Readings{{2, 256}}));
    checker.CloseChannel(2);
    checker.setActive(false);

    activate(TDriverType::LiquidCrystal);
    // LiquidCrystal and RP410 push stored results without a request; results[0] is the
    // LiquidCrystal one.
    peer.write(TesterFrames::liquidCrystal(123, 2010, 6, 30));
    ASSERT_TRUE(waitForResults(1));
    checker.setActive(false);
    activate(TDriverType::RP410);
    // Four RP410 values after the LiquidCrystal result make five results. Each is read as tenths
    // (400 gives 40.0) and dated with the frozen clock's now.
    peer.write(TesterFrames::rp410({100, 200, 300, 400}));
    ASSERT_TRUE(waitForResults(5));
    // 123 becomes 12.3, dated at midnight of the given day, with -1 as its number.
    EXPECT_EQ(results[0], Result(12.3, QDateTime(QDate(2010, 6, 30), QTime(0, 0)), -1));
    EXPECT_EQ(results[4], Result(40.0, Clock::now(), 4));
}

TEST_F(ChannelTestersEndToEnd, GdynJn08FollowsItsChainOverTheLine)
{
    // Each simulated channel holds one distinct value, so a reading's value shows which label the
    // tester sent.
    GdynSim sim(peer, TDriverType::GDYNJN08);
    sim.setValues(1, {0.1f});
    sim.setValues(3, {0.3f});
    sim.setValues(5, {0.5f});
    activate(TDriverType::GDYNJN08);
    for (const int channel : {1, 3, 5})
        ASSERT_TRUE(checker.OpenChannel(channel));
    // Each opening polls; each reading polls the next open channel: the line keeps going round.
    ASSERT_TRUE(waitForReadings(6));
    closeAll();
    // The first three polls follow the openings in order; later ones follow the chain.
    EXPECT_EQ(sim.polled().mid(0, 3), QList<int>({1, 3, 5}));
    // A reading labelled 3 is channel 1's (the chain: 5 -> 3, 3 -> 1, 1 -> 5).
    for (const auto &[channel, value] : readings) {
        // By the chain, channel 1 gets label 3's 0.3, channel 3 gets label 5's 0.5, and channel 5
        // gets label 1's 0.1.
        const double expected = channel == 1 ? 0.3 : channel == 3 ? 0.5 : 0.1;
        EXPECT_DOUBLE_EQ(value, expected) << channel;
    }
}

TEST_F(ChannelTestersEndToEnd, Krvz517hPollsOverTheLineAndOverHid)
{
    Krvz517hSim sim(peer);
    // Readings are 10^x: x = 1.0 gives 10.0 for channel 5, and x = 0.5 gives 3.162 for channel 7.
    sim.setX(5, 1.0f);
    sim.setX(7, 0.5f);
    activate(TDriverType::KRVZ517H);
    ASSERT_TRUE(checker.OpenChannel(7));
    ASSERT_TRUE(checker.OpenChannel(5));
    EXPECT_TRUE(checker.pollTimer().isActive());
    // 3000 ms between rounds on the serial line; over HID below, the interval is 1000.
    EXPECT_EQ(checker.pollTimer().interval(), 3000);
    // The ticks are fired by hand, and the second finds the first round still going out.
    checker.PollTimer();
    checker.PollTimer();  // the round still goes out: nothing added
    ASSERT_TRUE(waitForReadings(2));
    EXPECT_EQ(readings, (Readings{{5, 10.0}, {7, 3.162}}));
    // Polled in ascending order, though 7 opened first.
    EXPECT_EQ(sim.polled(), QList<int>({5, 7}));
    checker.CloseChannel(5);
    checker.CloseChannel(7);
    // Closing the last channel stops the timer.
    EXPECT_FALSE(checker.pollTimer().isActive());
    checker.setActive(false);

    // Over USB HID, a fake device with 33-byte output reports.
    readings.clear();
    // The fake device's output reports are 33 bytes, so the 7-byte request below is followed by 26
    // zero bytes.
    auto device = std::make_shared<FakeHidTester>(33);
    device->setText(12, "0.50");
    // The HID backend and USB port type are set before activating, so the next activation uses
    // them.
    checker.setHidBackend(std::make_unique<FakeHidBackend>(device, 0x04B4, 0x0000));
    checker.setPortType(TPortType::usb);
    activate(TDriverType::KRVZ517H);
    ASSERT_TRUE(checker.Active());
    ASSERT_TRUE(checker.OpenChannel(12));
    EXPECT_EQ(checker.pollTimer().interval(), 1000);
    checker.PollTimer();
    ASSERT_TRUE(waitForReadings(1));
    EXPECT_EQ(readings[0].first, 12);
    EXPECT_DOUBLE_EQ(readings[0].second, std::pow(10.0, 0.5));
    const QByteArray expected = hexBytes("001e000212 3b03") + QByteArray(26, '\0');
    EXPECT_EQ(device->written(), QList<QByteArray>{expected});
    checker.CloseChannel(12);
    checker.setActive(false);
    checker.setPortType(TPortType::comm);
}

TEST_F(ChannelTestersEndToEnd, Yxxpr8tMemoryReadAndWindowCommands)
{
    Yxxpr8tSim sim(peer);
    // Records sit at indexes 1 and 3; 0 and 2 stay empty.
    sim.setRecord(1, QDateTime(QDate(2010, 6, 30), QTime(8, 3)), 33.5f);
    sim.setRecord(3, QDateTime(QDate(2010, 7, 1), QTime(9, 4)), 44.25f);
    // Commands need an active driver; the refusal is a checked error.
    EXPECT_CHECK_ERROR(checker.SendYXXPR8TLoadRequest(), "The Driver Doesn't active!");
    activate(TDriverType::YXXPR8T);
    int successes = 0;
    checker.OnYXXPR8TCommandSuccess = [&] { ++successes; };
    QList<QVector<double>> data;
    checker.OnReceiveYXXPR8TData = [&](const QVector<double> &values) { data << values; };
    // The load request's acknowledgement, counted as a success, is awaited before records are
    // read.
    checker.SendYXXPR8TLoadRequest();
    ASSERT_TRUE(spinUntil([&] { return successes == 1; }, TesterPatience));

    // Reading records 0 to 3 gives four results; empty ones carry -1 and emptyRecordDate().
    checker.ReadYXXPR8TRecords(0, 3);
    ASSERT_TRUE(waitForResults(4));
    const QDateTime zero = Yxxpr8t::emptyRecordDate();
    EXPECT_EQ(results, (QList<Result>{{-1, zero, 1},
                                      {33.5, QDateTime(QDate(2010, 6, 30), QTime(8, 3)), 102},
                                      {-1, zero, 203},
                                      {44.25, QDateTime(QDate(2010, 7, 1), QTime(9, 4)), 304}}));
    // The simulator saw requests 1, 2 and 3 only, one fewer than the results.
    EXPECT_EQ(sim.recordsAsked(), QList<int>({1, 2, 3}));

    // The tester window's commands: it opens no channel and polls by itself.
    sim.setAnswerConnect(true);
    sim.setValues({1, 2, 3, 4, 5, 6, 7, 8});
    // With connect answering, connect and then blank each add one success.
    checker.SendYXXPR8TConnect();
    ASSERT_TRUE(spinUntil([&] { return successes == 2; }, TesterPatience));
    checker.SendYXXPR8TBlank();
    ASSERT_TRUE(spinUntil([&] { return successes == 3; }, TesterPatience));
    sim.setAnswerConnect(false);
    // With no channel open, PollYXXPR8T gives the window its eight values but no per-channel
    // readings.
    checker.PollYXXPR8T();
    ASSERT_TRUE(spinUntil([&] { return data.size() == 1; }, TesterPatience));
    EXPECT_EQ(data[0], (QVector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(readings.isEmpty());
    // 200 ms of waiting shows that no second read request follows.
    spinFor(200);
    EXPECT_EQ(sim.reads(), 1);  // without an open channel the poll is not repeated
}

TEST_F(ChannelTestersEndToEnd, Pr202ReadAndItsWatchdogEnd)
{
    // PR202 reads need an active driver of exactly the PR202 type; the C10 read likewise needs
    // PR202C10.
    EXPECT_CHECK_ERROR(checker.ReadPR202Results(), "The Driver Doesn't active!");
    Pr202Sim sim(peer, TDriverType::PR202);
    using S = TesterFrames::Pr202Slot;
    const QDateTime when(QDate(2011, 3, 5), QTime(9, 7));
    sim.setRecords({TesterFrames::pr202Record(when, {S{4, 200, 100, 1, 2}, S{0, 250, 50, 0, 0}})});
    activate(TDriverType::PR202C10);
    EXPECT_CHECK_ERROR(checker.ReadPR202Results(), "Can't Get PR202 CheckResult In Not PR202 Type!");
    checker.setActive(false);
    activate(TDriverType::PR202);
    EXPECT_CHECK_ERROR(checker.ReadPR202C10Results(), "Can't Get PR202 CheckResult In Not PR202C10 Type!");
    checker.ReadPR202Results();
    ASSERT_TRUE(waitForResults(1));
    // The record's slots produce one result: 56.8 at the record's time, with number 4.
    EXPECT_EQ(results[0], Result(56.8, when, 4));

    // A silent tester: deactivation is refused while the read runs, and the watchdog ends the read once.
    sim.setSilent(true);
    checker.ReadPR202Results();
    // Waiting for the second request shows the read is under way before deactivation is tried.
    ASSERT_TRUE(spinUntil([&] { return sim.requests() == 2; }, TesterPatience));
    EXPECT_CHECK_ERROR(checker.setActive(false), "Can't disactvite while PR202 CheckResult Is Reading!");
    // 1.5 s of quiet passes and the watchdog fires once. A second quiet span fires nothing more,
    // because the read has ended.
    silenceFor(1500);
    EXPECT_EQ(silences, 1);
    silenceFor(1500);
    EXPECT_EQ(silences, 1);
    // Once the read has ended, deactivation is accepted.
    checker.setActive(false);
    EXPECT_FALSE(checker.Active());
}

TEST_F(ChannelTestersEndToEnd, Pr202TenChannelReadUpToItsEndRecord)
{
    Pr202Sim sim(peer, TDriverType::PR202C10);
    const QDateTime when(QDate(2012, 8, 9), QTime(10, 11));
    // Three records and then the end record. The results are numbered 101, 202 and 301, and the
    // third is dated a day later.
    sim.setC10Records({TesterFrames::pr202C10Record(when, 200, {{1, 100}}),
                       TesterFrames::pr202C10Record(when, 200, {{0, 0}, {2, 50}}),
                       TesterFrames::pr202C10Record(when.addDays(1), 100, {{3, 0}})});
    activate(TDriverType::PR202C10);
    checker.ReadPR202C10Results();
    ASSERT_TRUE(waitForResults(3));
    EXPECT_EQ(results, (QList<Result>{{50.0, when, 101}, {75.0, when, 202}, {100.0, when.addDays(1), 301}}));
    // Requests 0, 1, 2 got records, request 3 the end record; the block of the end record asked for one more.
    ASSERT_TRUE(spinUntil([&] { return sim.c10Requests().size() == 5; }, TesterPatience));
    // The request's last byte is the XOR of the others: 03^51 = 52, ^03 = 51, and the zeros leave
    // 0x51.
    EXPECT_EQ(sim.c10Requests()[3], QByteArray::fromHex("03 51 03 00 0000 51"));  // page 0, address 3
    spinFor(100);
    EXPECT_EQ(sim.c10Requests().size(), 5);  // the end record ended the read
    checker.setActive(false);
}

TEST_F(ChannelTestersEndToEnd, Dy1000AnnouncedRecordsArePacedOut)
{
    Dy1000Sim sim(peer);
    const QDateTime when(QDate(2013, 5, 6), QTime(7, 8, 10));
    sim.setRecord(2, when, {{11, 123}});
    sim.setRecord(3, when.addSecs(60), {{0, 45}, {5, 678}});
    // Replies are held, so each release shows that results wait for their reply.
    sim.holdReplies();
    activate(TDriverType::DY1000);
    // Both record requests go out before any reply comes back.
    sim.announce(2, 4);
    ASSERT_TRUE(spinUntil([&] { return sim.requested().size() == 2; }, TesterPatience));
    ASSERT_TRUE(sim.releaseReply());
    ASSERT_TRUE(waitForResults(1));
    ASSERT_TRUE(sim.releaseReply());
    ASSERT_TRUE(waitForResults(3));
    // Raw values are read as tenths: 123 gives 12.3, 45 gives 4.5, and 678 gives 67.8.
    EXPECT_EQ(results, (QList<Result>{{12.3, when, 0}, {4.5, when.addSecs(60), 1}, {67.8, when.addSecs(60), 6}}));
    EXPECT_EQ(sim.requested(), QList<int>({2, 3}));
}

TEST_F(ChannelTestersEndToEnd, Krvz517hMemoryPages)
{
    Krvz517hSim sim(peer);
    const QDateTime when(QDate(2014, 9, 10), QTime(11, 12, 13));
    QList<std::pair<QByteArray, QDateTime>> memory;
    // Ten memory entries with texts 10% to 19%, a second apart. The number before the percent sign
    // becomes the value.
    for (int i = 0; i < 10; ++i)
        memory << std::pair(QByteArray::number(10 + i) + "%", when.addSecs(i));
    sim.setMemory(memory);
    activate(TDriverType::KRVZ517H);
    // The tester's OK starts the memory download, and the driver answers it.
    sim.sendOk();
    ASSERT_TRUE(waitForResults(10));
    EXPECT_TRUE(sim.okAnswered());
    // The tenth entry, 19%, reads 19 at when plus 9 s, with -1 as its number.
    EXPECT_EQ(results[9], Result(19, when.addSecs(9), -1));
    ASSERT_TRUE(spinUntil([&] { return sim.pagesAsked().size() == 3; }, TesterPatience));
    // Ten entries take three pages, asked as 0, 1 and 2.
    EXPECT_EQ(sim.pagesAsked(), QList<int>({0, 1, 2}));
}

TEST_F(ChannelTestersEndToEnd, RecordDownloadCommandsNeedTheirLinkAndType)
{
    // Each download command is refused before activation. The QELD record read is also refused for
    // a type other than QELDTEN or QELD24C, and for an empty start date.
    EXPECT_CHECK_ERROR(checker.SendGDYN308SLink(), "The Driver Doesn't active!");
    EXPECT_CHECK_ERROR(checker.ReadGDYN308SRecords(), "The Driver Doesn't active!");
    EXPECT_CHECK_ERROR(checker.ReadQELDRecords("1900-01-01", "2026-12-15"), "The Driver Doesn't active!");
    EXPECT_CHECK_ERROR(checker.SendQELDTENComplete(), "The Driver Doesn't active!");
    activate(TDriverType::QELDSJ);
    EXPECT_CHECK_ERROR(checker.ReadQELDRecords("1900-01-01", "2026-12-15"),
                       "Can't read QELD records In Not QELDTEN or QELD24C Type!");
    checker.setActive(false);
    activate(TDriverType::QELDTEN);
    EXPECT_CHECK_ERROR(checker.ReadQELDRecords("", "2026-12-15"), "No date range:  - 2026-12-15");
    // None of the refused commands reached the line.
    EXPECT_TRUE(peer.received().isEmpty());
}

TEST_F(ChannelTestersEndToEnd, Gdyn308sLinkAndDownloadOverTheLine)
{
    GdynSim sim(peer, TDriverType::GDYN308S);
    QByteArray records;
    // Five packets of 2048 bytes and a final packet that begins with a record, as the tester's rule needs.
    for (int i = 0; i < 515; ++i)
        records += TesterFrames::gdynRecord(i % 256, 0.25f, QDateTime(QDate(2011, 3, 5), QTime(9, 7)));
    sim.setRecords(records);
    int links = 0;
    QStringList loaded;
    checker.OnGDYN3085LinkSuccess = [&] { ++links; };
    checker.OnReceiveGDYN3085LoadData = [&](const QStringList &texts, int) { loaded = texts; };
    activate(TDriverType::GDYN308S);
    // The link must succeed before ReadGDYN308SRecords is called.
    checker.SendGDYN308SLink();
    ASSERT_TRUE(spinUntil([&] { return links == 1; }, TesterPatience));
    checker.ReadGDYN308SRecords();
    ASSERT_TRUE(spinUntil([&] { return !loaded.isEmpty(); }, TesterPatience));
    // Labels cycle through 0-255, so record 514 carries 514 mod 256 = 2. Its text is label, value,
    // then a date without leading zeros.
    ASSERT_EQ(loaded.size(), 515);
    EXPECT_EQ(loaded[514], "2,0.25,2011-3-5 9:7:0");
}
