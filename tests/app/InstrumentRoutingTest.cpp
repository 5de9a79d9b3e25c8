// The main window with a fake instrument component: its settings, its operations and timers, and where each event
// of the component goes, into the program's own windows as the interfaces of their kinds.
#include "app/mainwindow/CheckerComponent.h"
#include "app/mainwindow/MainForm.h"
#include "foodcheck/forms/QueryCheckOthers.h"
#include "foundation/shell/ChannelWindow.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/PacedSequence.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/MdiHost.h"
#include "foundation/widgets/VerticalGrid.h"
#include "instruments/DATAChecker.h"
#include "microplate/forms/CheckMBYResult.h"
#include "microplate/forms/DNM9602Check.h"
#include "microplate/forms/RegisterMicroplateWindows.h"
#include "tests/app/FakeComponent.h"
#include "tests/app/RecordedWindows.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace {

class LoggedChannel : public QWidget, public ChannelWindow
{
public:
    LoggedChannel(int channel, QStringList *log) : channel_(channel), log_(log) {}
    int ChannelNo() const override { return channel_; }
    bool IsAnalysing() const override { return analysing; }
    void BeginContrast() override {}
    void BeginSample() override {}
    void AdjustQuietly(const QString &) override {}
    void EndAnalysis() override
    {
        *log_ << QStringLiteral("end%1").arg(channel_);
        analysing = false;
    }
    void StopAnalysis() override
    {
        *log_ << QStringLiteral("stop%1").arg(channel_);
        analysing = false;
    }
    void ReceiveCheckdata(double &x, double &y) override
    {
        *log_ << QStringLiteral("reading%1:%2,%3").arg(channel_).arg(x).arg(y);
        x = 1.5;  // the window writes its averaged values back
        y = 2.5;
    }
    void ShowStopNotice(const QString &text) override { *log_ << QStringLiteral("notice%1:%2").arg(channel_).arg(text); }

    bool analysing = false;

private:
    int channel_;
    QStringList *log_;
};

}  // namespace

class InstrumentRoutingTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        db();
        MyApp::SetUserID("u1");
        auto &r = WindowRegistry::instance();
        r.registerShow(WindowKind::CheckPesticideChild, [this](QObject *owner, const QVariantList &args) {
            auto *w = new LoggedChannel(args.value(0).toInt(), &log);
            if (owner == TfrmMain::Instance())
                MdiHost::add(w);
            else
                w->setParent(qobject_cast<QWidget *>(owner));
            return QVariant::fromValue<QObject *>(w);
        });
        for (const QString &kind : QStringList{WindowKind::AutoSaveHistory, WindowKind::GDYNLoadData,
                                               WindowKind::TempCheckData, WindowKind::StoreQELD10CheckData,
                                               WindowKind::StoreANCCheckData})
            r.registerShow(kind, [this, kind](QObject *, const QVariantList &args) {
                QStringList parts{kind};
                for (const QVariant &a : args)
                    parts << a.toString();
                log << parts.join(QLatin1Char(' '));
                return QVariant();
            });
        r.registerShow(WindowKind::PR202ReadCheckResult, [this](QObject *, const QVariantList &) {
            return readDialog;
        });
    }
    void TearDown() override
    {
        window.reset();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }

    TfrmMain &open(int driver)
    {
        MyReg::WriteSystemInteger(QStringLiteral("DeviceIndicator"), driver);
        auto c = std::make_unique<FakeComponent>();
        fake = c.get();
        window = std::make_unique<TfrmMain>(std::move(c));
        window->resize(1000, 700);
        window->show();
        log.clear();
        return *window;
    }
    // One of the program's windows in the MDI area; it marked itself open under its kind when it was made.
    template <class Window>
    Window *add(Window *w)
    {
        MdiHost::add(w);
        return w;
    }
    // The other-methods query as the Optizen photometer's panel, its start button off as while it measures.
    TFrmQueryCheckOthers *optizenPanel()
    {
        TFrmQueryCheckOthers *query = TFrmQueryCheckOthers::ShowOptizen2120Form(window.get());
        startButton(*query)->setEnabled(false);
        return query;
    }
    static QAbstractButton *startButton(QWidget &query) { return query.findChild<QAbstractButton *>("btnBeginCheck"); }
    TDATACheckerEvents &events() { return fake->events(); }
    void result(double value, const QDateTime &date, int number) { events().onReceiveCheckResult(value, date, number); }
    QStringList saved() const
    {
        return const_cast<InstrumentRoutingTest *>(this)
            ->db()
            .Scalar("select group_concat(IndexNo || '/' || Channel || '/' || RATE || '/' || PROVIDERTYPE, ' ') "
                    "from (select * from T_AUTOSAVE_VRESULT order by VResultID)")
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    static void fire(QTimer *t) { QMetaObject::invokeMethod(t, "timeout"); }

    std::unique_ptr<TfrmMain> window;
    FakeComponent *fake = nullptr;
    QStringList log;
    QVariant readDialog;
};

TEST_F(InstrumentRoutingTest, SettingsConfigureTheComponent)
{
    MyReg::WriteSystemString("Comport", "COM3");
    MyReg::WriteSystemInteger("SocketPort", 9000);
    MyReg::WriteSystemInteger("PortType", 2);
    MyReg::WriteString("CheckPesticideOptions", "TranNum", false, "5");
    open(13);
    EXPECT_EQ(fake->driver, 13);
    EXPECT_EQ(fake->port, "COM3");
    EXPECT_EQ(fake->retries, 5);
    EXPECT_EQ(fake->socketPort, 9000);
    EXPECT_EQ(fake->portType, 2);
    EXPECT_TRUE(fake->active);

    // An unreadable retry count takes its default and the window is made whole (its gauge exists).
    window.reset();
    MyReg::WriteString("CheckPesticideOptions", "TranNum", false, "3x");
    open(2);
    EXPECT_EQ(fake->retries, 3);
    EXPECT_NE(window->statusGauge(), nullptr);
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(InstrumentRoutingTest, ReadingsReachTheOpenChannelWindowOnly)
{
    open(2);  // the start screen opens the windows of channels 1 to 8
    double x = 3, y = 40;
    events().onReceiveCheckdata(2, TChannelID::Chn2, x, y);
    EXPECT_EQ(log, QStringList{"reading2:3,40"});
    EXPECT_EQ(x, 1.5);  // written back for the component
    EXPECT_EQ(y, 2.5);
    x = 3;
    events().onReceiveCheckdata(9, TChannelID::Chn1, x, y);  // no window: dropped
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(x, 3);

    // The 32-channel tester's windows sit on the tab pages.
    window.reset();
    TfrmMain &panels = open(26);
    ASSERT_NE(panels.FindChannelWindow(27), nullptr);
    x = 3;
    events().onReceiveCheckdata(27, TChannelID::Chn1, x, y);
    EXPECT_EQ(log, QStringList{"reading27:3,2.5"});
}

TEST_F(InstrumentRoutingTest, StoredResultsAreSavedOnceAlsoWhenTheMemoryIsReadTwice)
{
    open(26);
    Clock::setNow(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
    const QDateTime tested(QDate(2026, 5, 3), QTime(15, 20, 7));
    for (int read = 0; read < 2; ++read) {
        for (double rate : {12.5, 60.0, 12.5})
            result(rate, tested, -1);
        Clock::advance(6000);  // the next read comes later
    }
    EXPECT_EQ(saved(), QStringList({"1/1/12.5/TAVONT", "2/2/60.0/TAVONT", "3/3/12.5/TAVONT"}));
    // The auto-saved results window is shown once the results are in, with the provider selection 0.
    EXPECT_TRUE(log.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(log, QStringList{WindowKind::AutoSaveHistory + " 0"});
    EXPECT_FALSE(window->findChild<QTabWidget *>("PageControl32Chl")->isVisibleTo(window.get()));
}

TEST_F(InstrumentRoutingTest, PR202ResultsHonourTheReadDialog)
{
    Clock::setNow(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
    const QDateTime yesterday(QDate(2026, 5, 3), QTime(8, 0));
    const QDateTime today(QDate(2026, 5, 4), QTime(8, 0));
    const QDateTime tomorrow(QDate(2026, 5, 5), QTime(0, 0));
    TfrmMain &w = open(6);
    readDialog = QVariantList{false, QDate(2026, 5, 4)};
    w.action("ActPR202LoadFromDevice")->trigger();
    EXPECT_EQ(fake->calls.last(), "ReadPR202Results");
    result(40, yesterday, 1);
    result(41, tomorrow, 2);
    result(42, today, 3);
    EXPECT_EQ(saved(), QStringList{"3/3/42.0/PR202"});  // the tester's own number is kept

    readDialog = QVariantList{true, QDate(2026, 5, 4)};
    w.action("ActPR202LoadFromDevice")->trigger();
    result(40, yesterday, 1);
    EXPECT_EQ(saved().size(), 2);

    // The ten-channel tester: polled, and its number carries the channel.
    window.reset();
    TfrmMain &c10 = open(18);
    c10.action("ActPR202LoadFromDevice")->trigger();
    EXPECT_TRUE(c10.timer(4)->isActive());
    fire(c10.timer(4));
    EXPECT_EQ(fake->calls.last(), "ReadPR202C10Results");
    result(55, today, 1203);
    EXPECT_FALSE(c10.timer(4)->isActive());  // data stops the poll
    EXPECT_EQ(saved().last(), "12/3/55.0/PR202");

    // Another driver is refused.
    window.reset();
    open(2).action("ActPR202LoadFromDevice")->trigger();
    EXPECT_EQ(presenter.lastText(), "当前仪器设置不是PR202农残仪!请更改设置后再尝试!");
}

TEST_F(InstrumentRoutingTest, RP410FirstContactInvalidValuesAndChannelSwitch)
{
    MyReg::WriteString("RP-410", "Channel5", false, "False");
    TfrmMain &w = open(5);
    const QDateTime t = Clock::now();
    result(700, t, 1);
    EXPECT_EQ(presenter.lastText(), "仪器已经正常连接！");
    result(700, t, 1);
    EXPECT_EQ(w.InvalidResultCount, 1);
    EXPECT_EQ(w.StatusText(3), "共有1条数据无效");
    result(30, t, 5);  // switched off
    result(31, t, 4);
    result(32, t, 0);  // number 0: never stored
    EXPECT_EQ(saved(), QStringList{"1/4/31.0/RP410"});

    // The switch is the RP-410's: another driver stores number 5.
    window.reset();
    open(2);
    result(30, t, 5);
    EXPECT_EQ(saved().size(), 2);
}

TEST_F(InstrumentRoutingTest, SilenceStopsChannelsPollAndWaitingWindows)
{
    TfrmMain &w = open(17);
    w.ToggleChannel(2, false);  // channels 1 and 3 to 8 stay open
    add(new RecordedMK3Window(&log));
    TFrmQueryCheckOthers *query = optizenPanel();
    w.StartInstrumentRead();
    ASSERT_TRUE(w.timer(4)->isActive());
    log.clear();
    bool stopAll = true;
    events().onReceiveNoneIn5Second(5000, stopAll);
    log.sort();
    EXPECT_EQ(log, QStringList({"mk3 nodata", "stop1", "stop3", "stop4", "stop5", "stop6", "stop7", "stop8"}));
    EXPECT_TRUE(startButton(*query)->isEnabled());
    EXPECT_FALSE(w.timer(4)->isActive());
    EXPECT_FALSE(fake->calls.contains("ResetPortDevice"));

    // The 32-channel tester: its visible page ends, 100 ms apart, then the port in use is reset.
    window.reset();
    TfrmMain &panels = open(28);
    fake->calls.clear();
    events().onReceiveNoneIn5Second(5000, stopAll);
    EXPECT_EQ(log, QStringList{"end1"});
    for (int i = 0; i < 8; ++i)
        panels.panelSequence().advance();
    EXPECT_EQ(log.size(), 8);
    EXPECT_EQ(log.last(), "end8");
    EXPECT_EQ(fake->calls, QStringList({"Deactivate", "ResetPortDevice", "Activate"}));
    EXPECT_TRUE(fake->active);

    fake->failActivate = true;
    events().onReceiveNoneIn5Second(5000, stopAll);
    for (int i = 0; i < 8; ++i)
        panels.panelSequence().advance();
    EXPECT_EQ(presenter.lastText(), "串口打开失败！请检查串口设置或是否已被其它程序占用！\nport busy");  // with its cause
}

TEST_F(InstrumentRoutingTest, SilenceTellsOfEachAnalysisItStopped)
{
    Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)));
    const auto analyse = [this](int channel) {
        dynamic_cast<LoggedChannel *>(window->FindChannelWindow(channel))->analysing = true;
    };
    const auto stopRecords = [] {
        QStringList messages;
        for (const LogRecord &r : Mylog::ReadLast(999))
            if (r.category == QLatin1String("AnalysisStopped"))
                messages.prepend(r.message);
        return messages;
    };
    bool stopAll = true;
    // Channel windows: the analysing ones are told, the idle ones are only stopped.
    TfrmMain &w = open(2);
    analyse(4);
    events().onReceiveNoneIn5Second(5000, stopAll);
    EXPECT_EQ(log.filter("notice"), QStringList{"notice4:09:30:05 第4通道：仪器停止应答，分析已停止"});
    EXPECT_EQ(w.StatusText(3), "09:30:05 仪器停止应答，第4通道分析已停止");

    // The 32-channel tester: the windows of the visible page end one by one, and each that ended is told, with the
    // line's failure when the component knows it.
    window.reset();
    TfrmMain &panels = open(28);
    fake->linkFault = QStringLiteral("/dev/ttyUSB0: No such device");
    analyse(2);
    analyse(7);
    events().onReceiveNoneIn5Second(5000, stopAll);
    for (int i = 0; i < 8; ++i)
        panels.panelSequence().advance();
    EXPECT_EQ(log.filter("notice"), QStringList({"notice2:09:30:05 第2通道：串口连接中断，分析已停止",
                                                 "notice7:09:30:05 第7通道：串口连接中断，分析已停止"}));
    EXPECT_EQ(panels.StatusText(3), "09:30:05 串口连接中断，第2、7通道分析已停止");
    EXPECT_EQ(stopRecords(), QStringList({"第4通道：仪器停止应答，分析已停止",
                                          "第2通道：串口连接中断，分析已停止（/dev/ttyUSB0: No such device）",
                                          "第7通道：串口连接中断，分析已停止（/dev/ttyUSB0: No such device）"}));
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(InstrumentRoutingTest, PlateReadPollsUntilTheReaderAnswers)
{
    TfrmMain &w = open(17);
    add(new RecordedMBYWindow(&log));
    w.StartInstrumentRead();
    for (int tick = 1; tick <= 10; ++tick)
        fire(w.timer(4));
    EXPECT_EQ(fake->calls.count("SendDNM9602Link"), 10);
    EXPECT_TRUE(presenter.texts().isEmpty());
    fire(w.timer(4));
    EXPECT_EQ(presenter.lastText(), "仪器通讯失败！请检查仪器连接是否正常");
    EXPECT_FALSE(w.timer(4)->isActive());
    EXPECT_EQ(w.PollTicks, 0);

    // A new read starts counting afresh; the plate goes to the enzyme-immunoassay window without a DNM window.
    w.StartInstrumentRead();
    fire(w.timer(4));
    events().OnReceiveDNM9602Data(QVector<double>(96, 0.25), 96);
    EXPECT_FALSE(w.timer(4)->isActive());
    EXPECT_EQ(log, QStringList{"mby plate 0.25 96"});
    add(new RecordedDNM9602Window(&log));
    events().OnReceiveDNM9602Data(QVector<double>(96, 0.5), 96);
    EXPECT_EQ(log.last(), "dnm plate 0.5 96");

    w.DisconnectInstrument();
    EXPECT_EQ(fake->calls.last(), "SendDNM9602Release");
}

// The whole way of a DNM-9602 plate: routed to the reader's window, evaluated, one sample pair completed in the
// microplate result entry and stored as one record with one item, the pair then marked as saved.
TEST_F(InstrumentRoutingTest, ADNM9602PlateEndsAsAStoredSample)
{
    RegisterMicroplateWindows();
    TfrmMain &w = open(17);
    w.findChild<QAction *>(QStringLiteral("actDNM9602"))->trigger();
    auto *dnm = qobject_cast<TFrmDNM9602Check *>(WindowRegistry::instance().window(WindowKind::DNM9602Check));
    ASSERT_NE(dnm, nullptr);
    EXPECT_NE(dnm->parentWidget(), nullptr);  // inside its MDI sub-window

    QRandomGenerator random(11);
    w.StartInstrumentRead();
    events().OnReceiveDNM9602Data(DNM9602Plate::TestPlate(random), 96);
    EXPECT_FALSE(w.timer(4)->isActive());
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("StatusBar1Panel4"))->text(),
              QStringLiteral("Slope:0.4782, Ordinate at zero:3.3875"));
    QAbstractItemModel *grid = dnm->strgrdData->model();
    EXPECT_EQ(grid->index(4, 3).data().toString(), QStringLiteral("0.395\n样品4\n0.16"));

    TfrmCheckMBYResult::beforeExec = [](TfrmCheckMBYResult &form) {
        QTimer::singleShot(0, &form, [&form] {
            form.editor(QStringLiteral("cxvgCheckMBYMERSampleKind"), 0)->setDisplayText(QStringLiteral("肉类"));
            form.editor(QStringLiteral("cxvgCheckMBYMERSampleKind"), 1)->setDisplayText(QStringLiteral("猪肉"));
            form.editor(QStringLiteral("cxvgCheckMBYSampleName"))->setDisplayText(QStringLiteral("猪尿"));
            form.editor(QStringLiteral("cxvgCheckMBYSampleNo"))->setDisplayText(QStringLiteral("P04"));
            form.editor(QStringLiteral("cxvgCheckMBYCheckProject"))->setDisplayText(QStringLiteral("克伦特罗"));
            form.btnSave->click();
        });
    };
    emit dnm->strgrdData->clicked(grid->index(4, 4));
    dnm->actSaveAll->trigger();
    TfrmCheckMBYResult::beforeExec = {};
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据保存成功!")});
    EXPECT_EQ(db().Scalar("select count(*) from T_FoodCheck where BillNo = 'P04' and CheckType = 1"), "1");
    EXPECT_EQ(db().Scalar("select ResultValue || '|' || SampleA from T_FoodCheckItem"), "0.16|0.364|0.395|0.332");
    emit dnm->strgrdData->clicked(grid->index(1, 3));
    EXPECT_EQ(grid->index(4, 3).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(204, 204, 255));
    EXPECT_EQ(grid->index(4, 4).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(204, 204, 255));
}

TEST_F(InstrumentRoutingTest, PlateEventsGoToTheWindowsThatAreOpen)
{
    open(13);
    events().OnReceiveMK3Data(QVector<double>(96, 1), 96);  // nothing open: dropped
    events().OnMK3CommandSuccess();
    events().OnReceiveMK3DataError("x");
    EXPECT_TRUE(log.isEmpty());
    add(new RecordedMBYWindow(&log));
    events().OnReceiveMK3Data(QVector<double>(96, 1), 96);
    events().OnReceiveMK3DataError("x");  // the 96-well window's alone
    add(new RecordedMK3Window(&log));
    events().OnReceiveMK3Data(QVector<double>(96, 2), 96);
    events().OnMK3CommandSuccess();
    events().OnReceiveMK3DataError("x");
    events().OnReceiveHZTM96HData(QVector<double>(96, 3), 96);
    events().OnReceiveSF510CheckData(QVector<double>(96, 4), 96);
    events().OnReceiveKHBST360Data(QVector<double>(96, 5), 96);
    events().OnReceiveDG5033AData(QVector<double>(96, 6), 96);
    events().OnInstrumentError("not the KHB ST-360's");  // another driver's error stays in the component's log
    EXPECT_EQ(log, QStringList({"mby plate 1 96", "mk3 plate 2 96", "mk3 success", "mby success", "mk3 error",
                                "mk3 plate 3 96", "mk3 plate 4 96", "mby plate 5 96", "mby plate 6 96"}));
    // The plate windows start the read and end the link through the attached instrument, which runs the main
    // window's routines.
    MainInstrument::attached()->StartInstrumentRead();
    EXPECT_EQ(fake->calls.last(), "SendMK3Read");
    MainInstrument::attached()->DisconnectInstrument();
    EXPECT_EQ(fake->calls.last(), "SendMK3Stop");
}

TEST_F(InstrumentRoutingTest, ThePlateReadErrorOfTheKHBST360ReachesTheEnzymeWindow)
{
    open(21);
    add(new RecordedMBYWindow(&log));
    events().OnInstrumentError("KHB ST-360 plate: 'x' in row 1, column 2 is not a number");
    EXPECT_EQ(log, QStringList{"mby error KHB ST-360 plate: 'x' in row 1, column 2 is not a number"});
}

// The photometer's link state and unit reach the other-methods query's panel only in Optizen mode, and the panel
// sends what follows through the component.
TEST_F(InstrumentRoutingTest, OptizenEventsReachTheQueryInOptizenMode)
{
    struct Case {
        int driver;
        const char *itemGroup;
        QString afterLink;  // the 2120 measures at once, the 2120A asks for its item's unit first
    };
    for (const Case &c : {Case{8, "rgCheckItem", "MeasureOptizen2120 "},
                          Case{24, "rgCheckItem2012A", "QueryOptizen2120AUnit "}}) {
        SCOPED_TRACE(c.driver);
        TfrmMain &w = open(c.driver);
        const QStringList before = fake->calls;
        events().OnOptizen2120State(true);  // no query open: nothing
        TFrmQueryCheckOthers::ShowQueryCheckOthersForm(&w, false);
        events().OnOptizen2120State(true);  // not in Optizen mode: nothing
        events().OnOptizen2120State(false);
        EXPECT_EQ(fake->calls, before);
        EXPECT_TRUE(presenter.texts().isEmpty());

        TFrmQueryCheckOthers *query = optizenPanel();
        query->findChild<QGroupBox *>(c.itemGroup)->findChildren<QRadioButton *>().at(1)->click();
        query->findChild<QPushButton *>("btnNoChannel")->click();
        query->findChild<QCheckBox *>("chkChannel1")->setChecked(true);
        events().OnOptizen2120State(true);
        EXPECT_TRUE(fake->calls.last().startsWith(c.afterLink)) << fake->calls.last().toStdString();
        if (c.driver == 24) {
            events().OnReceiveOptizen2120Unit("<mg/kg>");
            EXPECT_EQ(query->OptizenUnit(), "<mg/kg>");
            EXPECT_TRUE(fake->calls.last().startsWith("MeasureOptizen2120A ")) << fake->calls.last().toStdString();
        }

        // A failed link gives the start button and the history back.
        startButton(*query)->setEnabled(false);
        w.action("actCheckOthersHistory")->setEnabled(false);
        events().OnOptizen2120State(false);
        EXPECT_EQ(presenter.lastText(), "仪器连接失败，请检查设备设置和仪器连接！");
        EXPECT_TRUE(startButton(*query)->isEnabled());
        EXPECT_TRUE(w.action("actCheckOthersHistory")->isEnabled());
        presenter.clear();
        window.reset();
    }
}

TEST_F(InstrumentRoutingTest, TesterWindowsTakeTheirEvents)
{
    TfrmMain &w = open(11);
    events().OnReceiveSPR88Data({"A 12.5"}, 1);  // no window: dropped
    auto *spr88 = add(new RecordedSPR88Window(&log));
    spr88->Timer1->start(1000);  // waits for the acknowledgement
    events().OnReceiveSPR88CControl();
    EXPECT_FALSE(spr88->Timer1->isActive());
    events().OnReceiveSPR88CData(QVector<double>(8, 0.5));
    events().OnReceiveSPR88Data({"A 12.5", "B 30.1"}, 2);
    EXPECT_EQ(log, QStringList({"spr88 values 8", "spr88 lines A 12.5,B 30.1 2"}));
    w.SendSPR88Command("M1");
    EXPECT_EQ(fake->calls.last(), "SendText M1");

    events().OnReceiveSF510Data("白菜", "2026-05-01 10:00", "7", "有机磷", "12.5", "%", "50", "合格");
    EXPECT_EQ(log.last(), WindowKind::TempCheckData + " 白菜 2026-05-01 10:00 7 有机磷 12.5 % 50 合格");
}

TEST_F(InstrumentRoutingTest, YXXPR8TMemoryRead)
{
    TfrmMain &w = open(15);
    w.action("actLoadYXXPR8T")->trigger();
    EXPECT_EQ(fake->calls.last(), "SendYXXPR8TLoadRequest");
    EXPECT_TRUE(w.timer(3)->isActive());
    EXPECT_TRUE(w.YXXPR8TLoadPending);

    presenter.answerInput(QString("10"));
    presenter.answerInput(QString("5"));
    events().OnYXXPR8TCommandSuccess();
    EXPECT_FALSE(w.timer(3)->isActive());
    EXPECT_EQ(presenter.lastText(), "请输入1-1000的整数,并且结束序号需大于开始序号");

    presenter.answerInput(QString("0"));
    presenter.answerInput(QString("0"));
    events().OnYXXPR8TCommandSuccess();
    EXPECT_EQ(fake->calls.last(), "ReadYXXPR8TRecords 0 0");
    EXPECT_EQ(w.statusGauge()->maximum(), 1);
    result(33.5, QDateTime(QDate(2026, 5, 1), QTime(9, 0)), 902);
    EXPECT_FALSE(w.YXXPR8TLoadPending);  // the gauge is full
    EXPECT_EQ(saved(), QStringList{"1/2/33.5/YXXPR8T"});

    // Without an answer the link time-out warns and gives the gauge up.
    w.action("actLoadYXXPR8T")->trigger();
    fire(w.timer(3));
    EXPECT_EQ(presenter.lastText(), "仪器连接失败！请检查连接设置");
    EXPECT_FALSE(w.YXXPR8TLoadPending);
    EXPECT_FALSE(w.statusGauge()->isVisibleTo(&w));
}

TEST_F(InstrumentRoutingTest, SeriesDropShowsTheNoticeAndStopsThatTestersChannels)
{
    TfrmMain &w = open(3);
    bool stop = false;
    events().onSeriesDriverDrop(2, stop);
    EXPECT_TRUE(stop);
    EXPECT_EQ(w.NoticeText(1), "仪器2");
    EXPECT_EQ(w.NoticeText(2), "失去连接，请检查设备是否正常连接！");
    EXPECT_TRUE(w.noticeBar()->isVisibleTo(&w));
    EXPECT_TRUE(w.timer(2)->isActive());
    log.sort();
    EXPECT_EQ(log, QStringList({"stop5", "stop6", "stop7", "stop8"}));
}

TEST_F(InstrumentRoutingTest, StoredRecordReadsOfTheMultiFunctionTesters)
{
    Clock::setNow(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
    TfrmMain &w = open(27);
    readDialog = QVariantList{false, QDate(2026, 4, 1)};
    w.action("actLoadQELDData")->trigger();
    EXPECT_EQ(fake->calls.last(), "ReadQELDRecords 2026-04-01 2026-05-05");
    EXPECT_TRUE(w.timer(3)->isActive());
    events().OnQELDTENLinkSuccess(0);
    EXPECT_FALSE(w.timer(3)->isActive());
    EXPECT_EQ(presenter.lastText(), "没有可导入的检测数据");
    events().OnReceiveQELD10CheckData("有机磷", "2026-05-01 10:00:00", "S1", 12.5);
    EXPECT_EQ(log.last(), WindowKind::StoreQELD10CheckData + " 有机磷 2026-05-01 10:00:00 S1 12.5");
    presenter.answer(true);
    events().OnQELDTENReceiveComplete(3);
    EXPECT_EQ(fake->calls.last(), "SendQELDTENComplete");

    // A memory read only in part: the operator is told what the tester holds and what was read, the log keeps it,
    // and clearing is not offered.
    fake->calls.clear();
    events().OnQELDTENRecordsLeft(300, 256);
    const QString left = QStringLiteral("仪器中存有300条检测记录，本次读取了256条，其余记录仍保留在仪器中，仪器数据未清除。");
    EXPECT_EQ(presenter.lastText(), left);
    EXPECT_EQ(Mylog::ReadLast(0).value(0).message, left);
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, "QELDTENLoad");
    EXPECT_TRUE(fake->calls.isEmpty());

    // A refused request warns and starts no time-out.
    fake->failCommands = true;
    w.action("actLoadQELDData")->trigger();
    EXPECT_EQ(presenter.lastText(), "仪器连接失败，请确定仪器连接是否正常");
    EXPECT_FALSE(w.timer(3)->isActive());

    fake->failCommands = false;
    w.action("actLoadGDYN308S")->trigger();
    EXPECT_EQ(fake->calls.last(), "SendGDYN308SLink");
    events().OnGDYN3085LinkSuccess();
    EXPECT_FALSE(w.timer(3)->isActive());
    EXPECT_EQ(log.last(), WindowKind::GDYNLoadData);
}

// The program's own component: configured from the settings with the window's design values, its events bound.
TEST_F(InstrumentRoutingTest, TheRealComponentIsConfiguredAndBound)
{
    MyReg::WriteSystemInteger("DeviceIndicator", 25);  // the ANC tester listens on UDP
    MyReg::WriteSystemInteger("SocketPort", 0);
    window = std::make_unique<TfrmMain>(std::make_unique<CheckerComponent>());
    auto *component = dynamic_cast<CheckerComponent *>(&window->component());
    ASSERT_NE(component, nullptr);
    TgzDATAChecker &checker = component->checker();
    EXPECT_EQ(checker.objectName(), "DATAChecker1");
    EXPECT_TRUE(checker.Active());
    EXPECT_EQ(checker.DriverType(), TDriverType::ANC);
    EXPECT_EQ(checker.NumPerGet(), 12);
    EXPECT_EQ(checker.OverTimeLength(), 5000);
    EXPECT_EQ(checker.RetryNum(), 3);
    EXPECT_FALSE(checker.ComDataDebug());
    EXPECT_EQ(MainInstrument::attached(), component);
    ASSERT_TRUE(checker.OnReceiveANCCheckData);
    checker.OnReceiveANCCheckData("盐酸克伦特罗", "2026-05-01 10:00:00", "3", "阴性");
    EXPECT_EQ(log.last(), WindowKind::StoreANCCheckData + " 盐酸克伦特罗 2026-05-01 10:00:00 3 阴性");
    // A reader command without a serial link is refused, never taken for sent.
    EXPECT_THROW(component->SendMK3Read(), ECheckdateError);
}

TEST_F(InstrumentRoutingTest, SerialTraceIsWrittenOnlyWhileTheSwitchIsOn)
{
    open(2);
    events().onRSComData(nullptr, 0, "AA 01", true);
    EXPECT_FALSE(QFile::exists(path("Debug.txt")));
    fake->debug = true;
    events().onRSComData(nullptr, 0, "AA 01", true);
    events().onRSComData(nullptr, 0, "接收 BB", false);
    EXPECT_EQ(readFile("Debug.txt"), QByteArray("\xBD\xD3\xCA\xD5 BB"));  // the last trace only, GBK
}


