// Every microplate reader end to end: the component, its serial link and the reader's driver against the
// simulated reader on a pseudo-terminal. The tests wait for events, never for a time.
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/drivers/DNM9602.h"
#include "instruments/drivers/HZTM96H.h"
#include "instruments/drivers/SF510.h"
#include "instruments/forms/KHBSTSet.h"
#include "instruments/forms/RegisterInstrumentWindows.h"
#include "tests/instruments/ComponentFixture.h"
#include "tests/support/PlateReaderSim.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using Reader = PlateReaderSim::Reader;

// Fixture that turns every plate and event the component raises into the entries of two lists, so
// each test waits on how many have arrived rather than on a time.
class PlateReadersEndToEnd : public ComponentTest
{
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        // Builds one data handler per reader that appends (name, values, count) to plates, so all
        // six readers share one list and the name tag shows which callback fired.
        const auto plate = [this](const QString &name) {
            return [this, name](const QVector<double> &values, int count) {
                plates << std::tuple(name, values, count);
            };
        };
        checker.OnReceiveMK3Data = plate("MK3");
        checker.OnReceiveDNM9602Data = plate("DNM9602");
        checker.OnReceiveKHBST360Data = plate("KHBST360");
        checker.OnReceiveHZTM96HData = plate("HZTM96H");
        checker.OnReceiveSF510CheckData = plate("SF510");
        checker.OnReceiveNORVEXM96DataEvent = plate("NORVEXM96");
        checker.OnMK3CommandSuccess = [this] { notices << "MK3CommandSuccess"; };
        checker.OnDNM9602Disconnect = [this] { notices << "DNM9602Disconnect"; };
        checker.OnDNM9602CommandInvalid = [this] { notices << "DNM9602CommandInvalid"; };
        // HZTM96H errors are logged by their own text, so the refusal notices can be compared with
        // the exact message.
        checker.OnHZTM96HCommandError = [this](const QString &text) { notices << text; };
        checker.OnStartNORVEXM96Event = [this] { notices << "StartNORVEXM96"; };
        // The watchdog's double and bool& arguments are ignored; only the firing is logged, so the
        // SF510 test can count firings.
        checker.onReceiveNoneIn5Second = [this](double, bool &) { notices << "NoneIn5Second"; };
        // Only the name, number and value fields are kept, joined by spaces, e.g. "SF510 白菜 0007
        // 0.3".
        checker.OnReceiveSF510Data = [this](const QString &name, const QString &, const QString &no, const QString &,
                                            const QString &value, const QString &, const QString &, const QString &) {
            notices << "SF510 " + name + " " + no + " " + value;
        };
        // Logged as number, project, unit, which is not the order of the parameters.
        checker.OnTReceiveNORVEXM96ResultEvent = [this](const QString &project, const QString &, const QString &no,
                                                        const QString &, const QString &unit, const QString &,
                                                        const QString &) {
            notices << "NORVEXM96 " + no + " " + project + " " + unit;
        };
    }
    void TearDown() override
    {
        // Cleared first because a show handler registered in a test captures that test's locals by
        // reference and must not outlive them.
        WindowRegistry::instance().clear();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        ComponentTest::TearDown();
    }
    // Uses >= so a wait ends once enough have come even if more follow; callers assert the result.
    bool waitForPlates(qsizetype count) { return spinUntil([&] { return plates.size() >= count; }); }
    bool waitForNotices(qsizetype count) { return spinUntil([&] { return notices.size() >= count; }); }

    // Each entry is (reader name, values, value count).
    QList<std::tuple<QString, QVector<double>, int>> plates;
    QStringList notices;
};

TEST_F(PlateReadersEndToEnd, MK3LinkAcknowledgementReadAndPlate)
{
    PlateReaderSim sim(peer, Reader::MK3);
    // Before activate the component refuses to send and throws.
    EXPECT_THROW(checker.SendMK3Link(), ECheckdateError);  // not active: nothing can go out
    activate(TDriverType::MK3);
    checker.SendMK3Link();
    ASSERT_TRUE(waitForNotices(1));
    checker.SetMK3ShakeSpeed(2);
    ASSERT_TRUE(waitForNotices(2));
    // No acknowledgement comes for speed 7, so the next wait for three notices counts the shake's
    // acknowledgement.
    checker.SetMK3ShakeSpeed(7);  // sends nothing
    checker.SendMK3Shake("10");
    ASSERT_TRUE(waitForNotices(3));
    checker.SendMK3Read();
    ASSERT_TRUE(waitForPlates(1));
    checker.SendMK3Stop();
    ASSERT_TRUE(waitForNotices(4));

    // Four acknowledgements for five commands: the read answers with a plate, not a success
    // notice.
    EXPECT_EQ(notices, QStringList(4, "MK3CommandSuccess"));
    // Speed 2 goes out as "X3" and shake "10" as "Z10"; nothing appears between them for speed 7.
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"R", "X3", "Z10", "P", "Q"}));
    // Row by row, as the reader sends them.
    EXPECT_EQ(plates[0], std::tuple(QString("MK3"), sim.plate(), 96));
}

TEST_F(PlateReadersEndToEnd, DNM9602ReadUntilAnsweredThenRelease)
{
    // Both protocol variants run the same steps; plates and notices are cleared each pass because
    // the waits count totals.
    for (const auto &[type, reader] : {std::pair(TDriverType::DNM9602, Reader::DNM9602),
                                       std::pair(TDriverType::DNM9602OLD, Reader::DNM9602OLD)}) {
        SCOPED_TRACE(driverTypeName(type).toStdString());
        plates.clear();
        notices.clear();
        PlateReaderSim sim(peer, reader);
        sim.setPlate(PlateReaderSim::samplePlate(0.047));
        // The simulator drops the first read, so only the second link gets a plate.
        sim.setIgnoredReads(1);
        activate(type);
        checker.SendDNM9602Link();
        // Waiting for the first command to reach the simulator keeps the second read from arriving
        // before the first is counted as ignored.
        ASSERT_TRUE(spinUntil([&] { return sim.commands().size() == 1; }));
        checker.SendDNM9602Link();  // the poll's next read
        ASSERT_TRUE(waitForPlates(1));
        const auto &[name, values, count] = plates[0];
        EXPECT_EQ(name, "DNM9602");
        EXPECT_EQ(count, 96);
        for (int i = 0; i < 96; ++i)
            EXPECT_NEAR(values[i], sim.plate()[i], 1e-12) << i;
        checker.SendDNM9602Release();
        ASSERT_TRUE(waitForNotices(1));
        EXPECT_EQ(notices, QStringList{"DNM9602Disconnect"});
        const QByteArray link = DNM9602::linkCommand(type);
        // Both reads send the same link bytes, then the release command follows.
        EXPECT_EQ(sim.commands(), (QList<QByteArray>{link, link, DNM9602::releaseCommand(type)}));
        // Deactivated before the next pass activates the other variant.
        checker.setActive(false);
    }
}

TEST_F(PlateReadersEndToEnd, HZTM96HMeasurePlateRowByRowAndAPlateCutInTwo)
{
    PlateReaderSim sim(peer, Reader::HZTM96H);
    activate(TDriverType::HZTM96H);
    checker.SendHZTM96HLink();
    // The same arguments go to measureCommand below, so the expected bytes come from the driver's
    // own builder.
    checker.SendHZTM96HMeasure(1, 0, 2, 6, 6);
    ASSERT_TRUE(waitForPlates(1));
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{HZTM96H::linkCommand(), HZTM96H::measureCommand(1, 0, 2, 6, 6)}));
    EXPECT_EQ(plates[0], std::tuple(QString("HZTM96H"), sim.plate(), 96));
    EXPECT_TRUE(notices.isEmpty());

    // A plate cut in two by a pause is two blocks, each refused; the next whole plate parses.
    const QByteArray frame = PlateReaderSim::hztm96hPlateFrame(PlateReaderSim::samplePlate(0.007));
    // The frame is split at byte 200; each part alone raises one refusal notice.
    peer.write(frame.left(200));
    ASSERT_TRUE(waitForNotices(1));
    peer.write(frame.mid(200));
    ASSERT_TRUE(waitForNotices(2));
    EXPECT_EQ(notices, QStringList(2, "无效的命令！"));
    peer.write(frame);
    ASSERT_TRUE(waitForPlates(2));
    // The whole frame written afterwards still parses, giving the second plate.
    EXPECT_EQ(std::get<1>(plates[1]), PlateReaderSim::samplePlate(0.007));
}

TEST_F(PlateReadersEndToEnd, SF510ReadWithItsTwoRequestsAndASilentReadEndedByTheWatchdog)
{
    PlateReaderSim sim(peer, Reader::SF510);
    activate(TDriverType::SF510);
    auto &driver = *static_cast<SF510Driver *>(checker.driver());
    checker.SendSF510Read(1);
    ASSERT_TRUE(waitForPlates(1));
    // One read command, then the driver's replies to the reader's two requests: status and mode 1.
    EXPECT_EQ(sim.commands(),
              (QList<QByteArray>{SF510::readCommand(), SF510::statusAnswer(), SF510::modeAnswer(1)}));
    EXPECT_EQ(sim.sf510Mode(), 1);
    EXPECT_EQ(plates[0], std::tuple(QString("SF510"), sim.plate(), 96));
    EXPECT_FALSE(driver.reading());
    checker.SendSF510Shake(2, 1);
    checker.SendSF510Stop();
    // Shake and stop make the fourth and fifth commands; the shake is at index 3.
    ASSERT_TRUE(spinUntil([&] { return sim.commands().size() == 5; }));
    EXPECT_EQ(sim.commands()[3], *SF510::shakeCommand(2, 1));
    EXPECT_FALSE(driver.commandMode());

    // The finished results arrive as text records.
    peer.write(PlateReaderSim::sf510Records({{"白菜", "", "", "2026-12-14", "0007", "甲醛", "", "", "mg/kg", "阴性",
                                              "0.3", "1", "2"}}));
    ASSERT_TRUE(waitForNotices(1));
    EXPECT_EQ(notices, QStringList{"SF510 白菜 0007 0.3"});

    // A read the reader never answers: the watchdog ends it once and clears the flag.
    peer.setResponder([](const QByteArray &pending) { return pending.size(); });
    notices.clear();
    // From here the peer's responder returns the size of whatever is pending and sends no reply.
    silenceFor(3000);
    checker.SendSF510Read(0);  // a fresh sign of life
    silenceFor(1000);
    // No notice 1000 ms after the fresh read, but one after 1 ms more, which pins the watchdog's
    // firing to that point.
    EXPECT_TRUE(notices.isEmpty());
    silenceFor(1);
    EXPECT_EQ(notices, QStringList{"NoneIn5Second"});
    EXPECT_FALSE(driver.reading());
    silenceFor(5000);
    // A further 5000 ms of silence adds nothing: the watchdog ends the silent read only once.
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(PlateReadersEndToEnd, KHBMeasurementAfterItsDialog)
{
    PlateReaderSim sim(peer, Reader::KHBSt360);
    activate(TDriverType::KHBSt360);
    // With these options the command becomes "P(4,3,0010,0005,0060)": measurement 3 goes out as 4,
    // filter 3 as 3, and 00:00:10, 00:00:05 and 00:01:00 as seconds 0010, 0005 and 0060.
    MyReg::WriteString("KHBSTOption", "Measurement", false, "3");
    MyReg::WriteString("KHBSTOption", "Filter1", false, "3");
    MyReg::WriteString("KHBSTOption", "Interval", false, "00:00:10");
    MyReg::WriteString("KHBSTOption", "Delay", false, "00:00:05");
    MyReg::WriteString("KHBSTOption", "Whole", false, "00:01:00");

    // Until the dialog is part of the program the measurement acts as cancelled, with a log record.
    checker.SendKHBST360Measure();
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, "SendKHBST360Measure");
    bool confirm = false;
    QObject *owner = nullptr;
    // The handler records the owner it is given and answers with confirm, so the test decides
    // whether the dialog is accepted.
    WindowRegistry::instance().registerShow(WindowKind::KHBST360, [&](QObject *o, const QVariantList &) {
        owner = o;
        return QVariant(confirm);
    });
    checker.SendKHBST360Measure();  // cancelled
    // The component passes itself as the dialog's owner.
    EXPECT_EQ(owner, &checker);
    confirm = true;
    checker.SendKHBST360Measure();
    ASSERT_TRUE(waitForPlates(1));
    EXPECT_EQ(sim.commands(), QList<QByteArray>{"P(4,3,0010,0005,0060)"});
    // This reader's values arrive in the other order, so the expected plate is the simulator's
    // plate in column-major order.
    EXPECT_EQ(plates[0], std::tuple(QString("KHBST360"), PlateReaderSim::columnMajor(sim.plate()), 96));

    // The program's own dialog: a single-wavelength measurement with the filter 492.
    WindowRegistry::instance().clear();
    RegisterInstrumentWindows(WindowRegistry::instance());
    // Fires once the modal dialog's event loop runs inside SendKHBST360Measure. Index 0 and filter
    // 492 make the command "P(1,4)".
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfrmKHBST360 *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->cbMeasurement->setCurrentIndex(0);
        dialog->cbFilter1->setCurrentText("492");
        dialog->btnOK->click();
    });
    checker.SendKHBST360Measure();
    ASSERT_TRUE(waitForPlates(2));
    // value(1) is the second command this simulator received.
    EXPECT_EQ(sim.commands().value(1), "P(1,4)");
}

TEST_F(PlateReadersEndToEnd, NORVEXM96StartPlateAndRecords)
{
    PlateReaderSim sim(peer, Reader::NORVEXM96);
    activate(TDriverType::NORVEXM96);
    // The reader starts on its own; nothing is sent to it first.
    peer.write("start");
    ASSERT_TRUE(waitForNotices(1));
    peer.write(PlateReaderSim::norvexPlateFrame(sim.plate()));
    ASSERT_TRUE(waitForPlates(1));
    // Two records in one write still raise two notices, in order.
    peer.write(PlateReaderSim::norvexRecord({"0012", "甲醛", "mg/kg", "-", "0.8", "8:05", "鱿鱼"})
               + PlateReaderSim::norvexRecord({"0013", "二氧化硫", "g/kg", "+", "0.2", "8:06", "银耳"}));
    ASSERT_TRUE(waitForNotices(3));
    EXPECT_EQ(notices, (QStringList{"StartNORVEXM96", "NORVEXM96 0012 甲醛 mg/kg", "NORVEXM96 0013 二氧化硫 g/kg"}));
    const auto &[name, values, count] = plates[0];
    EXPECT_EQ(name, "NORVEXM96");
    for (int i = 0; i < 96; ++i)
        EXPECT_NEAR(values[i], sim.plate()[i], 1e-12) << i;
    EXPECT_TRUE(sim.commands().isEmpty());
    // Neither the simulator nor the peer sees any byte from the component.
    EXPECT_TRUE(peer.received().isEmpty());  // the component sends this reader nothing
}
