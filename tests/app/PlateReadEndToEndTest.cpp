// The main window with the program's own instrument component on a pseudo-terminal: a DNM-9602 plate read, started
// as the enzyme-immunoassay window starts it, polls the simulated reader until the plate reaches that window (the
// program's own, recording the plate it is handed); a plate the simulated MK-3 reader sends unasked while the
// enzyme-immunoassay window shows a stored test; and an MK-3 reader whose port is replaced while the program runs,
// reached again by 连接仪器 and by the 96-well window opened anew.
#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/WindowRegistry.h"
#include "microplate/MBYModel.h"
#include "microplate/forms/MBYCheck.h"
#include "microplate/forms/MBYCheckQuery.h"
#include "microplate/forms/MK3Check.h"
#include "microplate/forms/RegisterMicroplateWindows.h"
#include "tests/app/RecordedWindows.h"
#include "tests/support/PlateReaderSim.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/Tasks.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

class MainWindowPlateRead : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        db();
    }
    void TearDown() override
    {
        window.reset();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }

    PtyPeer peer;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindowPlateRead, DNM9602PollUntilThePlateReachesTheEnzymeWindow)
{
    MyReg::WriteSystemInteger("DeviceIndicator", 17);
    MyReg::WriteSystemString("Comport", peer.portName());
    PlateReaderSim sim(peer, PlateReaderSim::Reader::DNM9602);
    sim.setIgnoredReads(2);  // the first two reads go unanswered
    window = std::make_unique<TfrmMain>(std::make_unique<CheckerComponent>());
    ASSERT_TRUE(window->component().Active());
    QStringList received;
    RecordedMBYWindow enzymeWindow(&received);

    MainInstrument::attached()->StartInstrumentRead();
    EXPECT_TRUE(window->timer(4)->isActive());
    ASSERT_TRUE(spinUntil([&] { return !enzymeWindow.plates.isEmpty(); }, 30000));
    EXPECT_FALSE(window->timer(4)->isActive());  // the plate ends the poll
    EXPECT_GE(sim.commands().size(), 3);
    EXPECT_EQ(sim.commands().value(0), "zhuoi");
    EXPECT_TRUE(received.value(0).endsWith(" 96")) << received.value(0).toStdString();  // the count
    // In the reader's order, unchanged.
    const QVector<double> &values = enzymeWindow.plates.value(0);
    ASSERT_EQ(values.size(), 96);
    for (int i = 0; i < 96; ++i)
        EXPECT_NEAR(values[i], sim.plate()[i], 1e-12) << i;
    EXPECT_FALSE(presenter.texts().contains("仪器通讯失败！请检查仪器连接是否正常"));

    MainInstrument::attached()->DisconnectInstrument();
    ASSERT_TRUE(spinUntil([&] { return sim.commands().contains("zhu9i"); }));
    ASSERT_TRUE(spinUntil([&] { return presenter.texts().contains("已和普朗DNM-9602断开连接！"); }));
}


TEST_F(MainWindowPlateRead, AnMK3PlateSentUnaskedDuringAViewIsNoTestToSave)
{
    const auto model = qScopeGuard([] { MBYMod::Instance() = MBYMod(); });
    MyReg::WriteSystemInteger("DeviceIndicator", 13);
    MyReg::WriteSystemString("Comport", peer.portName());
    PlateReaderSim sim(peer, PlateReaderSim::Reader::MK3);
    sim.setPlate(PlateReaderSim::samplePlate());
    RegisterMicroplateWindows();
    stSysSolution scheme;
    scheme.ABSList = QStringLiteral("A1");
    scheme.NCExpression = QStringLiteral(" S < 5");
    ASSERT_TRUE(MBYMod::SaveMBYSolution(scheme, QStringLiteral("r")));
    ASSERT_TRUE(MBYMod::Instance().LoadSolution(QStringLiteral("r")));
    window = std::make_unique<TfrmMain>(std::make_unique<CheckerComponent>());
    ASSERT_TRUE(window->component().Active());
    window->show();
    window->action(QStringLiteral("actMBYCheck"))->trigger();
    TfrmMBYCheck *w = TfrmMBYCheck::Instance();
    ASSERT_TRUE(w);
    ASSERT_TRUE(spinUntil([&] { return w->PanelText(0) == QStringLiteral("仪器正常联机"); }, 15000));

    // A test of one sample is read and saved, and shown again from its record.
    sample entry;
    entry.SampleNo = QStringLiteral("S1");
    w->session().AssignSample({1, 0}, entry);
    w->ToolButton2->click();
    ASSERT_TRUE(spinUntil([&] { return w->ToolButton3->isEnabled(); }, 15000));
    w->ToolButton3->click();
    ASSERT_EQ(presenter.lastText(), QStringLiteral("试验保存成功"));
    w->RecordsClick();
    ASSERT_TRUE(TFrmMBYCheckQuery::Instance());
    ASSERT_TRUE(Tasks::WaitAll());  // its list
    TFrmMBYCheckQuery::Instance()->tbAdd->click();
    ASSERT_TRUE(w->session().ViewingStoredTest());

    // The reader sends a plate unasked; the operator lets it start a new test of the scheme, with no samples.
    presenter.clear();
    presenter.answer(true);
    peer.write(PlateReaderSim::mk3PlateText(sim.plate()));
    ASSERT_TRUE(spinUntil([&] { return !presenter.texts().isEmpty(); }, 15000));
    EXPECT_EQ(presenter.texts().value(0),
              QStringLiteral("当前显示的是已保存的试验，不能在其上指定样品或读取数据，要按方案开始新试验吗"));
    ASSERT_EQ(w->session().Cells().well({0, 0})->Lines.size(), 1);  // the plate was taken: the blank's OD
    EXPECT_FALSE(w->ToolButton3->isEnabled());
    w->ToolButton3Click();  // reached all the same
    EXPECT_EQ(presenter.lastText(), QStringLiteral("试验没有指定样品，不能保存"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_CheckRecord")), QStringLiteral("1"));

    // Nothing to lose: the program closes without a question.
    presenter.clear();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.texts().join(',').toStdString();
}

TEST_F(MainWindowPlateRead, TheReaderIsReachedOnThePortTheSettingsNameNow)
{
    RegisterMicroplateWindows();
    MBYMod::Instance() = MBYMod();
    MyReg::WriteSystemInteger("DeviceIndicator", 13);  // MK-3
    MyReg::WriteSystemString("Comport", peer.portName());
    PlateReaderSim started(peer, PlateReaderSim::Reader::MK3);
    window = std::make_unique<TfrmMain>(std::make_unique<CheckerComponent>());
    window->show();
    const QByteArray link("R");  // the link command, without its ending 00 0A

    // The 96-well window links at once, on the port opened at the start.
    window->action(QStringLiteral("actMK3Check"))->trigger();
    ASSERT_TRUE(TfrmMK3Check::Instance());
    ASSERT_TRUE(spinUntil([&] { return started.commands().contains(link); }));

    // The adapter is replaced: the old line is gone, the reader answers on another port, which the settings name now.
    peer.vanish();
    PtyPeer replaced;
    PlateReaderSim again(replaced, PlateReaderSim::Reader::MK3);
    MyReg::WriteSystemString("Comport", replaced.portName());
    TfrmMK3Check::Instance()->actLink->trigger();  // 连接仪器
    ASSERT_TRUE(spinUntil([&] { return again.commands().contains(link); }));
    EXPECT_EQ(window->component().Commport(), replaced.portName());

    // Once more, and the window closed and opened again links on the port named by then.
    PtyPeer third;
    PlateReaderSim reopened(third, PlateReaderSim::Reader::MK3);
    MyReg::WriteSystemString("Comport", third.portName());
    auto *sub = qobject_cast<QMdiSubWindow *>(TfrmMK3Check::Instance()->parentWidget());
    ASSERT_TRUE(sub && sub->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->action(QStringLiteral("actMK3Check"))->trigger();
    ASSERT_TRUE(spinUntil([&] { return reopened.commands().contains(link); }));
    for (const QString &text : presenter.texts())
        EXPECT_FALSE(text.startsWith(QStringLiteral("串口打开失败"))) << text.toStdString();
    window.reset();
    MBYMod::Instance() = MBYMod();
}
