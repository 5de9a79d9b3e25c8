// The serial link over a pseudo-terminal: where blocks are cut, port names, a port that goes away.
#include "instruments/links/LinkError.h"
#include "instruments/links/SerialLink.h"
#include "tests/support/PtyPeer.h"

#include <QThread>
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
    void SetUp() override
    {
        link.setBlockTime(40);
        QObject::connect(&link, &SerialLink::blockReceived, [this](const QByteArray &b) { blocks << b; });
        QObject::connect(&link, &SerialLink::failed, [this](const QString &t) { failures << t; });
        link.open(peer.portName(), SerialSettings{14400});
    }

    PtyPeer peer;
    SerialLink link;
    QList<QByteArray> blocks;
    QStringList failures;
};

TEST_F(SerialLinkTest, SilenceCutsBlocks)
{
    // A frame in two pieces a little apart is one block; a pause longer than the block time starts the next.
    peer.write("[S\x01");
    QThread::msleep(5);
    peer.write("D12345");
    spinFor(120);
    peer.write("[RS\x01]");
    ASSERT_TRUE(spinUntil([&] { return blocks.size() == 2; }));
    EXPECT_EQ(blocks, (QList<QByteArray>{"[S\x01" "D12345", "[RS\x01]"}));

    link.write("[RS]");
    ASSERT_TRUE(peer.waitForReceived(4));
    EXPECT_EQ(peer.received(), QByteArray("[RS]"));
}

TEST_F(SerialLinkTest, BlocksOfAnEarlierOpeningAreDropped)
{
    peer.write("old frame");
    link.close();  // before the silence has cut it
    spinFor(100);
    link.open(peer.portName(), SerialSettings{9600});
    peer.write("new frame");
    ASSERT_TRUE(spinUntil([&] { return !blocks.isEmpty(); }));
    spinFor(60);
    EXPECT_EQ(blocks, QList<QByteArray>{"new frame"});
}

TEST_F(SerialLinkTest, BusyMainThreadDoesNotMergeFrames)
{
    // The reader thread cuts the blocks while the owner is blocked; they queue up and arrive apart.
    peer.write("first");
    QThread::msleep(120);
    peer.write("second");
    QThread::msleep(120);
    ASSERT_TRUE(spinUntil([&] { return blocks.size() == 2; }));
    EXPECT_EQ(blocks, (QList<QByteArray>{"first", "second"}));
}

TEST_F(SerialLinkTest, PortThatVanishesFailsOnce)
{
    peer.write("half a fr");
    peer.vanish();
    ASSERT_TRUE(spinUntil([&] { return !failures.isEmpty(); }));
    spinFor(60);
    EXPECT_EQ(failures.size(), 1);
    EXPECT_FALSE(link.isOpen());
    link.write("nothing happens");
    EXPECT_THROW(link.open(peer.portName(), SerialSettings{}), ELinkError);
}
