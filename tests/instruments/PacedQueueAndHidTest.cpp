// The pieces the other testers need of the component: the paced send queue and the HID transport's report
// lengths and report form.
#include "foundation/settings/Clock.h"
#include "instruments/PacedSendQueue.h"
#include "instruments/links/HidLink.h"
#include "tests/support/PtyPeer.h"
#include "tests/support/testers/TesterSims.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
class PacedQueueTest : public ::testing::Test
{
protected:
    void TearDown() override { Clock::reset(); }

    QStringList log;
    PacedSendQueue queue{[this](const PacedStep &step) { log << QString::fromLatin1(step.bytes); },
                         [this](const std::function<void()> &work) {
                             try {
                                 work();
                             } catch (const std::exception &e) {
                                 log << QStringLiteral("error ") + QString::fromUtf8(e.what());
                             }
                         }};
};
}  // namespace

TEST_F(PacedQueueTest, TrainsGoOutInOrderWithTheirPausesOnAFrozenClock)
{
    Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    const qint64 start = Clock::monotonicMs();
    queue.enqueue({PacedStep::send("a"), PacedStep::pause(100), PacedStep::send("b")}, [&] { log << "done 1"; });
    queue.enqueue({PacedStep::pause(100), PacedStep::send("c"), PacedStep::pause(100)}, [&] { log << "done 2"; });
    // Up to the first pause at once; the rest on the event loop, the clock moved by each pause.
    EXPECT_EQ(log, QStringList{"a"});
    EXPECT_TRUE(queue.busy());
    ASSERT_TRUE(spinUntil([&] { return !queue.busy(); }));
    EXPECT_EQ(log, (QStringList{"a", "b", "done 1", "c", "done 2"}));
    EXPECT_EQ(Clock::monotonicMs() - start, 300);

    // A step that throws is reported and the train goes on; a step may queue a further train.
    log.clear();
    queue.enqueue({PacedStep::send("x")}, [&] {
        log << "first";
        queue.enqueue({PacedStep::send("y")});
    });
    queue.enqueue({PacedStep::send("z")}, [] { throw std::runtime_error("boom"); });
    EXPECT_EQ(log, (QStringList{"x", "first", "y", "z", "error boom"}));
    EXPECT_FALSE(queue.busy());

    queue.enqueue({PacedStep::send("p"), PacedStep::pause(100), PacedStep::send("q")}, [&] { log << "never"; });
    queue.clear();
    spinFor(50);
    EXPECT_EQ(log.last(), "p");
    EXPECT_FALSE(queue.busy());
}

TEST_F(PacedQueueTest, PausesWaitOnTheEventLoopOnTheRealClock)
{
    // On the real clock a pause is a timer of the event loop: the next step waits for it, while events go on being
    // handled (how long each pause moves the clock is checked on the frozen clock above).
    queue.enqueue({PacedStep::send("a"), PacedStep::pause(600000), PacedStep::send("b")});
    QCoreApplication::processEvents();
    EXPECT_EQ(log, QStringList{"a"});
    EXPECT_TRUE(queue.busy());
    queue.clear();
    queue.enqueue({PacedStep::send("c"), PacedStep::pause(60), PacedStep::send("d")});
    EXPECT_EQ(log, (QStringList{"a", "c"}));
    ASSERT_TRUE(spinUntil([&] { return log.size() == 3; }));
    EXPECT_EQ(log.last(), "d");
}

TEST(HidReportDescriptor, OutputLengthsAndReportIds)
{
    struct Case {
        const char *name;
        QByteArray descriptor;
        int length;
        bool ids;
    };
    const QList<Case> cases = {
        // Vendor page, 32-byte input and 32-byte output report, no report ids.
        {"plain", hexBytes("0600ff0901a1010901150026ff007508952081020902950 9 9100c0"), 10, false},
        {"no ids", hexBytes("0600ff0901a10175089520 0901 8102 0902 9120 c0"), 33, false},
        // Report 1: 8 input bytes; report 2: 63 output bytes; report 3: 2 output bytes.
        {"ids", hexBytes("a101 8501 7508 9508 8102 8502 953f 9102 8503 9502 9102 c0"), 64, true},
        // Push and pop keep the size; a long item is stepped over.
        {"push", hexBytes("7508 9504 a4 7510 9501 b4 fe0100aa 9102"), 5, false},
        {"cut", hexBytes("7508 9504 9102 9510 91"), 5, false},
        {"none", QByteArray(), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HidReportLayout layout = ParseReportDescriptor(
            std::span(reinterpret_cast<const uint8_t *>(c.descriptor.constData()), size_t(c.descriptor.size())));
        EXPECT_EQ(layout.outputReportLength, c.length);
        EXPECT_EQ(layout.numbersReports, c.ids);
    }
}

TEST(HidLinkReports, ReportsComeWithTheReportIdByteAndTheDeviceMayGo)
{
    auto device = std::make_shared<FakeHidTester>(17);
    device->setText(4, "1.25");
    HidLink link;
    link.setBackend(std::make_unique<FakeHidBackend>(device, 0x04B4, 0x0000));
    EXPECT_FALSE(link.write(hexBytes("00")));
    QSignalSpy reports(&link, &HidLink::reportReceived);
    QSignalSpy lost(&link, &HidLink::lostDevice);
    ASSERT_TRUE(link.want(0x04B4, 0x0000));
    EXPECT_EQ(link.outputReportLength(), 17);
    ASSERT_TRUE(link.write(hexBytes("00060002123303")));
    ASSERT_TRUE(spinUntil([&] { return reports.size() == 1; }, 10000));
    const QByteArray report = reports[0][0].toByteArray();
    EXPECT_EQ(report.left(7), QByteArray("\x00\x00\x33", 3) + "1.25");
    device->unplug();
    ASSERT_TRUE(spinUntil([&] { return lost.size() == 1; }, 10000));
    EXPECT_FALSE(link.isClaimed());
    EXPECT_EQ(link.outputReportLength(), 0);
    link.release();
}
