// The analysers end to end: the component, its serial link and the Optizen and SPR-88 drivers against a simulated
// instrument on a pseudo-terminal, the commands issued as the main window and the panel issue them (the next
// command from inside the previous reply's event). The tests wait for events, never for a time.
#include "tests/instruments/ComponentFixture.h"
#include "tests/support/OptizenSim.h"

#include "foundation/text/Gbk.h"

#include <gtest/gtest.h>

class AnalysersEndToEnd : public ComponentTest
{
protected:
    // The handlers are set after the base SetUp. Each one records its event, and the link and unit
    // handlers then call the test's hook, so the next command goes out from inside the previous
    // reply's event.
    void SetUp() override
    {
        ComponentTest::SetUp();
        checker.OnOptizen2120State = [this](bool linked) {
            events << QStringLiteral("state %1").arg(linked);
            if (linked && onLinked)
                onLinked();
        };
        checker.OnReceiveOptizen2120Unit = [this](const QString &unit) {
            events << "unit " + unit;
            if (onUnit)
                onUnit();
        };
        checker.OnReceiveOptizen2120Data = [this](const QString &item, const QString &channel, const QString &data,
                                                  const QString &unit) {
            events << QStringList{item, channel, data, unit}.join('|');
        };
        checker.OnReceiveSPR88CControl = [this] { events << "control"; };
        checker.OnReceiveSPR88CData = [this](const QVector<double> &values) {
            // Only the first two values and the count are recorded, which is enough to tell
            // padding from data.
            events << QStringLiteral("values %1 %2 %3").arg(values.value(0)).arg(values.value(1)).arg(values.size());
        };
        checker.OnReceiveSPR88Data = [this](const QStringList &lines, int count) {
            events << QStringLiteral("lines %1 ").arg(count) + lines.join('|');
        };
    }
    // Any error the checker logged fails the test before the base fixture tears down.
    void TearDown() override
    {
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        ComponentTest::TearDown();
    }
    // Waits, through spinUntil, for at least count events; the result is what the tests assert on.
    bool waitForEvents(qsizetype count) { return spinUntil([&] { return events.size() >= count; }); }

    QStringList events;
    std::function<void()> onLinked;
    std::function<void()> onUnit;
};

TEST_F(AnalysersEndToEnd, Optizen2120LinkThenMeasurement)
{
    OptizenSim sim(peer, OptizenSim::Model::Optizen2120);
    activate(TDriverType::Optizen2120);
    // The measurement is issued only once the link is up, so the simulator receives "SLX" and then
    // "S12;5X".
    onLinked = [this] { checker.MeasureOptizen2120("1", "2;5"); };
    checker.LinkOptizen2120();
    EXPECT_TRUE(checker.OptizenPending());
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(events, (QStringList{"state 1", "农药残留|2|" + OptizenSim::valueOf(2) + "|mg/kg",
                                   "农药残留|5|" + OptizenSim::valueOf(5) + "|mg/kg"}));
    EXPECT_EQ(sim.commands(), (QStringList{"SLX", "S12;5X"}));
    EXPECT_FALSE(checker.OptizenPending());

    // A refused link ends the wait as well.
    events.clear();
    // A refused link produces "state 0" and also ends the wait.
    sim.setRefuseLink(true);
    checker.LinkOptizen2120();
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events, QStringList{"state 0"});
    EXPECT_FALSE(checker.OptizenPending());
}

TEST_F(AnalysersEndToEnd, Optizen2120ALinkUnitAndDyeMeasurement)
{
    OptizenSim sim(peer, OptizenSim::Model::Optizen2120A);
    sim.setUnit("<mg/L>");
    activate(TDriverType::Optizen2120A);
    // Link, unit query and measurement are chained through the events, each sent only after the
    // previous reply.
    onLinked = [this] { checker.QueryOptizen2120AUnit("4001"); };
    onUnit = [this] { checker.MeasureOptizen2120A("4001", "13"); };
    checker.LinkOptizen2120A();
    EXPECT_FALSE(checker.OptizenPending());  // the 2120A link sets no wait
    // Channels "13" give readings for channels 1 and 3, each made of four values joined by ';'.
    ASSERT_TRUE(waitForEvents(4));
    const auto dye = [](int channel) {
        QStringList parts;
        for (int k = 0; k < 4; ++k)
            parts << OptizenSim::valueOf(channel, k);
        return parts.join(';');
    };
    EXPECT_EQ(events, (QStringList{"state 1", "unit <mg/L>", "4001|1|" + dye(1) + "|<mg/L>",
                                   "4001|3|" + dye(3) + "|<mg/L>"}));
    EXPECT_EQ(sim.commands(), (QStringList{"<L>", "<U4001>", "<M4001;13>"}));
    EXPECT_FALSE(checker.OptizenPending());
}

TEST_F(AnalysersEndToEnd, OptizenRefusalsAndTheWaitThePanelClears)
{
    OptizenSim sim(peer, OptizenSim::Model::Optizen2120);
    // With no driver active, and then with the other Optizen model active, each link is refused
    // with its own message.
    EXPECT_CHECK_ERROR(checker.LinkOptizen2120(), "The Driver Doesn't active!");
    activate(TDriverType::Optizen2120A);
    EXPECT_CHECK_ERROR(checker.LinkOptizen2120(), "仪器类型设置错误！");
    // The active driver is switched off before another one is activated.
    checker.setActive(false);
    activate(TDriverType::Optizen2120);
    EXPECT_CHECK_ERROR(checker.LinkOptizen2120A(), "仪器类型设置错误！");

    // The simulator stops answering, so the first command's wait never ends by itself.
    sim.setSilent(true);
    checker.MeasureOptizen2120("2", "1;2");
    checker.MeasureOptizen2120("3", "1");  // waits for the first: not sent
    checker.LinkOptizen2120();
    // "S21;2X" is six bytes. After it arrives, spinFor leaves time for any command wrongly sent
    // during the wait to show up.
    ASSERT_TRUE(peer.waitForReceived(6));
    spinFor(100);
    EXPECT_EQ(sim.commands(), QStringList{"S21;2X"});
    EXPECT_TRUE(checker.OptizenPending());
    checker.ClearOptizenPending();  // the panel's time-out
    EXPECT_FALSE(checker.OptizenPending());
    sim.setSilent(false);
    // Once the wait is cleared, a link goes out again and its reply arrives.
    checker.LinkOptizen2120();
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(sim.commands().last(), "SLX");
}

TEST_F(AnalysersEndToEnd, Spr88BlocksAndCommands)
{
    activate(TDriverType::SPR88C);
    checker.SendText("$RD");
    // "$RD" is three bytes, sent as given.
    ASSERT_TRUE(peer.waitForReceived(3));
    EXPECT_EQ(peer.takeReceived(), "$RD");
    peer.write("R12345678");
    ASSERT_TRUE(waitForEvents(1));
    // Three values arrive, and the event reports the first two along with a count of 32 after
    // padding.
    peer.write("0.512 0.498 0.7");
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(events, (QStringList{"control", "values 0.512 0.498 32"}));

    checker.setActive(false);
    activate(TDriverType::SPR88);
    events.clear();
    // The line is followed by 20 NULs and then the end marker; exactly one line is reported,
    // GBK-decoded.
    peer.write("B\x01" + Gbk::encode("3,小白菜,x,35.20,,,,城东站") + "\x05T" + QByteArray(20, '\0') + "TRANSFER FINISH");
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(events, QStringList{"lines 1 3,小白菜,x,35.20,,,,城东站"});
}
