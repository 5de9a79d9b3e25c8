/*
 * Drives the main window TfrmMain through a fixture that stands in for the windows it opens. SetUp
 * registers a show handler for each listed window kind, and each handler records the kind and its
 * arguments in calls. Channel children become FakeChannel widgets that log every call into
 * channelLog. open() stores the device setting, then builds the window around a FakeInstrument,
 * and keeps a raw pointer to it so tests can set it busy or make it fail. Tests trigger actions,
 * fire timers and step paced sequences, then compare presenter texts, settings, logs and widget
 * state. Several tests clear the registry and call RegisterProgramWindows to use the program's
 * real windows instead.
 */
#include "app/Startup.h"
#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/RegisterWindows.h"
#include "foundation/shell/ChannelWindow.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/shell/PacedSequence.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/MdiHost.h"
#include "foundation/dictionaries/forms/PublicEdit.h"
#include "platform/UserRegistry.h"
#include "tests/app/FakeComponent.h"
#include "tests/app/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <set>

namespace {

using FakeInstrument = FakeComponent;

// A channel window as the pesticide windows are: a widget that is also a ChannelWindow.
class FakeChannel : public QWidget, public ChannelWindow
{
public:
    // Keeps the channel number and a log it does not own; the log must outlive the widget.
    FakeChannel(int channel, QStringList *log) : channel_(channel), log_(log) { setWindowTitle(QString::number(channel)); }
    int ChannelNo() const override { return channel_; }
    // Tests set this public flag directly so that the window's "still analysing" checks see a
    // running analysis on this channel.
    bool IsAnalysing() const override { return analysing; }
    // Each override appends one entry made of a verb and the channel number, such as "contrast3",
    // so tests can compare the exact order of calls across channels.
    void BeginContrast() override { *log_ << QStringLiteral("contrast%1").arg(channel_); }
    void BeginSample() override { *log_ << QStringLiteral("sample%1").arg(channel_); }
    void AdjustQuietly(const QString &text) override { *log_ << QStringLiteral("adjust%1:%2").arg(channel_).arg(text); }
    void EndAnalysis() override { *log_ << QStringLiteral("end%1").arg(channel_); }
    void StopAnalysis() override { *log_ << QStringLiteral("stop%1").arg(channel_); }
    // The values are logged as received, so channel 2 given 1.5 and 3 logs "reading2:1.5,3".
    void ReceiveCheckdata(double &x, double &y) override { *log_ << QStringLiteral("reading%1:%2,%3").arg(channel_).arg(x).arg(y); }
    void ShowStopNotice(const QString &text) override { *log_ << QStringLiteral("notice%1:%2").arg(channel_).arg(text); }
    bool analysing = false;

private:
    int channel_;
    QStringList *log_;
};

// One tick of a timer, without waiting for it.
void fire(QTimer *timer)
{
    // Emits the signal by name; for a timer in this thread the slots run before the call returns.
    // A failed ASSERT here ends only this helper, not the calling test.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
}

}  // namespace

// Records the windows the main window asks for, and owns the knobs that open() copies into each
// new window.
class MainWindowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The handlers are registered after the base setup, so they are in place before any test
        // builds a window.
        MainWindowFixture::SetUp();
        auto &r = WindowRegistry::instance();
        // Every other kind the window calls is recorded.
        const QStringList recorded = {WindowKind::CheckTask, WindowKind::MessageDownload, WindowKind::QueryGCCheck,
                                      WindowKind::QueryCheckOthers, WindowKind::Statistics, WindowKind::Optizen2120,
                                      WindowKind::PlayAudioPrompt, WindowKind::CheckPesticideOptions,
                                      WindowKind::DeviceOptions, WindowKind::Dictionary};
        for (const QString &kind : recorded)
            r.registerShow(kind, [this, kind](QObject *, const QVariantList &args) {
                QStringList parts{kind};
                for (const QVariant &a : args)
                    parts << a.toString();
                calls << parts.join(QLatin1Char(' '));
                return QVariant(deviceOptionsOk);
            });
        // Argument 0 is the channel number. A child asked for by the main window goes into the MDI
        // area; any other owner becomes its parent widget, as for the 32-channel panel pages. If
        // that owner is not a widget, qobject_cast yields null and the child has no parent.
        r.registerShow(WindowKind::CheckPesticideChild, [this](QObject *owner, const QVariantList &args) {
            auto *w = new FakeChannel(args.value(0).toInt(), &channelLog);
            if (owner == TfrmMain::Instance()) {
                MdiHost::add(w);
            } else {
                w->setParent(qobject_cast<QWidget *>(owner));
            }
            return QVariant::fromValue<QObject *>(w);
        });
    }
    void TearDown() override
    {
        // The static hooks are cleared after the base teardown so that no later test runs a lambda
        // that captured this test's locals, such as the URL opener or the upload counters.
        MainWindowFixture::TearDown();
        TfrmMain::SetUrlOpener({});
        TfrmMain::SetUploadCounters({});
    }

    // DeviceIndicator is written before the window is constructed, because the window configures
    // its instrument from the settings. failActivate is copied before ownership moves, and the raw
    // pointer stays valid only while the window lives.
    TfrmMain &open(bool show = true)
    {
        // The window configures its component from the settings.
        MyReg::WriteSystemInteger(QStringLiteral("DeviceIndicator"), driver);
        auto inst = std::make_unique<FakeInstrument>();
        inst->failActivate = failActivate;
        instrument = inst.get();
        window = std::make_unique<TfrmMain>(std::move(inst));
        // A fixed size gives the tiling and tool-bar checks a known starting geometry.
        window->resize(1000, 700);
        // Passing false lets a test inspect the window before it is shown; such checks must use
        // isVisibleTo rather than isVisible.
        if (show)
            window->show();
        return *window;
    }
    void setting(const QString &section, const QString &key, const QString &value)
    {
        // A failed write aborts only this helper; the test carries on.
        ASSERT_TRUE(MyReg::WriteString(section, key, false, value));
    }
    // Only sub-windows whose widget is a ChannelWindow count. Sorting makes the result independent
    // of the order in which the windows were created.
    QList<int> mdiChannels() const
    {
        QList<int> channels;
        for (QMdiSubWindow *sub : window->mdiArea()->subWindowList())
            if (auto *c = dynamic_cast<ChannelWindow *>(sub->widget()))
                channels << c->ChannelNo();
        std::sort(channels.begin(), channels.end());
        return channels;
    }
    // This reads the action's own visibility flag, which is separate from whether any menu or
    // tool-bar widget shows it.
    bool visible(const QString &name) const { return window->action(name)->isVisible(); }
    // This widens the window as a side effect, and the window keeps the 6000-pixel width after the
    // call. An action that is not on the bar has no widget and counts as hidden.
    bool toolButtonVisible(const QString &name) const
    {
        QToolBar *bar = window->findChild<QToolBar *>("ToolBarMain");
        window->resize(6000, 700);  // all buttons fit, none goes to the overflow menu
        bar->layout()->activate();
        QWidget *button = bar->widgetForAction(window->action(name));
        return button && !button->isHidden();
    }

    // The device indicator that open() stores; tests use 8 and 26 to select other instrument
    // layouts.
    int driver = 2;
    bool failActivate = false;
    // Returned by every recorded handler, so setting it makes each recorded dialog report OK.
    bool deviceOptionsOk = false;
    FakeInstrument *instrument = nullptr;
    QStringList calls;
    QStringList channelLog;
};

TEST_F(MainWindowTest, CreationStepsAndStatusBar)
{
    MyApp::SetUserID("u1");
    MyApp::SetUserCode("clerk");
    MyApp::SetUserName("张三");
    // A fixed clock makes the message purge deterministic.
    Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    db().ExecSQL("insert into T_Messages (MessagesID, DownDate) values (1, '2026-03-06 23:59:59'), "
                 "(2, '2026-03-07 00:00:00')", true);
    // Entries from each section follow the two fixed import entries in file order: the LoadExcel
    // ones first, then the LoadAccess one.
    writeFile("Equipments.ini", "[LoadExcel]\r\nEquipments=DY-3000,SF-510\r\n[LoadAccess]\r\nEquipments=ACC\r\n");

    TfrmMain &w = open(false);
    EXPECT_EQ(w.windowTitle(), "农产品质量安全检测平台[TAVO研究所]");
    EXPECT_EQ(w.StatusText(0), "检测员");
    EXPECT_EQ(w.StatusText(1), "张三");
    EXPECT_EQ(w.StatusText(2), "进度");
    // The window was never shown, so visibility is asked relative to the window itself.
    EXPECT_FALSE(w.noticeBar()->isVisibleTo(&w));
    EXPECT_FALSE(w.statusGauge()->isVisibleTo(&w));
    EXPECT_EQ(instrument->activations, 1);
    EXPECT_EQ(UserRegistry::value("Software\\VeltroSoft\\PLUMERA", "SOFTNAME")->toString(), "农产品质量安全检测平台");
    EXPECT_EQ(UserRegistry::value("Software\\VeltroSoft\\PLUMERA", "PATH")->toString(), MyApp::AppPath());
    // With the clock at 9:00, the row one second before the midnight that starts the day three
    // days back is deleted, while the row stamped exactly at that midnight stays.
    EXPECT_EQ(db().Scalar("select group_concat(MessagesID) from T_Messages"), "2");  // before the day three days back
    EXPECT_TRUE(calls.contains(WindowKind::MessageDownload));
    // The sample serial starts from four zeros.
    EXPECT_EQ(db().SampleSerial, "0000");

    QMenu *import = w.menu("mnuImport");
    QStringList captions;
    for (QAction *a : import->actions())
        if (!a->isSeparator())
            captions << a->text();
    EXPECT_EQ(captions, QStringList({"从Excel导入到速测法检测数据", "从Excel导入到定性定量检测数据", "DY-3000",
                                     "SF-510", "ACC"}));
    EXPECT_TRUE(import->menuAction()->isVisible());
    EXPECT_EQ(w.findChildren<QAction *>().size() >= 96, true);
    // Timer 1 drives the upload gauge and timer 2 hides the notice bar, as
    // UploadGaugeAndNoticeTimers shows; only the intervals of timers 3 and 4 are checked here.
    EXPECT_EQ(w.timer(1)->interval(), 100);
    EXPECT_EQ(w.timer(2)->interval(), 6000);
    EXPECT_EQ(w.timer(3)->interval(), 2000);
    EXPECT_EQ(w.timer(4)->interval(), 500);
}

// A new folder's first start: no instrument was ever set, so no port is opened and no box greets the operator; the
// status bar says where to set one. A port that was set and cannot be opened only warns.
TEST_F(MainWindowTest, AFreshFolderStartsWithoutABoxAndAStoredPortThatFailsOnlyWarns)
{
    // The window is built without open(), so no DeviceIndicator is written and the folder looks as
    // if no instrument was ever chosen.
    auto inst = std::make_unique<FakeInstrument>();
    inst->failActivate = true;  // as the default COM1 would on most stations
    instrument = inst.get();
    window = std::make_unique<TfrmMain>(std::move(inst));
    window->show();
    // The joined texts appear only in the failure output, as a diagnostic.
    EXPECT_TRUE(presenter.texts().isEmpty()) << presenter.texts().join('|').toStdString();
    EXPECT_EQ(window->StatusText(3), QStringLiteral("尚未设置检测仪器：请在“设置”菜单的“设备设置”中选择仪器和通讯端口"));
    EXPECT_FALSE(instrument->calls.contains("Activate"));
    // Reading with the "none" default shows that the window did not write a port on its own.
    EXPECT_EQ(MyReg::ReadSystemString(QStringLiteral("Comport"), QStringLiteral("none")), QStringLiteral("none"));

    // The device options store a port that cannot be opened.
    MyReg::WriteSystemString(QStringLiteral("Comport"), QStringLiteral("COM3"));
    // The recorded device dialog reports OK, so the window applies the settings and activates the
    // failing instrument.
    deviceOptionsOk = true;
    window->action(QStringLiteral("actSetDevice"))->trigger();
    EXPECT_EQ(presenter.texts(), QStringList{"通讯端口打开失败！请检查设置或是否已被其它程序占用！\nport busy"});
    EXPECT_TRUE(instrument->calls.contains("Activate"));
    // Once a port is set, the hint about choosing an instrument is cleared from section 3.
    EXPECT_EQ(window->StatusText(3), QString());
    EXPECT_TRUE(window->isVisible());

    // The next start of the folder warns at once.
    presenter.clear();
    // The old window is destroyed first so that only one window is alive while the next start is
    // checked.
    window.reset();
    failActivate = true;
    open();
    EXPECT_EQ(presenter.texts(), QStringList{"通讯端口打开失败！请检查设置或是否已被其它程序占用！\nport busy"});
}

// What each mode shows once the window is shown: actions, their tool-bar buttons and menu entries.
TEST_F(MainWindowTest, VisibilityPerMode)
{
    // u3 is not flagged as an administrator, yet its code Admin earns it the administrator's view
    // in the table below.
    db().ExecSQL("insert into T_USERINFO (UserID, UserName, UserCode, IsAdmin) values "
                 "('u1', 'clerk', 'clerk', '0'), ('u2', 'boss', 'boss', '1'), ('u3', 'A', 'Admin', '0')",
                 true);
    struct Mode {
        const char *user;
        bool market;
        // Expected visibility flags, listed in the same order as the initialisers of each row.
        bool userInfo, systemOptions, database, checkUnit, baseMenu, password;
    } modes[] = {
        {"u1", false, false, true, true, true, true, true},
        {"u2", false, true, true, true, true, true, true},
        {"u3", false, true, true, true, true, true, true},  // the built-in administrator's code
        {"u2", true, false, false, false, false, false, false},
    };
    for (const Mode &m : modes) {
        SCOPED_TRACE(std::string(m.user) + (m.market ? " market" : ""));
        calls.clear();
        // The market mode is set before open() because the window reads it when it is built; in
        // that mode all six flags are false.
        HostLaunched = m.market;
        // The user is loaded before the window is built, so the user's rights decide what the new
        // window shows.
        db().LoadCurrentUser(m.user);
        open();
        EXPECT_EQ(visible("actUserInfo"), m.userInfo);
        EXPECT_EQ(visible("actSetSystemOptions"), m.systemOptions);
        // toolButtonVisible widens the window, so the checks that follow run on the wide layout.
        EXPECT_EQ(toolButtonVisible("actSetSystemOptions"), m.systemOptions);
        for (const char *a : {"actDatabaseCompress", "actDatabaseBackUp", "actDatabaseRestore"}) {
            EXPECT_EQ(visible(a), m.database) << a;
            EXPECT_EQ(toolButtonVisible(a), m.database) << a;
        }
        EXPECT_EQ(window->findChild<QAction *>("sepDatabase")->isVisible(), m.database);
        EXPECT_EQ(visible("actCheckUnit"), m.checkUnit);
        EXPECT_EQ(window->menu("mnuBase")->menuAction()->isVisible(), m.baseMenu);
        // The password entry is checked by its membership in the System menu, not by a visibility
        // flag.
        EXPECT_EQ(window->menu("mnuSystem")->actions().contains(window->action("actModifyPassword")), m.password);
        // The same in every mode.
        for (const char *hidden : {"actRP410", "actInputCheck", "actQueryCheckProxy", "actSampleReg", "actSampleLibDown",
                                   "actLiveUpdate", "actMessages", "actLoadPLEW48DData", "actDNM9602", "actCheckMeat",
                                   "actDataNetSend", "ActUploadFile", "actLED", "actVideo"})
            EXPECT_FALSE(visible(hidden)) << hidden;
        EXPECT_FALSE(toolButtonVisible("actInputCheck"));
        EXPECT_TRUE(toolButtonVisible("actQuickCard"));
        for (const char *shown : {"actCheckPesticide", "actQuickCard", "actCheckOthers", "actGCCheck",
                                  "actCheckOthersHistory", "actGreatKind", "actGCCCheckQuery", "actSetDevice"})
            EXPECT_TRUE(visible(shown)) << shown;
        EXPECT_FALSE(window->findChild<QAction *>("miactUserInfoSys")->isVisible());
        EXPECT_FALSE(window->menu("mnuLanguage")->menuAction()->isVisible());
        EXPECT_FALSE(window->findChild<QAction *>("mnuTest")->isVisible());
        EXPECT_EQ(window->windowTitle(), "农产品质量安全检测平台[TAVO研究所]");
        EXPECT_TRUE(calls.contains(WindowKind::CheckTask));
        // Each mode gets a fresh window, built after its own user and market flag are set.
        window.reset();
    }
}

TEST_F(MainWindowTest, StartScreenByLoadFace)
{
    // UseAudio adds the welcome prompt right after the message download, and LoadFace picks the
    // start window.
    setting("SystemOptions", "UseAudio", "Y");
    setting("SystemOptions", "LoadFace", "GCCheck");
    open();
    EXPECT_EQ(calls, QStringList({WindowKind::MessageDownload, WindowKind::PlayAudioPrompt + " welcome",
                                  WindowKind::QueryGCCheck, WindowKind::CheckTask}));
    EXPECT_TRUE(mdiChannels().isEmpty());
    // The GC start screen leaves the first contact with the instrument pending.
    EXPECT_TRUE(window->FirstContactPending);
    window.reset();

    calls.clear();
    setting("SystemOptions", "UseAudio", "N");
    setting("SystemOptions", "LoadFace", "history");
    open();
    EXPECT_EQ(calls, QStringList({WindowKind::MessageDownload, WindowKind::Statistics + " 1", WindowKind::CheckTask}));
    window.reset();

    calls.clear();
    // LoadFace still reads "history" from the block above, yet driver 8 opens its panel anyway.
    driver = 8;  // Optizen 2120 opens its own panel whatever LoadFace says
    open();
    EXPECT_TRUE(calls.contains(WindowKind::Optizen2120));
}

TEST_F(MainWindowTest, ChannelWindowsFromOpenChannelsAndToggle)
{
    // The value 5 sets the first and third bits, so channels 1 and 3 open.
    setting("System", "OpenChannels", "5");
    open();
    EXPECT_EQ(mdiChannels(), QList<int>({1, 3}));
    EXPECT_TRUE(window->action("actFirst")->isChecked());
    EXPECT_FALSE(window->action("actSecond")->isChecked());
    EXPECT_TRUE(window->action("actThird")->isChecked());
    EXPECT_TRUE(window->menu("mnuChannel")->menuAction()->isVisible());

    // Channel 3 analysing: closing it is refused and its action stays checked.
    static_cast<FakeChannel *>(window->FindChannelWindow(3))->analysing = true;
    window->action("actThird")->trigger();
    EXPECT_EQ(presenter.lastText(), "第3通道尚有分析没有完成！");
    EXPECT_TRUE(window->action("actThird")->isChecked());
    // A refused close leaves the stored mask unchanged.
    EXPECT_EQ(MyReg::ReadSystemString("OpenChannels", ""), "5");

    static_cast<FakeChannel *>(window->FindChannelWindow(3))->analysing = false;
    window->action("actThird")->trigger();
    // The closed sub-window is deleted later, so pending deletions are flushed before the windows
    // are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mdiChannels(), QList<int>({1}));
    // With channel 3 gone, only bit 1 remains, which stores "1".
    EXPECT_EQ(MyReg::ReadSystemString("OpenChannels", ""), "1");

    window->action("actSecond")->trigger();
    EXPECT_EQ(mdiChannels(), QList<int>({1, 2}));
    // Channels 1 and 2 are the first two bits, which give 3.
    EXPECT_EQ(MyReg::ReadSystemString("OpenChannels", ""), "3");
    // There is no action for channel 9; the call must simply do nothing.
    window->SetChannelActionChecked(9, true);  // other channels do nothing
}

TEST_F(MainWindowTest, MissingOpenChannelsOpensEightAndToggleReadsThree)
{
    // The expected values imply that the toggle reads the missing setting as 3, which is channels
    // 1 and 2. Channel 3's bit is already clear, so turning it off stores "3" again.
    open();
    EXPECT_EQ(mdiChannels(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    window->action("actThird")->trigger();
    EXPECT_EQ(MyReg::ReadSystemString("OpenChannels", ""), "3");
}

TEST_F(MainWindowTest, HexOpenChannelsOpensNinth)
{
    setting("System", "OpenChannels", "1FF");
    open();
    // 1FF has nine set bits, one for each of channels 1 to 9.
    EXPECT_EQ(mdiChannels(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(MainWindowTest, VerticalTileReadsChannelsRowByRow)
{
    setting("System", "OpenChannels", "15");  // channels 1 to 4
    open();
    const QRect area = window->mdiArea()->viewport()->rect();
    const int w = area.width() / 2, h = area.height() / 2;
    for (int channel = 1; channel <= 4; ++channel) {
        QWidget *sub = window->FindChannelWindow(channel)->parentWidget();
        // A 2×2 grid filled row by row: channel 3 has index 2, which gives column 0 and row 1, so
        // its sub-window sits at (0, h).
        EXPECT_EQ(sub->geometry(), QRect(((channel - 1) % 2) * w, ((channel - 1) / 2) * h, w, h)) << channel;
    }
    // Resizing the main window tiles again.
    window->resize(1200, 900);
    const QRect bigger = window->mdiArea()->viewport()->rect();
    // Channel 4 takes the bottom-right quarter of the new viewport.
    EXPECT_EQ(window->FindChannelWindow(4)->parentWidget()->geometry(),
              QRect(bigger.width() / 2, bigger.height() / 2, bigger.width() / 2, bigger.height() / 2));
}

TEST_F(MainWindowTest, ThirtyTwoChannelPanelRunsWindowsOneByOne)
{
    // Driver 26 selects the 32-channel panel instead of the channel menu.
    driver = 26;
    open();
    auto *page = window->findChild<QTabWidget *>("PageControl32Chl");
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(window->findChild<QWidget *>("pnlCheckCtl")->isVisible());
    EXPECT_FALSE(window->menu("mnuChannel")->menuAction()->isVisible());
    EXPECT_EQ(page->tabText(1), "通道B1-B8");
    EXPECT_EQ(dynamic_cast<ChannelWindow *>(window->FindChannelWindow(17))->ChannelNo(), 17);

    // Tab 1 holds channels 9 to 16; its button runs the zero/100 adjustment on them one at a time.
    page->setCurrentIndex(1);
    window->findChild<QPushButton *>("BitBtn3")->click();
    EXPECT_EQ(channelLog, QStringList({"adjust9:0100"}));  // the next one waits for the pause
    PacedSequence &seq = window->panelSequence();
    // The pause between two channels is 100 ms.
    EXPECT_EQ(seq.timer().interval(), 100);
    for (int i = 0; i < 7; ++i)
        seq.advance();
    // Seven advances after the immediate first call reach channel 16, and the success message is
    // still pending.
    EXPECT_EQ(channelLog.size(), 8);
    EXPECT_EQ(channelLog.last(), "adjust16:0100");
    EXPECT_FALSE(presenter.texts().contains("调0/100成功"));
    seq.advance();
    // Only the advance after the last channel shows the success message.
    EXPECT_EQ(presenter.lastText(), "调0/100成功");

    channelLog.clear();
    page->setCurrentIndex(3);
    // Tab 3 holds channels 25 to 32, and its button ends the analysis on each of them in order.
    window->findChild<QPushButton *>("BitBtn4")->click();
    for (int i = 0; i < 8; ++i)
        seq.advance();
    EXPECT_EQ(channelLog.first(), "end25");
    EXPECT_EQ(channelLog.last(), "end32");

    // Other windows hide the panel; the pesticide action shows it again.
    window->ShowChannelPanel(false);
    EXPECT_FALSE(page->isVisible());
    window->action("actCheckPesticide")->trigger();
    EXPECT_TRUE(page->isVisible());
}

TEST_F(MainWindowTest, CloseAsksAboutUnsentAndRefusesWhileAnalysing)
{
    db().ExecSQL("create table if not exists T_VRESULT (ISSEND integer)", true);
    // One result row is still unsent, which is what prompts the exit question.
    db().ExecSQL("insert into T_VRESULT (ISSEND) values (0)", true);
    open();
    // NoNotifyNoupload missing: no question.
    instrument->busy = {3};
    // close() returns false when the window refuses to close.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(presenter.texts(), QStringList({"还有通道正在检测中，不能退出程序！"}));

    presenter.clear();
    setting("systemOptions", "NoNotifyNoupload", "N");
    // The next confirmation is answered No, so the exit is cancelled at the question.
    presenter.answer(false);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(presenter.texts(), QStringList({"您有检测数据没有上传，确定要退出程序吗？"}));

    presenter.clear();
    presenter.answer(true);  // OK to the question, still refused while channel 3 analyses
    EXPECT_FALSE(window->close());
    EXPECT_EQ(presenter.lastText(), "还有通道正在检测中，不能退出程序！");

    presenter.clear();
    instrument->busy.clear();
    // A started live update skips the question even though unsent rows remain.
    window->LiveUpdateStarted = true;  // no question after the live update started
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(presenter.texts().isEmpty());
    // A successful close deactivates the instrument.
    EXPECT_FALSE(instrument->active);
}

TEST_F(MainWindowTest, SettingsRefusedWhileAnalysing)
{
    open();
    instrument->busy = {1};
    window->action("ActSetCheckPesticideOptions")->trigger();
    window->action("actSetDevice")->trigger();
    // One busy channel blocks both settings dialogs, and each gets its own refusal.
    EXPECT_EQ(presenter.texts(), QStringList({"还有通道正在检测中，不能设置检测参数！", "还有通道正在检测中，不能设置设备！"}));
    EXPECT_FALSE(calls.contains(WindowKind::DeviceOptions));

    instrument->busy.clear();
    deviceOptionsOk = true;
    // Activations are counted from here because the window already activated the instrument when
    // it was built.
    const int before = instrument->activations;
    window->action("actSetDevice")->trigger();
    EXPECT_EQ(instrument->activations, before + 1);  // applied again after OK
    window->action("actGreatKind")->trigger();
    // The dictionary action passes the form's class name as its only argument.
    EXPECT_EQ(calls.last(), WindowKind::Dictionary + " TFrmGreatKindDicts");
}

TEST_F(MainWindowTest, UploadGaugeAndNoticeTimers)
{
    open();
    qint64 sent = 0, total = 0;
    // The window reads progress through this static hook, which returns the sent and total counts;
    // TearDown resets it.
    TfrmMain::SetUploadCounters([&] { return qMakePair(sent, total); });
    window->StartUploadGauge();
    EXPECT_TRUE(window->timer(1)->isActive());
    EXPECT_EQ(window->StatusText(1), "开始上传");
    EXPECT_TRUE(window->statusGauge()->isVisible());

    // Three of four sent gives 75 percent.
    sent = 3, total = 4;
    fire(window->timer(1));
    EXPECT_EQ(window->statusGauge()->value(), 75);
    sent = 4;
    fire(window->timer(1));
    EXPECT_EQ(window->statusGauge()->value(), 100);
    // A tick that finds the gauge already full ends the upload.
    fire(window->timer(1));  // full: the upload is over
    EXPECT_FALSE(window->timer(1)->isActive());
    EXPECT_FALSE(window->statusGauge()->isVisible());
    EXPECT_EQ(window->StatusText(3), "数据上传完毕！");

    window->StartUploadGauge();
    // -101 is treated as nothing to send: the gauge stops and the previous status text stays.
    window->UploadResult(-101);  // nothing to send: no failure text
    EXPECT_FALSE(window->timer(1)->isActive());
    EXPECT_EQ(window->StatusText(3), "数据上传完毕！");
    window->StartUploadGauge();
    window->UploadResult(-1);
    EXPECT_EQ(window->StatusText(3), "连接服务器失败！");

    window->noticeBar()->show();
    // One tick of timer 2 hides the notice bar and stops the timer itself.
    window->timer(2)->start();
    fire(window->timer(2));
    EXPECT_FALSE(window->noticeBar()->isVisible());
    EXPECT_FALSE(window->timer(2)->isActive());

    window->CheckKindDownloadProgress(1, 3);
    // One of three truncates 33.3 down to 33.
    EXPECT_EQ(window->statusGauge()->value(), 33);
    window->CheckKindDownloadDone(0);
    EXPECT_EQ(presenter.lastText(), "疫病与监测数据下载完毕！");
}

TEST_F(MainWindowTest, SmallActions)
{
    open();
    // The display name feeds both the title and the help file name checked below.
    QApplication::setApplicationDisplayName("食品质量安全检测平台");
    // The next input box returns "7", which the title then shows as the equipment number.
    presenter.answerInput(QStringLiteral("7"));
    window->action("actSetEquipmentNo")->trigger();
    EXPECT_EQ(window->windowTitle(), "食品质量安全检测平台(第7检测设备)");

    // A missing help file is reported; a server address that is not http(s) is refused and never opened.
    QList<QUrl> opened;
    // The opener captures a local, which TearDown clears before it goes out of scope.
    TfrmMain::SetUrlOpener([&](const QUrl &u) { opened << u; return true; });
    window->action("actSystemHelp")->trigger();
    EXPECT_EQ(presenter.lastText(), "错误(2):食品质量安全检测平台帮助.chm 帮助文件丢失!");
    QString address = "file:///etc/passwd";
    // The handler captures address by reference, so reassigning it changes what the next trigger
    // receives.
    WindowRegistry::instance().registerShow(WindowKind::StationWebSite,
                                            [&](QObject *, const QVariantList &) { return QVariant(address); });
    window->action("actServerAddr")->trigger();
    EXPECT_EQ(presenter.lastText(), "网址无效！");
    EXPECT_TRUE(opened.isEmpty());
    address = "http://station.example/page";
    window->action("actServerAddr")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].host(), "station.example");

    // Actions whose windows are not part of the program yet do nothing.
    window->action("actMBYCheck")->trigger();
    window->action("actAbout")->trigger();

    // The live update without the update program: the message, and the window stays.
    presenter.answer(true);
    window->action("actLiveUpdate")->trigger();
    EXPECT_EQ(presenter.lastText(), "不能连接到服务器，请检查您的网络是否正常！");
    // The flag stays false because no update program is there to start.
    EXPECT_FALSE(window->LiveUpdateStarted);
}

TEST_F(MainWindowTest, LandedWindowsRegister)
{
    // The recorded handlers are removed so that the registry holds only the program's real
    // windows.
    WindowRegistry::instance().clear();
    RegisterProgramWindows();
    EXPECT_TRUE(WindowRegistry::instance().hasShow(WindowKind::Dictionary));
    const QStringList landed = {WindowKind::CheckOthersResult, WindowKind::CheckOthersResultPrefilled,
                                WindowKind::CheckMeatResult, WindowKind::UpdateThread, WindowKind::CheckKindDownload,
                                WindowKind::MessageDownload, WindowKind::Messages, WindowKind::CheckTask,
                                WindowKind::RegionalDownload, WindowKind::LEDExport, WindowKind::StationWebSite,
                                WindowKind::QueryCheckProxy, WindowKind::SampleReg, WindowKind::QueryCheckOthers,
                                WindowKind::StatDaily, WindowKind::QueryStatDaily};
    for (const QString &entry : landed)
        EXPECT_TRUE(WindowRegistry::instance().hasShow(entry)) << entry.toStdString();
    // The check templates open in their own window.
    QString opened;
    // The hook records which form class was built and closes it from the event loop, so the modal
    // run ends by itself.
    TFrmPublicEdit::beforeExec = [&opened](TFrmPublicEdit &form) {
        opened = QString::fromLatin1(form.metaObject()->className());
        QTimer::singleShot(0, &form, [&form] { form.close(); });
    };
    EXPECT_EQ(WindowRegistry::instance().show(WindowKind::Dictionary, nullptr, {QStringLiteral("TFrmCheckModelDict")}),
              QVariant(true));
    // The hook is cleared at once so that no later dialog touches this test's local.
    TFrmPublicEdit::beforeExec = nullptr;
    EXPECT_EQ(opened, QStringLiteral("TFrmCheckModelDict"));
    EXPECT_TRUE(WindowRegistry::instance().hasShow(WindowKind::TMYQ808GCheck));
    // A form class that is not a dictionary of the program opens nothing.
    EXPECT_EQ(WindowRegistry::instance().show(WindowKind::Dictionary, nullptr, {QStringLiteral("TFrmNoSuchDicts")}),
              QVariant(false));
}

TEST_F(MainWindowTest, WindowsShowTheProgramsIcon)
{
    // Sets the application icon and the desktop file name that are checked below.
    Startup::SetDesktopIdentity();
    const QImage icon = QApplication::windowIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(icon.isNull());  // drawn from the program's own resource
    // The desktop groups the windows under the entry that the package installs.
    EXPECT_TRUE(QFile::exists(QStringLiteral(QUILLFIELD_PACKAGING "/") + QGuiApplication::desktopFileName() +
                              QStringLiteral(".desktop")));

    setting("System", "OpenChannels", "1");
    open();
    QMdiSubWindow *child = window->mdiArea()->subWindowList().value(0);
    ASSERT_NE(child, nullptr);
    // Parented to the main window, the dialog takes on the application icon as well.
    QDialog dialog(window.get());
    for (QWidget *w : std::initializer_list<QWidget *>{window.get(), child, &dialog})
        EXPECT_EQ(w->windowIcon().pixmap(32, 32).toImage(), icon) << w->metaObject()->className();
    // The global icon is cleared so that later tests start without it.
    QApplication::setWindowIcon(QIcon());
}

TEST_F(MainWindowTest, DatabaseMaintenanceAsksTheMainWindowsChannels)
{
    WindowRegistry::instance().clear();
    RegisterProgramWindows();
    open();
    // Only channel 3 is busy; the real maintenance windows still have to ask the main window about
    // its channels.
    instrument->busy.insert(3);
    window->action("actDatabaseCompress")->trigger();
    window->action("actDatabaseBackUp")->trigger();
    EXPECT_EQ(presenter.texts(), QStringList({QStringLiteral("还有通道正在检测中，不能进行压缩与修复！"),
                                              QStringLiteral("还有通道正在检测中，不能进行备份！")}));
}

TEST_F(MainWindowTest, TMYQ808GActionOpensTheRecordList)
{
    WindowRegistry::instance().clear();
    RegisterProgramWindows();
    open();
    window->action("actTMYQ808G")->trigger();
    // A QPointer lets the test see whether this list is deleted later.
    QPointer<QObject> list = WindowRegistry::instance().window(WindowKind::TMYQ808GCheck);
    ASSERT_TRUE(list);
    // The list's parent widget is its MDI sub-window.
    auto *sub = qobject_cast<QMdiSubWindow *>(qobject_cast<QWidget *>(list.data())->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    // Shown again, the list is made anew.
    window->action("actTMYQ808G")->trigger();
    // Showing the kind again deletes the old list, while the registry still reports the kind as
    // open.
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(WindowRegistry::instance().isOpen(WindowKind::TMYQ808GCheck));
}

TEST_F(MainWindowTest, OtherMethodsAndDailyReportQueriesOpenFromTheirActions)
{
    WindowRegistry::instance().clear();
    RegisterProgramWindows();
    open();
    // Returns an empty title when no window of the kind is open.
    const auto title = [](const QString &kind) {
        auto *w = qobject_cast<QWidget *>(WindowRegistry::instance().window(kind));
        return w ? w->windowTitle() : QString();
    };
    window->action("actCheckOthersHistory")->trigger();
    QPointer<QObject> others = WindowRegistry::instance().window(WindowKind::QueryCheckOthers);
    ASSERT_TRUE(others);
    EXPECT_EQ(title(WindowKind::QueryCheckOthers), QStringLiteral("其它速测法检测数据查询"));
    // The clenbuterol query replaces it with a window in its own mode.
    window->action("actQueryCheckMeat")->trigger();
    // The query reuses the QueryCheckOthers kind, so the earlier window is destroyed and a new one
    // takes its place.
    EXPECT_TRUE(others.isNull());
    EXPECT_EQ(title(WindowKind::QueryCheckOthers), QStringLiteral("瘦肉精检测结果查询"));
    window->action("ActQueryStatDaily")->trigger();
    EXPECT_EQ(title(WindowKind::QueryStatDaily), QStringLiteral("检测日报数据查询"));
}
