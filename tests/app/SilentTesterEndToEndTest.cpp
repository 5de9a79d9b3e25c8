// Analyses that end without the operator, told without a box: the main window on the program's own component, which
// talks to a simulated tester over a pseudo-terminal, the program set to the four-channel tester.
// - A tester that falls silent in the middle of two analyses, and a cable pulled during one: after the watchdog's
//   last retry the analysing channel windows stop, each says why in its status line, the main window's status bar
//   names them, and the log keeps one record per stopped channel.
// - An eight-channel tester on the port: it answers every poll, so the line is never silent, but the driver refuses
//   each of its frames. The controls run their whole time without a reading; each channel then says so and names
//   the likely cause, in its status line, the main window's status bar and the log, with the count of refused
//   frames, and no control counts as done.
// - A port that cannot be opened, at the start (a path that does not exist) or when a control starts (the line gone):
//   the box names the port and its cause, and a control run before stays with its curve.
#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/DATAChecker.h"
#include "pesticide/ChannelReadings.h"
#include "pesticide/PesticideSettings.h"
#include "pesticide/forms/CheckPesticideChild.h"
#include "pesticide/forms/RegisterChannelWindows.h"
#include "tests/app/MainWindowOnPty.h"
#include "tests/support/FourChannelTesterSim.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QAction>
#include <QLabel>
#include <QLineSeries>

// The main window and its eight channel windows, with the tester of `testerChannels` channels on the port.
class AnalysesOnPty : public ProgramFolderTest, public MainWindowOnPty
{
protected:
    explicit AnalysesOnPty(int testerChannels)
        : sim(peer, 0x01, testerChannels)
    {
    }
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        db();
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
        for (int channel = 1; channel <= 4; ++channel) {
            MyReg::WriteSystemString(PesticideSettings::AdjustKey(channel, false), QStringLiteral("0"));
            MyReg::WriteSystemString(PesticideSettings::AdjustKey(channel, true), QStringLiteral("40000"));
            sim.setCurve(channel, {95, 94, 93, 92, 91, 90});
        }
        // Three retries of the watchdog, as a new station has them.
        MyReg::WriteString(PesticideSettings::Section(), QStringLiteral("TranNum"), false, QStringLiteral("3"));
        RegisterChannelWindows(WindowRegistry::instance());
        open(2);
        window->show();  // the start screen opens the eight channel windows
    }
    void TearDown() override
    {
        for (int channel = 1; channel <= 8; ++channel)
            if (TFrmCheckPesticideChild *w = channelWindow(channel))
                w->StopAnalysis();
        window.reset();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }

    TFrmCheckPesticideChild *channelWindow(int channel) const
    {
        return qobject_cast<TFrmCheckPesticideChild *>(window->FindChannelWindow(channel));
    }
    TgzDATAChecker &checker() { return static_cast<CheckerComponent &>(window->component()).checker(); }
    // The log's records of a category, in order of their texts.
    static QStringList records(const QString &category)
    {
        QStringList messages;
        for (const LogRecord &r : Mylog::ReadLast(999))
            if (r.category == category)
                messages << r.message;
        messages.sort();
        return messages;
    }
    static QString now() { return Clock::now().toString(QStringLiteral("hh:mm:ss")); }

    FourChannelTesterSim sim;
};

class SilentTesterEndToEnd : public AnalysesOnPty
{
protected:
    SilentTesterEndToEnd()
        : AnalysesOnPty(4)
    {
    }
    // One tick of the watchdog once the line has been silent longer than it waits.
    void silentTick()
    {
        Clock::advance(checker().OverTimeLength() + 1);
        checker().WatchdogTimer();
    }
    // The log's records of stopped analyses, in order of their texts.
    static QStringList stopRecords() { return records(QStringLiteral("AnalysisStopped")); }
};

class ForeignTesterEndToEnd : public AnalysesOnPty
{
protected:
    ForeignTesterEndToEnd()
        : AnalysesOnPty(8)
    {
    }
};

TEST_F(SilentTesterEndToEnd, TheLastRetryStopsTheAnalysesAndTellsWhyWithoutABox)
{
    TFrmCheckPesticideChild *first = channelWindow(1);
    TFrmCheckPesticideChild *second = channelWindow(2);
    ASSERT_TRUE(first && second);
    first->BeginContrast();
    second->BeginContrast();
    ASSERT_TRUE(spinUntil([&] { return first->Series1->count() > 0 && second->Series1->count() > 0; }, Patience));

    // An answer still on its way is not waited for: the first retry opens the port afresh, which drops it.
    sim.setSilent(true);
    for (int retry = 1; retry <= 3; ++retry) {
        silentTick();  // the port is reopened and the tester asked again
        EXPECT_EQ(checker().retryCount(), retry);
        EXPECT_TRUE(first->IsAnalysing() && second->IsAnalysing()) << retry;
        EXPECT_TRUE(first->StopNotice().isEmpty());
    }
    silentTick();
    const QString stopped = now();
    EXPECT_FALSE(first->IsAnalysing());
    EXPECT_FALSE(second->IsAnalysing());
    EXPECT_EQ(checker().OpenChannelCount(), 0);

    EXPECT_EQ(first->StopNotice(), stopped + QStringLiteral(" 第1通道：仪器停止应答，分析已停止"));
    EXPECT_EQ(second->StopNotice(), stopped + QStringLiteral(" 第2通道：仪器停止应答，分析已停止"));
    EXPECT_TRUE(first->StatusNotice->isVisible());
    for (int idle = 3; idle <= 8; ++idle)
        EXPECT_TRUE(channelWindow(idle)->StopNotice().isEmpty()) << idle;  // nothing of theirs was stopped
    EXPECT_EQ(window->StatusText(3), stopped + QStringLiteral(" 仪器停止应答，第1、2通道分析已停止"));
    EXPECT_EQ(stopRecords(), QStringList({QStringLiteral("第1通道：仪器停止应答，分析已停止"),
                                          QStringLiteral("第2通道：仪器停止应答，分析已停止")}));
    EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.texts().join('|').toStdString();

    // The next analysis of the channel starts without the old notice; a later silence adds its own records.
    first->BeginContrast();
    ASSERT_TRUE(first->IsAnalysing());
    EXPECT_TRUE(first->StopNotice().isEmpty());
    EXPECT_FALSE(first->StatusNotice->isVisible());
    EXPECT_EQ(second->StopNotice(), stopped + QStringLiteral(" 第2通道：仪器停止应答，分析已停止"));
    for (int tick = 0; tick < 4; ++tick)
        silentTick();
    EXPECT_FALSE(first->IsAnalysing());
    EXPECT_EQ(window->StatusText(3), now() + QStringLiteral(" 仪器停止应答，第1通道分析已停止"));
    EXPECT_EQ(stopRecords().size(), 3);
}

TEST_F(SilentTesterEndToEnd, APulledCableIsToldAsTheLineThatFailed)
{
    TFrmCheckPesticideChild *third = channelWindow(3);
    ASSERT_TRUE(third);
    third->BeginContrast();
    ASSERT_TRUE(spinUntil([&] { return third->Series1->count() > 0; }, Patience));

    peer.vanish();
    ASSERT_TRUE(spinUntil([&] { return !checker().LinkFault().isEmpty(); }, Patience));
    EXPECT_TRUE(third->IsAnalysing());  // the watchdog decides, as for any silence
    silentTick();  // the port cannot be opened again: no retry is left to wait for
    const QString stopped = now();
    EXPECT_FALSE(third->IsAnalysing());
    EXPECT_EQ(third->StopNotice(), stopped + QStringLiteral(" 第3通道：串口连接中断，分析已停止"));
    EXPECT_EQ(window->StatusText(3), stopped + QStringLiteral(" 串口连接中断，第3通道分析已停止"));
    const QStringList records = stopRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].startsWith(QStringLiteral("第3通道：串口连接中断，分析已停止（"))) << records[0].toStdString();
    EXPECT_TRUE(records[0].contains(peer.portName())) << records[0].toStdString();
    EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.texts().join('|').toStdString();
}

TEST_F(SilentTesterEndToEnd, AStartOnALineGoneNamesThePortAndKeepsTheControl)
{
    MyReg::WriteString(PesticideSettings::Section(), PesticideSettings::AnalysisTimeKey(), false, QStringLiteral("1"));
    TFrmCheckPesticideChild *first = channelWindow(1);
    ASSERT_TRUE(first);
    first->BeginContrast();
    ASSERT_TRUE(spinUntil([&] { return first->Series1->count() >= 3; }, Patience));
    Clock::advance(60000 + 300);
    first->StatusTimerTimer();
    ASSERT_TRUE(first->ControlDone());
    const int points = first->Series1->count();

    peer.vanish();
    ASSERT_TRUE(spinUntil([&] { return !checker().LinkFault().isEmpty(); }, Patience));
    presenter.clear();
    first->BeginContrast();  // F9
    ASSERT_EQ(presenter.texts().size(), 1) << presenter.texts().join('|').toStdString();
    const QString told = presenter.texts().first();
    const QString headline = QStringLiteral("串口打开失败！请检查串口设置或是否已被其它程序占用！\n");
    EXPECT_TRUE(told.startsWith(headline + peer.portName() + QStringLiteral(": "))) << told.toStdString();
    EXPECT_GT(told.size(), (headline + peer.portName() + QStringLiteral(": ")).size());  // the cause
    EXPECT_FALSE(first->IsAnalysing());
    EXPECT_TRUE(first->ControlDone());
    EXPECT_EQ(first->Series1->count(), points);
    EXPECT_TRUE(first->action(QStringLiteral("actBeginSample"))->isEnabled());
}

TEST_F(SilentTesterEndToEnd, APortThatDoesNotExistIsNamedAtTheStartAndOnF9)
{
    window.reset();
    const QString missing = path(QStringLiteral("ttyUSB9"));
    MyReg::WriteSystemString("Comport", missing);
    presenter.clear();
    window = std::make_unique<TfrmMain>(std::make_unique<CheckerComponent>());
    EXPECT_FALSE(window->component().Active());
    ASSERT_EQ(presenter.texts().size(), 1) << presenter.texts().join('|').toStdString();
    const QString cause = checker().LinkFault();
    EXPECT_TRUE(cause.startsWith(missing + QStringLiteral(": ")) && cause.size() > missing.size() + 2)
        << cause.toStdString();
    EXPECT_EQ(presenter.texts().first(),
              QStringLiteral("通讯端口打开失败！请检查设置或是否已被其它程序占用！\n") + cause);

    window->show();
    TFrmCheckPesticideChild *first = channelWindow(1);
    ASSERT_TRUE(first);
    presenter.clear();
    first->BeginContrast();  // F9: the component could not open its port, and the box says which and why
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("串口打开失败！请检查串口设置或是否已被其它程序占用！\n") + cause});
    EXPECT_FALSE(first->IsAnalysing());
}

TEST_F(ForeignTesterEndToEnd, AControlWithoutReadingsIsToldWithItsCauseAndEnablesNoSample)
{
    MyReg::WriteString(PesticideSettings::Section(), PesticideSettings::AnalysisTimeKey(), false, QStringLiteral("1"));
    QList<TFrmCheckPesticideChild *> running;
    for (int channel = 1; channel <= 4; ++channel) {
        TFrmCheckPesticideChild *w = channelWindow(channel);
        ASSERT_NE(w, nullptr) << channel;
        w->BeginContrast();
        ASSERT_TRUE(w->IsAnalysing()) << channel;
        running << w;
    }
    // The tester learns its address and answers the polls; the driver refuses every one of its frames.
    ASSERT_TRUE(spinUntil([&] { return checker().RefusedFrames() >= 3; }, Patience));
    EXPECT_GE(sim.polls(), 3);
    for (TFrmCheckPesticideChild *w : running)
        EXPECT_EQ(w->Series1->count(), 0);

    // The check time passes; each window's timer ends its phase.
    Clock::advance(60000 + 300);
    const QString ended = now();
    for (TFrmCheckPesticideChild *w : running)
        w->StatusTimerTimer();
    const int refused = checker().RefusedFrames();
    EXPECT_EQ(checker().OpenChannelCount(), 0);

    const QString cause = QStringLiteral("串口上的仪器发来的数据不是“设备设置”中所选仪器（四通道检测仪）的格式，"
                                         "请在“设置”菜单的“设备设置”中选择串口上实际连接的仪器");
    QStringList logged;
    for (TFrmCheckPesticideChild *w : running) {
        const int channel = w->ChannelNo();
        EXPECT_FALSE(w->IsAnalysing()) << channel;
        EXPECT_FALSE(w->ControlDone()) << channel;
        for (const char *needsControl : {"actBeginSample", "actBeginMark", "actSaveContrast"})
            EXPECT_FALSE(w->action(QLatin1String(needsControl))->isEnabled()) << channel << needsControl;
        EXPECT_TRUE(w->action(QStringLiteral("actBeginContrast"))->isEnabled()) << channel;
        const QString text =
            QStringLiteral("第%1通道：对照分析在检测时间内没有收到仪器读数，对照无效。").arg(channel) + cause;
        EXPECT_EQ(w->StopNotice(), ended + QLatin1Char(' ') + text) << channel;
        EXPECT_TRUE(w->StatusNotice->isVisible()) << channel;
        logged << text + QStringLiteral("（仪器类型 FourChannels；驱动拒收的数据块 %1 个）").arg(refused);
    }
    EXPECT_EQ(window->StatusText(3), running.last()->StopNotice());
    // The bar cuts a notice longer than the window is wide: its whole text stays under the pointer.
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("StatusBar1Panel3"))->toolTip(), running.last()->StopNotice());
    EXPECT_EQ(records(ChannelReadings::EmptyPhaseCategory()), logged);
    // The component's own record of the frames it refused, with the length of an eight-channel frame.
    EXPECT_EQ(records(TgzDATAChecker::RefusedFramesCategory()),
              QStringList{QStringLiteral("FourChannels: %1 blocks refused as none of the driver's frames since the "
                                         "channels opened, the last of 294 bytes")
                              .arg(refused)});
    // Nothing was stored as a control, and no box waits for an answer.
    EXPECT_EQ(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM T_CONTRASTNOSTD")).toInt(), 0);
    EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.texts().join('|').toStdString();

    // The next control starts without the old notice.
    running.first()->BeginContrast();
    EXPECT_TRUE(running.first()->StopNotice().isEmpty());
}
