// A tester of another type on the line answers in frames that the driver set up does not take. Each driver counts
// such a block as refused (the component logs the count, so that the operator's "no reading" is told apart from a
// silent line), and counts none of its own frames.
#include "instruments/drivers/Driver.h"
#include "tests/instruments/FakeHost.h"
#include "tests/support/testers/TesterFrames.h"

#include <gtest/gtest.h>

// For each driver type, its own frame and then a foreign frame are fed to a fresh driver.
// host.refused must end up holding just the foreign block's size.
TEST(RefusedBlocks, EveryDriverCountsAnotherTestersFrameAndNoneOfItsOwn)
{
    namespace F = TesterFrames;
    using T = TDriverType;
    const QDateTime when(QDate(2012, 3, 4), QTime(5, 6));
    const QByteArray pr202 = F::pr202Reply({F::pr202Record(when, {{1, 200, 100, 1, 2}, {0, 250, 50, 0, 0}})});
    const QVector<uint16_t> raw(24, 7);
    const QByteArray outer = QByteArray("RD\x18", 3) + QByteArray(5, '\0') + QByteArray(20, '\x01');  // NumPerGet 10
    const QByteArray finished = F::fourChannelsFinished(500, 2026, 2, 3);
    QByteArray rcl200(18, '\0');
    rcl200[0] = 'A';

    // The feed picks the entry point: serial blocks by default, HID reports for one KRVZ517H case,
    // and a datagram with sender address and port for ANC.
    enum Feed { Serial, Hid, Datagram };
    const struct {
        T type;
        QByteArray own;
        QByteArray foreign;
        Feed feed = Serial;
    } cases[] = {
        {T::Outer, outer, finished},
        {T::FourChannels, finished, F::yxxpr8tValues({1, 2, 3, 4, 5, 6, 7, 8})},
        {T::EightChannels, finished, F::xmla(QVector<float>(8, 1))},
        {T::FourChannelsSeries, finished, F::qeldCount(0x12, 3)},  // outside a numbering
        {T::RCL200C2, rcl200, F::gdynReading(T::GDYN106SD, {{1, 1}})},
        {T::RuiXin2, "*L[1]12.34", F::safeDa({"1", "2"})},
        {T::RuiXin8, "*L[8]12.34", F::safeDa({"1", "2"})},
        {T::YXXPR8T, F::yxxpr8tValues({1, 2, 3, 4, 5, 6, 7, 8}), F::xmla(QVector<float>(8, 1))},
        {T::YXXPR8T, hexBytes("520d"), F::yxxpr8tRecord(when, 5)},  // a record while no read runs
        {T::XMLA, F::xmla(QVector<float>(16, 1)), F::yxxpr8tValues({1, 2, 3, 4, 5, 6, 7, 8})},
        {T::GDYN308S, F::gdynReading(T::GDYN308S, {{1, 1}, {2, 2}}), F::gdynReading(T::GDYN106SD, {{1, 1}})},
        {T::GDYNJN08, F::gdynLinkReply(), F::gdynReading(T::GDYN106SD, {{1, 1}})},
        {T::GDYN106SD, F::gdynReading(T::GDYN106SD, {{1, 1}}), F::gdynReading(T::GDYN308S, {{1, 1}})},
        {T::KRVZ517H, F::krvz517hGroup(5, 1), F::norvexPsValue(0, 1, 1)},
        {T::KRVZ517H, F::krvz517hRecord("12%", when), F::qeldCount(0xA2, 3)},
        {T::KRVZ517H, F::krvz517hHidReport(5, "0.50"), F::krvz517hHidReport(33, "1"), Hid},
        {T::SAFTDAXT16KJ2, F::safeDa({"1", "2"}), F::qeldLive(T::QELDSJ, raw)},
        {T::NORVEXPS, F::norvexPsGroup(0, QVector<float>(8, 1)), F::krvz517hGroup(1, 1)},
        {T::QELDSJ, F::qeldLive(T::QELDSJ, raw), F::qeldLive(T::QELD24C, raw)},
        {T::QELD24C, F::qeldLive(T::QELD24C, raw), F::qeldLive(T::QELDSJ, raw)},
        {T::QELDTEN, F::qeldCount(0x12, 0), F::qeldCount(0xA2, 3)},
        {T::LiquidCrystal, F::liquidCrystal(12, 2012, 3, 4), F::rp410({1, 2, 3, 4})},
        {T::RP410, F::rp410({1, 2, 3, 4}), F::liquidCrystal(12, 2012, 3, 4)},
        {T::PR202, pr202, F::pr202C10StartReply()},
        {T::PR202C10, F::pr202C10StartReply(), pr202},  // during the read it starts
        {T::DY1000, F::dy1000Announcement(0, 0), F::pr202C10Record(when, 200, {{1, 100}})},
        {T::Optizen2120, "SLX", "<OK>"},
        {T::Optizen2120A, "<OK>", "SLX"},
        {T::SPR88, "TRANSFER FINISH", "R00000000"},  // an SPR-88C's acknowledgement
        {T::ANC, "FF\x01S001&12.5&2011-05-06 10:00:00&p&", "<OK>", Datagram},
    };
    for (const auto &c : cases) {
        // Driver types such as YXXPR8T and KRVZ517H appear more than once. The trace adds the
        // foreign bytes in hex so that a failing case can be told apart.
        SCOPED_TRACE(driverTypeName(c.type).toStdString() + " " + c.foreign.toHex().toStdString());
        FakeHost host(c.type);
        // A HID report length of 9 is set only for the HID feed. The other feeds run with 0.
        host.hidLength = c.feed == Hid ? 9 : 0;
        // All channels 1 to 32 are opened, so channel state is the same for every driver.
        for (int channel = 1; channel <= 32; ++channel)
            host.setChannelOpen(channel, true);
        const auto driver = makeDriver(c.type);
        ASSERT_TRUE(driver);
        // The own frame goes first, because some drivers judge the foreign one by the state it
        // leaves, such as the PR202C10 read that its start reply begins.
        for (const QByteArray &block : {c.own, c.foreign}) {
            if (c.feed == Hid)
                driver->receiveHidReport(host, bytesOf(block));
            else if (c.feed == Datagram)
                driver->receiveDatagram(host, bytesOf(block), QHostAddress::LocalHost, 5000);
            else
                driver->receiveBlock(host, bytesOf(block));
        }
        // Work a driver put off to a later turn also runs before the count is checked.
        host.runDeferred();
        // A list of exactly one size means the own frame was not refused and the foreign block was
        // refused once.
        EXPECT_EQ(host.refused, QList<int>{int(c.foreign.size())});
    }
}
