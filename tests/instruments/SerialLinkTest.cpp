// The serial link over a pseudo-terminal: where blocks are cut, port names, a port that goes away.
#include "instruments/links/LinkError.h"
#include "instruments/links/SerialLink.h"
#include "tests/support/PtyPeer.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

TEST(SerialLinkNames, ComNamesMapToTtyS)
{
    struct Case {
        const char *given, *device;
    } cases[] = {{"COM1", "/dev/ttyS0"},         {"com12", "/dev/ttyS11"},       {" COM3 ", "/dev/ttyS2"},
                 {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"COM0", "COM0"},             {"COMX", "COMX"},
                 {"/dev/pts/4", "/dev/pts/4"}};
    for (const Case &c : cases)
        EXPECT_EQ(SerialLink::systemPortName(c.given), c.device) << c.given;
}

class SerialLinkTest : public ::testing::Test
{
protected:
    static constexpr int BlockMs = 40;

    void SetUp() override
    {
        link.setBlockTime(BlockMs);
        // The line's silence passes only when the test says so, however slowly a loaded machine runs.
        link.setSilenceClock([this] { return now.load(); });
        QObject::connect(&link, &SerialLink::blockReceived, [this](const QByteArray &b) { blocks << b; });
        QObject::connect(&link, &SerialLink::failed, [this](const QString &t) { failures << t; });
        link.open(peer.portName(), SerialSettings{14400});
    }

    // Waits, without running the test's own event loop (as a busy main thread), until the reader holds `bytes`.
    bool gathered(int bytes)
    {
        for (int i = 0; i < 30000 && link.gatheredBytes() != bytes; ++i)
            QThread::msleep(1);
        return link.gatheredBytes() == bytes;
    }

    PtyPeer peer;
    SerialLink link;
    std::atomic<qint64> now{0};
    QList<QByteArray> blocks;
    QStringList failures;
};

TEST_F(SerialLinkTest, SilenceCutsBlocks)
{
    // A frame in two pieces a little apart is one block; a silence of the block time ends it.
    peer.write("[S\x01");
    ASSERT_TRUE(gathered(3));
    now += BlockMs - 1;
    peer.write("D12345");
    ASSERT_TRUE(gathered(9));
    now += BlockMs - 1;
    peer.write("[RS\x01]");
    ASSERT_TRUE(gathered(14));
    now += BlockMs;
    ASSERT_TRUE(gathered(0));
    peer.write("[RS\x01]");
    ASSERT_TRUE(gathered(5));
    now += BlockMs;
    ASSERT_TRUE(spinUntil([&] { return blocks.size() == 2; }));
    EXPECT_EQ(blocks, (QList<QByteArray>{"[S\x01" "D12345" "[RS\x01]", "[RS\x01]"}));

    link.write("[RS]");
    ASSERT_TRUE(peer.waitForReceived(4));
    EXPECT_EQ(peer.received(), QByteArray("[RS]"));
}

TEST_F(SerialLinkTest, BlocksOfAnEarlierOpeningAreDropped)
{
    // One block of the earlier opening is cut and on its way, the next one is still being gathered when it closes.
    peer.write("old frame");
    ASSERT_TRUE(gathered(9));
    now += BlockMs;
    ASSERT_TRUE(gathered(0));
    peer.write("half a fr");
    ASSERT_TRUE(gathered(9));
    link.close();
    link.open(peer.portName(), SerialSettings{9600});
    peer.write("new frame");
    ASSERT_TRUE(gathered(9));
    now += BlockMs;
    // Blocks arrive in the order they were cut, so the old one has had its turn once the new one is there.
    ASSERT_TRUE(spinUntil([&] { return !blocks.isEmpty(); }));
    EXPECT_EQ(blocks, QList<QByteArray>{"new frame"});
}

TEST_F(SerialLinkTest, BusyMainThreadDoesNotMergeFrames)
{
    // The reader thread cuts the blocks while the owner runs no events; they queue up and arrive apart.
    peer.write("first");
    ASSERT_TRUE(gathered(5));
    now += BlockMs;
    ASSERT_TRUE(gathered(0));
    peer.write("second");
    ASSERT_TRUE(gathered(6));
    now += BlockMs;
    ASSERT_TRUE(gathered(0));
    EXPECT_TRUE(blocks.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return blocks.size() == 2; }));
    EXPECT_EQ(blocks, (QList<QByteArray>{"first", "second"}));
}

TEST_F(SerialLinkTest, PortThatVanishesFailsOnce)
{
    peer.write("half a fr");
    peer.vanish();
    ASSERT_TRUE(spinUntil([&] { return !failures.isEmpty(); }));
    EXPECT_FALSE(link.isOpen());
    link.write("nothing happens");
    // Opening again goes through the reader thread: whatever it reported before is delivered by the events below.
    EXPECT_THROW(link.open(peer.portName(), SerialSettings{}), ELinkError);
    QCoreApplication::processEvents();
    EXPECT_EQ(failures.size(), 1);
}
