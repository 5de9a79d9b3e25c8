// The component's own rules: properties, driver types, channel bookkeeping and its refusals, writes and the echo.
#include "instruments/links/AdCard.h"
#include "instruments/links/LinkError.h"
#include "instruments/links/UdpLink.h"
#include "tests/instruments/ComponentFixture.h"
#include "tests/instruments/FakeHost.h"

#include "foundation/text/Gbk.h"

#include <gtest/gtest.h>

// A fresh component's defaults come first, then each setter's range: what a setter stores may
// differ from what it was given.
TEST(DATACheckerProperties, DefaultsAndClamps)
{
    TgzDATAChecker checker;
    EXPECT_EQ(checker.NumPerGet(), 10);
    EXPECT_EQ(checker.DriverType(), TDriverType::Inner);
    EXPECT_EQ(checker.SeriesDriverNum(), 2);
    EXPECT_EQ(checker.OverTimeLength(), 1000);
    EXPECT_EQ(checker.RetryNum(), 0);
    EXPECT_EQ(checker.SocketPort(), 0);
    EXPECT_EQ(checker.PortType(), TPortType::comm);
    EXPECT_FALSE(checker.Active());
    EXPECT_FALSE(checker.ComDataDebug());
    EXPECT_EQ(checker.watchdogTimer().interval(), 400);
    EXPECT_EQ(checker.samplerTimer().interval(), 300);
    EXPECT_EQ(checker.pollTimer().interval(), 3000);

    // Pairs a setter with its getter through member pointers so one loop covers every property;
    // `given` goes in and `stored` must come back, e.g. setNumPerGet(3) reads back 5 and 200 reads
    // back 30, so NumPerGet stays within 5..30.
    struct Clamp {
        void (TgzDATAChecker::*set)(int);
        int (TgzDATAChecker::*get)() const;
        int given, stored;
    } clamps[] = {
        {&TgzDATAChecker::setNumPerGet, &TgzDATAChecker::NumPerGet, 3, 5},
        {&TgzDATAChecker::setNumPerGet, &TgzDATAChecker::NumPerGet, 200, 30},
        {&TgzDATAChecker::setNumPerGet, &TgzDATAChecker::NumPerGet, 12, 12},
        {&TgzDATAChecker::setSeriesDriverNum, &TgzDATAChecker::SeriesDriverNum, 0, 1},
        {&TgzDATAChecker::setSeriesDriverNum, &TgzDATAChecker::SeriesDriverNum, 1000, 256},
        {&TgzDATAChecker::setOverTimeLength, &TgzDATAChecker::OverTimeLength, 10, 1000},
        {&TgzDATAChecker::setOverTimeLength, &TgzDATAChecker::OverTimeLength, 5000, 5000},
    };
    // All rows share one checker, but each row's set overwrites the last, so a row's result
    // depends only on its own value; OverTimeLength shows the odd case where 10 is not raised to a
    // minimum but stored as 1000.
    for (const Clamp &c : clamps) {
        (checker.*c.set)(c.given);
        // The given value is streamed into the failure message so a failing row can be told apart
        // from the others using the same setter.
        EXPECT_EQ((checker.*c.get)(), c.stored) << c.given;
    }
}

TEST(DATACheckerProperties, DriverTypeOrdinalsAreTheStoredValues)
{
    // `ordinal` is the number driverTypeFromOrdinal accepts, and `lastChannel` is the highest
    // channel ValidChannel allows, with 0 meaning the type takes no channel at all.
    struct Row {
        int ordinal;
        const char *name;
        int lastChannel;
    } rows[] = {{0, "Inner", 8},          {1, "Outer", 8},     {2, "FourChannels", 4}, {3, "FourChannelsSeries", 8},
                {13, "MK3", 0},           {14, "EightChannels", 8}, {23, "SF510", 0},  {25, "ANC", 0},
                {26, "KRVZ517H", 32},     {28, "XMLA", 16},    {32, "QELD24C", 24},   {36, "QELDSJ", 24}};
    TgzDATAChecker checker;
    for (const Row &row : rows) {
        const auto type = driverTypeFromOrdinal(row.ordinal);
        ASSERT_TRUE(type);
        EXPECT_EQ(driverTypeName(*type), row.name);
        checker.setDriverType(*type);
        // Scans 1..1024 and keeps the highest accepted channel, e.g. 4 for FourChannels and 32 for
        // KRVZ517H; it does not check that the channels below are all accepted.
        int last = 0;
        for (int c = 1; c <= 1024; ++c)
            if (checker.ValidChannel(c))
                last = c;
        EXPECT_EQ(last, row.lastChannel) << row.name;
        // Channel numbers start at 1 for every type, so 0 is refused whichever type is set.
        EXPECT_FALSE(checker.ValidChannel(0));
    }
    // Ordinals past the table's end and negative ones give no type rather than a fallback.
    EXPECT_FALSE(driverTypeFromOrdinal(37));
    EXPECT_FALSE(driverTypeFromOrdinal(-1));
    EXPECT_EQ(driverTypeInfo(TDriverType::SF510).oddParity, true);
    EXPECT_EQ(driverTypeInfo(TDriverType::MK3).dtr, true);
    EXPECT_EQ(driverTypeInfo(TDriverType::FourChannels).baudRate, 14400);
    EXPECT_EQ(driverTypeInfo(TDriverType::PR202C10).baudRate, 9600);  // "unchanged": the speed of a fresh run
}

TEST(DATACheckerProperties, ChannelIdentifiers)
{
    // ChannelIDOf wraps the channel number onto eight identifiers: 9 lands on Chn1 like 1, and 0
    // also gives Chn1.
    EXPECT_EQ(TgzDATAChecker::ChannelIDOf(1), TChannelID::Chn1);
    EXPECT_EQ(TgzDATAChecker::ChannelIDOf(8), TChannelID::Chn8);
    EXPECT_EQ(TgzDATAChecker::ChannelIDOf(9), TChannelID::Chn1);
    EXPECT_EQ(TgzDATAChecker::ChannelIDOf(0), TChannelID::Chn1);
    TgzDATAChecker checker;
    // An identifier value of 8 is refused before the active check, since the checker is inactive
    // here.
    EXPECT_CHECK_ERROR(checker.ChannelOpened(static_cast<TChannelID>(8)), "Can't accepted channelID!");
    // While inactive, OpenChannel and SetSeriesNumber refuse before looking at their argument.
    EXPECT_CHECK_ERROR(checker.OpenChannel(1), "The Driver Doesn't active!");
    EXPECT_CHECK_ERROR(checker.SetSeriesNumber(1), "The Driver Doesn't active!");
}

TEST_F(ComponentTest, ChannelOperationsAndRefusals)
{
    activate(TDriverType::FourChannels);
    EXPECT_TRUE(checker.Active());
    // Activating over a serial port starts the watchdog that silenceFor drives.
    EXPECT_TRUE(checker.watchdogTimer().isActive());
    EXPECT_CHECK_ERROR(checker.OpenChannel(9), "Current DriverType Can't Operate channel number: 9 !");
    EXPECT_CHECK_ERROR(checker.OpenChannel(0), "Current DriverType Can't Operate channel number: 0 !");
    // The driver type is locked while active; it can only change after setActive(false).
    EXPECT_CHECK_ERROR(checker.setDriverType(TDriverType::Outer), "Can't set ADriverType while active!");
    EXPECT_CHECK_ERROR(checker.SetSeriesNumber(1), "Can't Set SeriesDriverNo In Not SeriesDriverType!");

    // Opening a channel writes the 4 bytes "[RS]" to the port, which the peer waits for.
    EXPECT_TRUE(checker.OpenChannel(3));
    ASSERT_TRUE(peer.waitForReceived(4));
    EXPECT_TRUE(checker.ChannelOpened(TChannelID::Chn3));
    EXPECT_TRUE(checker.OpenChannel(3));  // already open: true, nothing sent
    // Three block times give a second, unwanted write time to arrive, so the exact check below
    // shows the reopen really sent nothing.
    spinFor(3 * BlockMs);
    EXPECT_EQ(peer.received(), QByteArray("[RS]"));
    EXPECT_EQ(checker.OpenChannelCount(), 1);
    // A single open channel blocks both deactivation and series numbering.
    EXPECT_CHECK_ERROR(checker.setActive(false), "Can't disactvite while any channel opend!");
    EXPECT_CHECK_ERROR(checker.SetSeriesNumber(1), "Can't Set SeriesDriverNo while Checking!");

    checker.CloseChannel(3);
    checker.CloseChannel(12);  // not valid for the driver: nothing
    EXPECT_FALSE(checker.ChannelOpened(TChannelID::Chn3));
    checker.setActive(false);
    EXPECT_FALSE(checker.Active());
    // Deactivation stops the watchdog it started.
    EXPECT_FALSE(checker.watchdogTimer().isActive());
    checker.CloseChannel(3);  // inactive: nothing
}

TEST_F(ComponentTest, WideChannelRangesAndTheirDeactivationRefusal)
{
    // Each tuple names the highest accepted channel, the first refused one, and a second channel
    // kept open to block deactivation. The loop reactivates the same checker with the next type
    // after deactivating it.
    for (auto [type, accepted, refused, blocking] :
         {std::tuple(TDriverType::XMLA, 16, 17, 12), std::tuple(TDriverType::QELD24C, 24, 25, 20)}) {
        activate(type);
        EXPECT_TRUE(checker.OpenChannel(accepted));
        EXPECT_CHECK_ERROR(checker.OpenChannel(refused),
                           QStringLiteral("Current DriverType Can't Operate channel number: %1 !").arg(refused));
        EXPECT_TRUE(checker.OpenChannel(blocking));
        checker.CloseChannel(accepted);
        EXPECT_CHECK_ERROR(checker.setActive(false), "Can't disactvite while any channel opend!");
        // Arbitrary bytes from the peer are read for three block times; the check at the end
        // requires that they raise no instrument error.
        peer.write("anything at all");
        spinFor(3 * BlockMs);
        checker.CloseChannel(blocking);
        checker.setActive(false);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ComponentTest, SeriesNumberRefusals)
{
    activate(TDriverType::FourChannelsSeries);
    // With SeriesDriverNum at its default of 2, both 3 and 0 are refused, while 2 is accepted
    // below.
    EXPECT_CHECK_ERROR(checker.SetSeriesNumber(3), "Can't accepted SeriesDriver number: 3 !");
    EXPECT_CHECK_ERROR(checker.SetSeriesNumber(0), "Can't accepted SeriesDriver number: 0 !");
    checker.SetSeriesNumber(2);
    // A series numbering in progress locks channel operations and deactivation until it ends.
    EXPECT_CHECK_ERROR(checker.OpenChannel(1), "Can't Operate channel while SeriesDriverNo Setting");
    EXPECT_CHECK_ERROR(checker.setActive(false), "Can't disactvite while SeriesCheck Is Doing!");
    // 1001 ms is past the 1000 ms default OverTimeLength.
    silenceFor(1001);  // no answer: the numbering fails and ends
    checker.setActive(false);
    EXPECT_FALSE(checker.Active());
}

TEST_F(ComponentTest, PortThatCannotBeOpenedReachesTheCaller)
{
    checker.setDriverType(TDriverType::Outer);
    checker.setCommport(QStringLiteral("/dev/no-such-tester"));
    // A port that fails to open throws out of setActive, and the component is left inactive with
    // no watchdog, so nothing needs undoing.
    EXPECT_THROW(checker.setActive(true), ELinkError);
    EXPECT_FALSE(checker.Active());
    EXPECT_FALSE(checker.watchdogTimer().isActive());
}

TEST_F(ComponentTest, WritesAndTheDebugEcho)
{
    QList<std::tuple<QByteArray, QString, bool>> echoes;
    // Each echo records the bytes, their hex text (two digits and a space per byte), and whether
    // they were received.
    checker.onRSComData = [&](const uint8_t *buffer, uint16_t length, const QString &text, bool isReceive) {
        echoes << std::tuple(QByteArray(reinterpret_cast<const char *>(buffer), length), text, isReceive);
    };
    activate(TDriverType::FourChannels);
    // The two characters become 4 bytes in GBK, plus the 3 raw bytes, which makes the 7 bytes the
    // peer waits for.
    checker.SendText(QStringLiteral("检测"));
    // The raw bytes start with 0x00, so the expected QByteArray is built with an explicit length
    // of 3.
    const uint8_t raw[3] = {0x00, 0xAB, 0x10};
    checker.SendBuffer(raw, 3);
    ASSERT_TRUE(peer.waitForReceived(7));
    EXPECT_EQ(peer.received(), Gbk::encode(QStringLiteral("检测")) + QByteArray("\x00\xab\x10", 3));
    EXPECT_TRUE(echoes.isEmpty());  // the echo is off

    checker.setComDataDebug(true);
    checker.OpenChannel(1);
    peer.write(QByteArray("\x5b\x52\x53\x01\x5d", 5));
    // The three expected echoes are the "[RS]" sent by OpenChannel, the peer's reply, and the
    // component's next write after that reply.
    ASSERT_TRUE(spinUntil([&] { return echoes.size() >= 3; }));
    EXPECT_EQ(echoes[0], std::tuple(QByteArray("[RS]"), QString("5b 52 53 5d "), false));
    EXPECT_EQ(echoes[1], std::tuple(QByteArray("[RS\x01]", 5), QString("5b 52 53 01 5d "), true));
    EXPECT_EQ(echoes[2], std::tuple(QByteArray("[S\x01" "C\x0a]", 6), QString("5b 53 01 43 0a 5d "), false));
    checker.CloseChannel(1);
}

TEST_F(ComponentTest, UsbWithoutADeviceEndsInactive)
{
    checker.setPortType(TPortType::usb);
    checker.setDriverType(TDriverType::KRVZ517H);
    // Without a USB device, activation quietly leaves the component inactive instead of throwing
    // as the serial port does.
    checker.setActive(true);
    EXPECT_FALSE(checker.Active());  // no such device here
    // For this type over USB, the poll interval is 1000 ms instead of the default 3000.
    EXPECT_EQ(checker.pollTimer().interval(), 1000);
    checker.setActive(false);
    EXPECT_FALSE(checker.Active());
    checker.setPortType(TPortType::comm);
    checker.setDriverType(TDriverType::Outer);  // another instrument can be chosen at once
    checker.setCommport(peer.portName());
    checker.setActive(true);
    EXPECT_TRUE(checker.Active());
}

TEST_F(ComponentTest, UdpActivation)
{
    checker.setPortType(TPortType::socket);
    checker.setDriverType(TDriverType::FourChannels);
    // Port 0 lets the system choose a free port, which is why the local port must then be nonzero.
    checker.setSocketPort(0);
    checker.setActive(true);
    EXPECT_TRUE(checker.Active());
    EXPECT_NE(checker.udpLink().localPort(), 0);
    // The UDP link runs no watchdog.
    EXPECT_FALSE(checker.watchdogTimer().isActive());
    checker.setActive(false);
    EXPECT_FALSE(checker.Active());
    EXPECT_FALSE(checker.udpLink().isOpen());
}

TEST_F(ComponentTest, InnerCardReadingsThroughTheSampler)
{
    auto card = std::make_unique<FakeCard>();
    card->samples[1] = {0x900};
    checker.setAdCardPorts(std::move(card));
    checker.setNumPerGet(5);
    QList<std::tuple<int, TChannelID, double, double>> readings;
    // Each reading records the channel number, its identifier and the x and y values.
    checker.onReceiveCheckdata = [&](int c, TChannelID id, double &x, double &y) { readings << std::tuple(c, id, x, y); };
    activate(TDriverType::Inner);
    checker.OpenChannel(2);
    EXPECT_TRUE(checker.samplerTimer().isActive());
    Clock::advance(300);
    // After the clock is moved by the sampler's 300 ms, one tick gives one reading for the open
    // channel, and its x of 0.3 follows from those 300 ms.
    checker.InnerCardTimer();
    ASSERT_EQ(readings.size(), 1);
    EXPECT_EQ(readings[0], std::tuple(2, TChannelID::Chn2, 0.3, 256.0));
    checker.CloseChannel(2);
    // With no channel open, a tick stops the sampler without producing a reading.
    checker.InnerCardTimer();
    EXPECT_FALSE(checker.samplerTimer().isActive());
    EXPECT_EQ(readings.size(), 1);
}

TEST_F(ComponentTest, InnerCardOutOfReachStopsTheSampler)
{
    // The real ports: a test process normally has no permission for them (and must not touch them if it has).
    if (SystemAdCardPorts::available())
        GTEST_SKIP() << "this process may use the I/O ports";
    activate(TDriverType::Inner);
    checker.OpenChannel(1);
    // If the real port access fails, the sampler stops and exactly one error reaches
    // OnInstrumentError.
    checker.InnerCardTimer();
    EXPECT_FALSE(checker.samplerTimer().isActive());
    ASSERT_EQ(errors.size(), 1);
    checker.CloseChannel(1);
}
