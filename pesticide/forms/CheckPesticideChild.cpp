/*
 * Drives one channel of the pesticide tester as a window: it runs a control phase (state 1) and a
 * sample phase (state 2), plots their readings as Series1 and Series2, and from both derives an
 * inhibition rate that it hands to the result windows. Menu and tool bar actions call
 * SetAnalysisState, which reloads the channel's 0 and 100 values, opens the channel, clears the
 * curves the new run replaces and starts StatusTimer. While that timer runs, ReceiveCheckdata
 * appends converted readings, and each tick ends the phase once the analysis time has passed,
 * through FinishAnalysis or endWithoutReadings. Whether StatusTimer is active is the window's
 * running state; analysisState_, controlDone_, sampleDone_ and resultTaken_ decide which actions
 * are enabled and what the result action does.
 */
#include "pesticide/forms/CheckPesticideChild.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/shell/forms/MainWindowLink.h"
#include "foundation/widgets/MdiHost.h"
#include "foundation/widgets/OwnMenuKeys.h"
#include "foundation/shell/forms/PlayAudio.h"
#include "instruments/CheckResultProc.h"
#include "instruments/DATACheckerTypes.h"
#include "instruments/DeviceOptionsRules.h"
#include "pesticide/ContrastLibrary.h"
#include "pesticide/CurvePoints.h"
#include "pesticide/InhibitionRate.h"
#include "pesticide/PesticideSettings.h"
#include "pesticide/forms/ContrastCurveLibrary.h"
#include "pesticide/forms/CurveChart.h"
#include "pesticide/forms/SetCheckTimer.h"
#include "platform/Presenter.h"
#include "platform/ReportDocument.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// Period of the status timer in milliseconds. StatusTimerTimer also subtracts it from the elapsed
// time, so with a 180000 ms analysis started at tick 0, the phase ends on the first tick at or
// after 180300 ms.
constexpr int StatusInterval = 300;
// Frames of the running animation in status panel 1; frame 0 is shown while idle.
constexpr int AnimationFrames = 8;

// Function-local static, so the default player is built on first use and one player serves every
// channel window; SetPromptPlayer replaces it for all of them.
TFrmCheckPesticideChild::PromptPlayer &promptPlayer()
{
    static TFrmCheckPesticideChild::PromptPlayer player = [](QWidget *owner, const QString &name) {
        TfrmPlayAudio::PlayAudioPrompt(owner, name);
    };
    return player;
}

// Draws seven grey dots on a circle of radius 5.5 around the centre of a 16x16 pixmap and paints
// dot `frame` green. Dot i sits at angle 2π(i-1)/7, so frame 1 lights the dot at (13.5, 8). Frame
// 0 matches no dot and draws them all grey, which is the idle picture.
QPixmap animationPixmap(int frame)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 1; i < AnimationFrames; ++i) {
        const double angle = 2 * M_PI * (i - 1) / (AnimationFrames - 1);
        const QPointF c(8 + 5.5 * std::cos(angle), 8 + 5.5 * std::sin(angle));
        p.setBrush(frame == i ? QColor(0, 128, 0) : QColor(200, 200, 200));
        p.drawEllipse(c, 1.8, 1.8);
    }
    return pm;
}

// Copies the series' points into a QVector for the rate and window calculations.
QVector<QPointF> pointsOf(const QLineSeries *series)
{
    const QList<QPointF> points = series->points();
    return QVector<QPointF>(points.begin(), points.end());
}

// The attached instrument's driver type wins; without one, the type in the settings is used.
int driverType()
{
    if (MainInstrument *instrument = MainInstrument::attached())
        return instrument->DriverType();
    return SettingsInstrument().DriverType();
}

}  // namespace

// An empty player puts the default back, so callers never leave promptPlayer() without a target.
void TFrmCheckPesticideChild::SetPromptPlayer(PromptPlayer player)
{
    promptPlayer() = player ? std::move(player) : [](QWidget *owner, const QString &name) {
        TfrmPlayAudio::PlayAudioPrompt(owner, name);
    };
}

// ---------------------------------------------------------------------------------------------------------------
// Creation

TFrmCheckPesticideChild *TFrmCheckPesticideChild::ShowCheckPesticideChild(QWidget *parent, int channelNo)
{
    // Each channel has at most one window. An open window found under the channel's key is
    // returned as it is, without reloading its control or changing its state.
    const QString key = WindowRegistry::channelKey(WindowKind::CheckPesticideChild, channelNo);
    if (auto *existing = qobject_cast<TFrmCheckPesticideChild *>(WindowRegistry::instance().window(key)))
        return existing;
    // Only a parent whose object name starts with "FlowPanel" keeps the window as a child; any
    // other window has no parent and goes to the MDI area.
    const bool embedded = parent && parent->objectName().startsWith(QLatin1String("FlowPanel"));
    auto *w = new TFrmCheckPesticideChild(channelNo, embedded ? parent : nullptr);
    if (embedded) {
        // Each embedded window takes a quarter of the screen's width less 4 and half its height
        // less 88: 476x452 on a 1920x1080 screen. Without a primary screen, 1024x768 is assumed,
        // giving 252x296.
        const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
        w->resize(screen.width() / 4 - 4, screen.height() / 2 - 88);
    }
    // The last control is loaded before the window is set idle, so SetAnalysisState(0) closes the
    // channel and enables the actions for whatever controlDone_ that load left.
    ContrastCurveLibrary::AutoLoadLastContrast(*w);
    w->SetAnalysisState(0);
    if (embedded)
        w->show();
    else
        MdiHost::add(w);
    return w;
}

// Builds the widgets first, then registers under the channel key; the destructor unregisters under
// the same key.
TFrmCheckPesticideChild::TFrmCheckPesticideChild(int channelNo, QWidget *parent)
    : QWidget(parent), channelNo_(channelNo)
{
    setObjectName(QStringLiteral("FrmCheckPesticideChild"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("第%1检测仪").arg(channelNo));
    buildForm();
    WindowRegistry::instance().markOpen(WindowRegistry::channelKey(WindowKind::CheckPesticideChild, channelNo), this);
    if (QMdiArea *area = MdiHost::area())
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
            if (sub && sub->widget() == this)
                showMainStatus();
        });
    // Outside an MDI sub-window, there is no activation signal, so focus entering the window shows
    // its main status instead. Focus moving in or out of the chart view also switches the chart's
    // border.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (now && (now == this || isAncestorOf(now)) && !qobject_cast<QMdiSubWindow *>(parentWidget()))
            showMainStatus();
        if (old == ChartView1 || now == ChartView1)
            showFocus(now == ChartView1);
    });
}

// Unregisters with `this`, so only this window's entry is closed under the key.
TFrmCheckPesticideChild::~TFrmCheckPesticideChild()
{
    WindowRegistry::instance().markClosed(WindowRegistry::channelKey(WindowKind::CheckPesticideChild, channelNo_),
                                          this);
}

// Creates a named action, registers it in actions_ for the lookups in updateIdleActions and the
// Begin/End methods, and runs its handler under a guard. An AppError is shown to the operator; any
// other std::exception is only logged under the action's name.
QAction *TFrmCheckPesticideChild::addAction(const QString &name, const QString &caption, const QString &shortcut,
                                            void (TFrmCheckPesticideChild::*handler)())
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) {
        a->setShortcut(QKeySequence(shortcut));
        // Several channel windows carry the same F8 to F11 keys; limited to the window and its
        // children, each key reaches only the window that holds the focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    QWidget::addAction(a);
    connect(a, &QAction::triggered, this, [this, handler, name] {
        // No exception leaves an action.
        try {
            (this->*handler)();
        } catch (const AppError &e) {
            MyApp::ShowError(e.message(), this);
        } catch (const std::exception &e) {
            Mylog::WriteQuietly(QString::fromUtf8(e.what()), name);
        }
    });
    actions_.insert(name, a);
    return a;
}

void TFrmCheckPesticideChild::buildForm()
{
    // The layout has no margins or spacing, so a small tiled window gives all its room to the
    // menu, tool bar, chart and value lines.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    addAction(QStringLiteral("actBeginContrast"), QStringLiteral("开始对照分析"), QStringLiteral("F9"),
              &TFrmCheckPesticideChild::actBeginContrastExecute);
    addAction(QStringLiteral("actBeginSample"), QStringLiteral("开始样品分析"), QStringLiteral("F10"),
              &TFrmCheckPesticideChild::actBeginSampleExecute);
    addAction(QStringLiteral("actBeginMark"), QStringLiteral("开始样品农药标定"), QStringLiteral("F11"),
              &TFrmCheckPesticideChild::actBeginMarkExecute);
    addAction(QStringLiteral("actEnd"), QStringLiteral("结束分析"), QString(), &TFrmCheckPesticideChild::actEndExecute);
    addAction(QStringLiteral("actCheckResult"), QStringLiteral("检测结果"), QString(),
              &TFrmCheckPesticideChild::actCheckResultExecute);
    addAction(QStringLiteral("actSavePicture"), QStringLiteral("保存图谱"), QString(),
              &TFrmCheckPesticideChild::actSavePictureExecute);
    addAction(QStringLiteral("actPrintPicture"), QStringLiteral("图谱打印"), QString(),
              &TFrmCheckPesticideChild::actPrintPictureExecute);
    addAction(QStringLiteral("actSaveContrast"), QStringLiteral("保存对照样例"), QString(),
              &TFrmCheckPesticideChild::actSaveContrastExecute);
    addAction(QStringLiteral("ActSaveSTDContrast"), QStringLiteral("保存标准对照样例"), QString(),
              &TFrmCheckPesticideChild::actSaveSTDContrastExecute);
    addAction(QStringLiteral("actLoadContrast"), QStringLiteral("装入对照样例"), QStringLiteral("F8"),
              &TFrmCheckPesticideChild::actLoadContrastExecute);
    addAction(QStringLiteral("actSetTimer"), QStringLiteral("定时器设置"), QString(),
              &TFrmCheckPesticideChild::actSetTimerExecute);
    addAction(QStringLiteral("actAdjust0"), QStringLiteral("调0"), QString(), &TFrmCheckPesticideChild::actAdjust0Execute);
    addAction(QStringLiteral("actAdjust100"), QStringLiteral("调100"), QString(),
              &TFrmCheckPesticideChild::actAdjust100Execute);

    // Menu order of the actions. The tool bar follows the same order but leaves out the picture
    // and timer actions.
    const QStringList order = {QStringLiteral("actBeginContrast"), QStringLiteral("actBeginSample"),
                               QStringLiteral("actBeginMark"),     QStringLiteral("actEnd"),
                               QStringLiteral("actAdjust0"),       QStringLiteral("actAdjust100"),
                               QStringLiteral("actCheckResult"),   QStringLiteral("actSaveContrast"),
                               QStringLiteral("ActSaveSTDContrast"), QStringLiteral("actLoadContrast"),
                               QStringLiteral("actSavePicture"),   QStringLiteral("actPrintPicture"),
                               QStringLiteral("actSetTimer")};
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *operations = menuBar_->addMenu(QStringLiteral("操作(&O)"));
    operations->setObjectName(QStringLiteral("mnuOperation"));
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const QString &name : order) {
        operations->addAction(actions_.value(name));
        // The picture and timer actions have menu entries only.
        if (name != QLatin1String("actSavePicture") && name != QLatin1String("actPrintPicture")
            && name != QLatin1String("actSetTimer"))
            toolBar_->addAction(actions_.value(name));
    }
    // As the layout's menu bar, it sits above all the layout's items.
    layout->setMenuBar(menuBar_);
    layout->addWidget(toolBar_);

    const CurveChart chart =
        CurveChart::Make(QStringLiteral("检测数据图谱"), QStringLiteral("采样时刻(s)"), QStringLiteral("透射比(τ)"));
    // Series1 holds the control curve and Series2 the sample curve everywhere in this window;
    // "---" is their legend text while they are empty.
    Chart1 = chart.chart;
    Series1 = chart.series1;
    Series2 = chart.series2;
    axisX_ = chart.axisX;
    axisY_ = chart.axisY;
    Series1->setName(QStringLiteral("---"));
    Series2->setName(QStringLiteral("---"));
    Chart1->legend()->setVisible(true);
    Chart1->legend()->setAlignment(Qt::AlignRight);
    ChartView1 = new QChartView(Chart1, this);
    ChartView1->setObjectName(QStringLiteral("ChartView1"));
    ChartView1->setRenderHint(QPainter::Antialiasing);
    ChartView1->setFrameShape(QFrame::NoFrame);  // a frame takes its pixels from a small chart
    layout->addWidget(ChartView1, 1);
    // The chart is the window's stop: activating the window, or clicking it among the 32 of a page, puts the focus
    // there (the tool bar's buttons take no focus), and its border shows it. While the focus is in the window its own
    // 操作(&O) answers Alt+O; F8 to F11 stay the actions' keys.
    ChartView1->setFocusPolicy(Qt::StrongFocus);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(ChartView1);
    // The chart's own border is kept before any focus change, so showFocus can put it back when
    // the focus leaves.
    unfocusedBorder_ = Chart1->backgroundPen();
    OwnMenuKeys::Install(this, menuBar_);

    // Eight windows tiled on a small screen leave each about 335 pixels: too little for the panels side by side.
    // The state, its animation and the point counts go to the corner of the menu bar, which holds one menu only,
    // and the control's and the sample's values get a line each beneath the chart.
    const int widths[8] = {30, 25, 30, 175, 30, 175, 40, 50};
    const QString texts[8] = {QStringLiteral("状态"), QString(), QStringLiteral("对照"), QString(),
                              QStringLiteral("样品"), QString(), QString(), QString()};
    // Panel indexes: 0 is the "状态" caption, 1 the animation, 2 and 4 the "对照" and "样品" captions, 3
    // and 5 the control's and sample's values, 6 and 7 the control and sample point counts ("C12",
    // "S12"). Other methods address panels by these numbers.
    for (int i = 0; i < 8; ++i) {
        auto *label = new QLabel(texts[i]);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The point counts keep room for four digits, so that growing counts never need more room than the menu bar
        // gave its corner.
        const int counts = i >= 6 ? label->fontMetrics().horizontalAdvance(QStringLiteral("S0000")) : 0;
        label->setMinimumWidth(std::max(widths[i], counts));
        if (i == 1)
            label->setAlignment(Qt::AlignCenter);
        panels_ << label;
    }
    StatusHead = new QWidget(menuBar_);
    StatusHead->setObjectName(QStringLiteral("StatusHead"));
    auto *head = new QHBoxLayout(StatusHead);
    head->setContentsMargins(0, 0, 4, 0);
    // Only the state, the animation and the two counts go to the corner.
    for (const int i : {0, 1, 6, 7})
        head->addWidget(panels_[i]);
    menuBar_->setCornerWidget(StatusHead, Qt::TopRightCorner);

    // Grid beneath the chart: row 0 is the red notice across both columns, rows 1 and 2 hold the
    // control's and sample's caption and value; column 1 stretches so the values take the rest of
    // the width.
    StatusBar1 = new QFrame(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto *lines = new QGridLayout(StatusBar1);
    lines->setContentsMargins(4, 0, 4, 0);
    lines->setVerticalSpacing(0);
    StatusNotice = new QLabel(StatusBar1);
    StatusNotice->setObjectName(QStringLiteral("StatusNotice"));
    StatusNotice->setWordWrap(true);
    QPalette warning = StatusNotice->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    StatusNotice->setPalette(warning);
    StatusNotice->hide();
    lines->addWidget(StatusNotice, 0, 0, 1, 2);
    lines->addWidget(panels_[2], 1, 0);
    lines->addWidget(panels_[3], 1, 1);
    lines->addWidget(panels_[4], 2, 0);
    lines->addWidget(panels_[5], 2, 1);
    lines->setColumnStretch(1, 1);
    layout->addWidget(StatusBar1);

    // Active only while an analysis runs. IsAnalysing, closeEvent, updateIdleActions and
    // repaintStatus all read the running state from it.
    StatusTimer = new QTimer(this);
    StatusTimer->setObjectName(QStringLiteral("StatusTimer"));
    StatusTimer->setInterval(StatusInterval);
    // Timer work gets the same guard as the actions: an AppError is shown, other exceptions are
    // logged under "StatusTimer".
    connect(StatusTimer, &QTimer::timeout, this, [this] {
        try {
            StatusTimerTimer();
        } catch (const AppError &e) {
            MyApp::ShowError(e.message(), this);
        } catch (const std::exception &e) {
            Mylog::WriteQuietly(QString::fromUtf8(e.what()), QStringLiteral("StatusTimer"));
        }
    });
    // With the timer stopped, this draws the idle frame and sets the idle actions; sample, mark
    // and save control stay disabled until a control is done or loaded.
    repaintStatus();
    updateIdleActions();
}

void TFrmCheckPesticideChild::showEvent(QShowEvent *event)
{
    // Re-read at each show: the standard-control save appears only when the system setting
    // CanEditSTDContrast is "Y"; a missing setting counts as "N" and hides it.
    actions_.value(QStringLiteral("ActSaveSTDContrast"))
        ->setVisible(MyReg::ReadSystemString(QStringLiteral("CanEditSTDContrast"), QStringLiteral("N"))
                     == QLatin1String("Y"));
    QWidget::showEvent(event);
}

void TFrmCheckPesticideChild::closeEvent(QCloseEvent *event)
{
    // A running analysis keeps the window open, with a warning naming the channel.
    if (StatusTimer->isActive()) {
        MyApp::ShowWarning(QStringLiteral("第%1通道尚有分析没有完成！").arg(channelNo_), this);
        event->ignore();
        return;
    }
    // On close, the main window's action for this channel is unchecked and the remaining windows
    // are re-tiled.
    MainWindowLink::SetChannelActionChecked(channelNo_, false);
    MainWindowLink::TileWindowsVerticallyLater();
    event->accept();
}

// ---------------------------------------------------------------------------------------------------------------
// State

bool TFrmCheckPesticideChild::IsAnalysing() const
{
    return StatusTimer->isActive();
}

void TFrmCheckPesticideChild::updateIdleActions()
{
    // Rules: starting a control, viewing results, pictures, loading a control and the timer need
    // an idle window; sample, mark and the control saves also need a finished or loaded control;
    // ending needs a run. The 0 and 100 adjustments are offered only while a control runs, since
    // Adjust reads the last control point.
    const bool running = StatusTimer->isActive();
    const bool idle = !running;
    auto set = [this](const char *name, bool on) { actions_.value(QLatin1String(name))->setEnabled(on); };
    set("actBeginContrast", idle);
    set("actBeginSample", idle && controlDone_);
    set("actBeginMark", idle && controlDone_);
    set("actEnd", running);
    set("actCheckResult", idle);
    set("actSavePicture", idle);
    set("actPrintPicture", idle);
    set("actSaveContrast", idle && controlDone_);
    set("ActSaveSTDContrast", idle && controlDone_);
    set("actLoadContrast", idle);
    set("actSetTimer", idle);
    set("actAdjust0", running && analysisState_ == 1);
    set("actAdjust100", running && analysisState_ == 1);
}

// Starts or stops the run. Both ways clear the averager; firstPoint_ is set at start, so the first
// reading restarts the stored points and records the first transmittance. startTick_ is taken only
// at start and is the base of the elapsed time.
void TFrmCheckPesticideChild::enableActions(bool running)
{
    if (running)
        StatusTimer->start();
    else
        StatusTimer->stop();
    firstPoint_ = running;
    averager_.clear();
    if (running)
        startTick_ = Clock::monotonicMs();
    updateIdleActions();
}

void TFrmCheckPesticideChild::closeChannel()
{
    // Without an attached instrument there is nothing to close. A close that throws is only
    // logged, so stopping never fails on the instrument.
    MainInstrument *instrument = MainInstrument::attached();
    if (!instrument)
        return;
    try {
        instrument->CloseChannel(channelNo_);
    } catch (const std::exception &e) {
        Mylog::WriteQuietly(QString::fromUtf8(e.what()), QStringLiteral("CloseChannelError"));
    }
}

bool TFrmCheckPesticideChild::openChannel()
{
    // A missing instrument is raised as an exception, so it takes the same log and message path as
    // a refusal from the instrument.
    MainInstrument *instrument = MainInstrument::attached();
    try {
        if (!instrument)
            throw std::runtime_error("No instrument is attached");
        instrument->OpenChannel(channelNo_);
        return true;
    } catch (const std::exception &e) {
        // The component's own words go to the log; the operator reads them in Chinese, a port with its cause.
        const QString text = QString::fromUtf8(e.what());
        Mylog::WriteQuietly(text, QStringLiteral("OpenChannelError"));
        // The cause is found by substrings of the instrument's English message: the four-channel
        // refusal and the driver-type refusal get their own texts; any other error is shown as a
        // port failure.
        if (text.contains(QLatin1String("FourChannels Type can't operate CHN5~CHN8!"))) {
            MyApp::ShowInfo(QStringLiteral("四通道测定仪请从1~4通道开始检测!"), this);
        } else if (text.contains(QLatin1String("Current DriverType"))) {
            MyApp::ShowWarning(QStringLiteral("当前设置的设备不支持此通道操作！"), this);
        } else {
            // A component that could not open its port at the start refuses as inactive: the port's failure is
            // the cause.
            const QString fault = instrument ? instrument->LinkFault() : QString();
            MyApp::ShowWarning(MainInstrument::PortFailureText(
                                   QStringLiteral("串口打开失败！请检查串口设置或是否已被其它程序占用！"),
                                   fault.isEmpty() ? text : fault),
                               this);
        }
        return false;
    }
}

void TFrmCheckPesticideChild::SetAnalysisState(int state)
{
    // Set before anything else, so the error paths below can reset it to 0.
    analysisState_ = state;
    try {
        // The channel's 0 and 100 values are reloaded on every change of state, so values saved by
        // Adjust take effect at the next start or stop.
        const auto values = PesticideSettings::LoadAdjustValues(channelNo_);
        value0_ = values.value0;
        value100_ = values.value100;
    } catch (const AppError &e) {
        // A stored value that is no number ends the change; the window stays idle.
        analysisState_ = 0;
        if (StatusTimer->isActive())
            closeChannel();
        enableActions(false);
        repaintStatus();
        MyApp::ShowError(e.message(), this);
        return;
    }
    // A start with unusable 0 and 100 values is warned about. A sample is refused outright, while
    // a control goes on with the stored values reset to 0 and 100, so the operator can run it and
    // use 调0 and 调100 on its readings.
    if ((state == 1 || state == 2) && !ChannelReadings::CalibrationUsable(value0_, value100_)) {
        MyApp::ShowWarning(QStringLiteral("您的残留农药检测系统矫正有误，请您重新调整0值和调整100值！"), this);
        if (state == 2) {
            // Nothing was opened: the window stays idle.
            analysisState_ = 0;
            return;
        }
        PesticideSettings::ResetAdjustValues(channelNo_);
        value0_ = 0;
        value100_ = 100;
    }
    // Analysis time in milliseconds, read at each state change; StatusTimerTimer compares elapsed_
    // with it.
    analysisTime_ = PesticideSettings::ReadAnalysisTimeMs();

    // Going idle: elapsed time is reset, the channel closed, the timer stopped and the animation
    // set to its idle frame. The main status is touched only when this window is the active one,
    // so one channel never overwrites another's.
    if (state == 0) {
        elapsed_ = 0;
        closeChannel();
        enableActions(false);
        repaintStatus();
        if (isActiveChannelWindow())
            showMainStatus();
        return;
    }
    // A start the instrument refuses changes nothing: the loaded control and its curve stay.
    if (!openChannel()) {
        analysisState_ = 0;
        updateIdleActions();
        return;
    }
    // A new run starts clean: a control clears both curves with their values and counts, a sample its own.
    if (state == 1) {
        Series1->clear();
        Series2->clear();
        controlDone_ = false;
        sampleDone_ = false;
        for (const int panel : {3, 6})
            setPanel(panel, QString());
    } else {
        Series2->clear();
        sampleDone_ = false;
    }
    for (const int panel : {5, 7})
        setPanel(panel, QString());
    // A new run also allows a fresh result to be taken and reported.
    resultTaken_ = false;
    updateLegend(Series1);
    updateLegend(Series2);
    // The x axis spans from 0 to TimeAxisEnd of the analysis time in seconds and the control's
    // last time. For a sample run this keeps the whole control in view; for a control run Series1
    // is empty, so 0 is passed.
    const double lastControlTime = Series1->count() ? Series1->at(Series1->count() - 1).x() : 0;
    axisX_->setRange(0, ChannelReadings::TimeAxisEnd(double(analysisTime_) / 1000, lastControlTime));
    // Any earlier stop notice is cleared at a start; it stays until then.
    ShowStopNotice(QString());
    // Runs last: only after the channel is open and the curves cleared does the timer start and
    // the run's first reading become possible.
    enableActions(true);
}

void TFrmCheckPesticideChild::StopAnalysis()
{
    SetAnalysisState(0);
    repaintStatus();
}

void TFrmCheckPesticideChild::endWithoutReadings()
{
    // Not done: a control without a curve enables no sample, a sample without points gives no rate. Told without a
    // box, as a stopped analysis is: nobody may be at the station.
    ChannelReadings::EmptyPhase phase;
    phase.channel = channelNo_;
    phase.sample = analysisState_ == 2;
    const int type = driverType();
    phase.instrument = DeviceOptionsRules::InstrumentName(type);
    const auto known = driverTypeFromOrdinal(type);
    // A driver type without a known name is shown as its number.
    phase.driverType = known ? driverTypeName(*known) : QString::number(type);
    SetAnalysisState(0);
    repaintStatus();
    // Refused frames are read after the channel was closed, so they count the whole phase.
    if (MainInstrument *instrument = MainInstrument::attached())
        phase.refusedBlocks = instrument->RefusedFrames();
    // The same notice goes to the window's notice line and to panel 3 of the main status bar, and
    // its log form is written.
    const QString notice = ChannelReadings::EmptyPhaseNotice(phase, Clock::now().time());
    ShowStopNotice(notice);
    MainWindowLink::SetStatusText(3, notice);
    Mylog::WriteQuietly(ChannelReadings::EmptyPhaseLog(phase), ChannelReadings::EmptyPhaseCategory());
}

void TFrmCheckPesticideChild::FinishAnalysis()
{
    // Ends the current phase according to analysisState_; an idle window does nothing.
    switch (analysisState_) {
    case 1:
        SetAnalysisState(0);
        repaintStatus();
        // A finished control with points is saved by date automatically once the window is idle.
        if (controlDone_ && Series1->count() > 0)
            ContrastCurveLibrary::SaveContrastCurve(*this, ContrastCurveLibrary::SaveMode::ByDate);
        break;
    case 2:
        if (sampleDone_) {
            SetAnalysisState(0);
            try {
                // A rate that cannot be computed leaves rate_ at -1 and shows the error; no result
                // window opens.
                rate_ = CalcInhibitionRate();
            } catch (const AppError &e) {
                rate_ = -1;
                MyApp::ShowError(e.message(), this);
                return;
            }
            // Shows or stores the result with the rate just made.
            actCheckResultExecute();
        } else {
            const QString question =
                calibrationMode_ ? QStringLiteral("第%1通道样品农药标定还没有完成，您想结束分析吗？").arg(channelNo_)
                                 : QStringLiteral("第%1通道样品分析还没有完成，您想结束分析吗？").arg(channelNo_);
            // The question's modal loop lets the status timer run, so the phase may have finished
            // meanwhile. The state is checked again before stopping, so a sample that completed
            // during the question is not dropped.
            if (MyApp::AskYesNo(question, this) && analysisState_ == 2 && !sampleDone_)
                SetAnalysisState(0);
        }
        break;
    default:
        break;
    }
}

void TFrmCheckPesticideChild::StatusTimerTimer()
{
    // A tick queued before the timer was stopped does nothing.
    if (!StatusTimer->isActive())
        return;
    // Cycles frames 1 to 7: after 7 comes 1, since 7+1 reaches AnimationFrames. Frame 0 is used
    // only while idle.
    animationFrame_ = animationFrame_ + 1 >= AnimationFrames ? 1 : animationFrame_ + 1;
    repaintStatus();
    // Elapsed time counts from one interval after the start, measured on the monotonic clock.
    elapsed_ = Clock::monotonicMs() - (startTick_ + StatusInterval);
    if (elapsed_ >= analysisTime_) {
        const QLineSeries *phase = analysisState_ == 1 ? Series1 : analysisState_ == 2 ? Series2 : nullptr;
        // A phase whose time passed without a single plotted point ends as empty and is not marked
        // done.
        if (phase && phase->count() == 0) {
            endWithoutReadings();
        } else {
            // The done flag is set before FinishAnalysis, which reads it to decide between saving
            // the control or computing the rate and asking the operator.
            if (analysisState_ == 1)
                controlDone_ = true;
            else if (analysisState_ == 2)
                sampleDone_ = true;
            FinishAnalysis();
        }
    }
    if (isActiveChannelWindow())
        showMainStatus();
}

// ---------------------------------------------------------------------------------------------------------------
// Readings

void TFrmCheckPesticideChild::ReceiveCheckdata(double &x, double &y)
{
    // Nothing is plotted until averager_ accepts the reading as a point. It is cleared at each
    // start and stop, so no average spans two runs.
    if (!averager_.add(x, y))
        return;
    // With unusable 0 and 100 values, readings are logged and dropped instead of plotted.
    if (!ChannelReadings::CalibrationUsable(value0_, value100_)) {
        Mylog::WriteQuietly(QStringLiteral("100值与0值之差小于10！"), QStringLiteral("ErrorLog"));
        return;
    }
    // y is turned into transmittance in place, so the caller also sees the converted value.
    y = ChannelReadings::Transmittance(y, value0_, value100_);
    if (analysisState_ == 1) {
        // The first point of a run records the first transmittance, which PhaseText compares with
        // each later one, and empties the stored points of the same kind, so the stored table
        // holds only this run.
        if (firstPoint_) {
            firstControlT_ = y;
            firstPoint_ = false;
            ClearCurvePoints(1);
        }
        Series1->append(x, y);
        // Stores the point just appended with its index, so the stored table follows the series
        // point by point.
        StoreCurvePoint(1);
        setPanel(3, ChannelReadings::PhaseText(firstControlT_, y));
        setPanel(6, QStringLiteral("C%1").arg(Series1->count()));
        updateLegend(Series1);
    } else if (analysisState_ == 2) {
        if (firstPoint_) {
            firstSampleT_ = y;
            firstPoint_ = false;
            ClearCurvePoints(2);
            // A first sample transmittance below 10 gives the pigment warning once per run, since
            // firstPoint_ is cleared here.
            if (y < 10)
                warnPigmentLater();
        }
        Series2->append(x, y);
        StoreCurvePoint(2);
        setPanel(5, ChannelReadings::PhaseText(firstSampleT_, y));
        setPanel(7, QStringLiteral("S%1").arg(Series2->count()));
        updateLegend(Series2);
    } else {
        return;
    }
    // When a reading passes the end of the x axis, the axis grows with TimeAxisEnd of the analysis
    // time and that reading's time.
    if (x > axisX_->max())
        axisX_->setMax(ChannelReadings::TimeAxisEnd(double(analysisTime_) / 1000, x));
}

void TFrmCheckPesticideChild::warnPigmentLater()
{
    // Shown once control is back in the event loop, so that readings arriving meanwhile are taken as usual.
    QTimer::singleShot(0, this, [this] {
        MyApp::ShowWarning(QStringLiteral("第%1通道样品采样点透过率小于10， 请选择去除色素干扰功能！").arg(channelNo_),
                           this);
    });
}

void TFrmCheckPesticideChild::StoreCurvePoint(int kind)
{
    // kind 1 is the control (Series1); any other kind is the sample (Series2).
    QLineSeries *series = kind == 1 ? Series1 : Series2;
    if (series->count() == 0)
        return;
    // Stores the last point under its index: the third point of a curve is stored as index 2.
    const QPointF p = series->at(series->count() - 1);
    CurvePoints::Store(kind == 1 ? CurvePoints::Kind::Control : CurvePoints::Kind::Sample, channelNo_,
                       int(series->count() - 1), p.x(), p.y());
}

void TFrmCheckPesticideChild::ClearCurvePoints(int kind)
{
    CurvePoints::Clear(kind == 1 ? CurvePoints::Kind::Control : CurvePoints::Kind::Sample, channelNo_);
}

QVector<QPointF> TFrmCheckPesticideChild::ControlPoints() const
{
    return pointsOf(Series1);
}

QVector<QPointF> TFrmCheckPesticideChild::SamplePoints() const
{
    return pointsOf(Series2);
}

bool TFrmCheckPesticideChild::SaveContrastCurve(bool byDate, const QString &name, bool silent, const QDate &date)
{
    ContrastLibrary::SaveRequest request;
    request.channel = channelNo_;
    request.byDate = byDate;
    request.name = name;
    request.date = date;
    request.silent = silent;
    // True only when the library reports the control as saved; every other outcome is false.
    return ContrastLibrary::SaveControl(request) == ContrastLibrary::SaveOutcome::Saved;
}

void TFrmCheckPesticideChild::LoadContrastCurve(const QString &id, bool isStandard, double rf)
{
    // A curve the library cannot load changes nothing in the window.
    const auto loaded = ContrastLibrary::LoadCurve(channelNo_, id, isStandard, rf);
    if (!loaded)
        return;
    // A loaded control replaces both curves, and the sample's done and taken flags, so no result
    // can mix it with an earlier sample.
    Series1->clear();
    Series2->clear();
    sampleDone_ = false;
    resultTaken_ = false;
    for (const QPointF &p : loaded->points)
        Series1->append(p);
    firstControlT_ = loaded->points.first().y();
    setPanel(3, ChannelReadings::PhaseText(firstControlT_, loaded->points.last().y()));
    setPanel(6, QStringLiteral("C%1").arg(Series1->count()));
    updateLegend(Series1);
    updateLegend(Series2);
    if (loaded->points.last().x() > axisX_->max())
        axisX_->setMax(ChannelReadings::TimeAxisEnd(double(analysisTime_) / 1000, loaded->points.last().x()));
    // Whether the loaded control counts as done comes from the library's copied flag;
    // SetAnalysisState(0) then closes the channel and enables the actions accordingly.
    controlDone_ = loaded->copied;
    SetAnalysisState(0);
}

bool TFrmCheckPesticideChild::AutoLoadLastContrast()
{
    // Returns false when the library offers no control, or when it names a control that is
    // missing; otherwise returns whether the loaded control counts as done.
    const auto last = ContrastLibrary::AutoLoadChoice(channelNo_);
    if (!last)
        return false;
    if (last->missing) {
        // Told on the channel's notice line (until its next analysis), instead of a channel silently without control.
        ShowStopNotice(ContrastLibrary::MissingCurveText());
        return false;
    }
    LoadContrastCurve(last->id, last->isStandard, last->rf);
    return controlDone_;
}

// ---------------------------------------------------------------------------------------------------------------
// Rate and adjustment

void TFrmCheckPesticideChild::GetContrastWindow(double &xFrom, double &xTo) const
{
    // The common window takes the control's time range from the stored points table and the
    // sample's points from the live series.
    const auto w = InhibitionRate::CommonWindow(CurvePoints::TimeRange(CurvePoints::Indicator(CurvePoints::Kind::Control, channelNo_)),
                                                SamplePoints());
    xFrom = w.xFrom;
    xTo = w.xTo;
}

double TFrmCheckPesticideChild::CalcSlopeFromTable(const QString &indicator, double xFrom, double xTo) const
{
    // The control's slope is computed from the stored points table for this channel.
    return CurvePoints::SlopeFromTable(CurvePoints::Indicator(indicator, channelNo_), xFrom, xTo);
}

double TFrmCheckPesticideChild::CalcSlopeFromSeries(const QString &indicator, double xFrom, double xTo) const
{
    // The slope over the window comes from the live series: Series1 for "C", Series2 for any other
    // indicator.
    return InhibitionRate::SlopeOfPoints(indicator == QLatin1String("C") ? ControlPoints() : SamplePoints(), xFrom,
                                         xTo);
}

double TFrmCheckPesticideChild::CalcInhibitionRate()
{
    InhibitionRate::Inputs in;
    // The rate uses the control's slope from the stored table and the sample's slope from the live
    // series, both over the same common window.
    GetContrastWindow(in.window.xFrom, in.window.xTo);
    in.controlSlope = CalcSlopeFromTable(QStringLiteral("C"), in.window.xFrom, in.window.xTo);
    in.sampleSlope = CalcSlopeFromSeries(QStringLiteral("S"), in.window.xFrom, in.window.xTo);
    in.firstSampleT = firstSampleT_;
    // The pigment correction is on only when SystemOptions/AutoFixCheckrate is "Y"; a missing
    // value counts as "N".
    in.pigmentCorrection =
        MyReg::ReadString(QStringLiteral("SystemOptions"), QStringLiteral("AutoFixCheckrate"), false, QStringLiteral("N"))
        == QLatin1String("Y");
    in.reagentFactor = PesticideSettings::ReadReagentFactor();
    const InhibitionRate::Outcome out = InhibitionRate::Compute(in);
    // A failed control is warned about, but the rate from Compute is still returned.
    if (out.controlFailed)
        MyApp::ShowWarning(QStringLiteral("第%1通道对照完全失效,请重新做对照分析!").arg(channelNo_), this);
    return out.rate;
}

void TFrmCheckPesticideChild::Adjust(const QString &which)
{
    // Uses the last control transmittance, so nothing happens without a control point.
    if (Series1->count() == 0)
        return;
    const double t = Series1->at(Series1->count() - 1).y();
    // The transmittance is turned back into a raw value with the current 0 and 100 values and
    // saved for "0" or "100"; value0_ and value100_ change only when the next state change reloads
    // them.
    const double raw = ChannelReadings::RawOf(t, value0_, value100_);
    PesticideSettings::SaveAdjustValues(channelNo_, which, value0_, raw);
    // A quiet adjustment saves the value without sounds or message boxes.
    if (QuietAdjust)
        return;
    if (which == QLatin1String("0"))
        playPrompt(QStringLiteral("Adjust0%1").arg(channelNo_));
    else if (which == QLatin1String("100"))
        playPrompt(QStringLiteral("Adjust100%1").arg(channelNo_));
    MyApp::ShowInfo(QStringLiteral("调") + which + QStringLiteral("成功！"), this);
}

void TFrmCheckPesticideChild::AdjustQuietly(const QString &text)
{
    // The earlier flag is restored on both a normal return and a thrown exception, so nested quiet
    // calls keep the outer setting.
    const bool quiet = QuietAdjust;
    QuietAdjust = true;
    try {
        Adjust(text);
    } catch (...) {
        QuietAdjust = quiet;
        throw;
    }
    QuietAdjust = quiet;
}

void TFrmCheckPesticideChild::actCheckResultExecute()
{
    // Only a control and a sample that both ran their time give a result; no rate is ever made up. Before that the
    // operator learns which analysis has not finished; a result already handed over is not asked for again.
    if (!(controlDone_ && sampleDone_)) {
        if (!resultTaken_)
            MyApp::ShowInfo(ChannelReadings::ResultPendingText(channelNo_, controlDone_, calibrationMode_), this);
        return;
    }
    if (calibrationMode_) {
        // A calibration rate is judged and never saved as a result: the operator is told when it
        // is too high or too low, and an acceptable rate opens the measure window with the rate.
        const auto verdict = InhibitionRate::JudgeCalibrationRate(rate_);
        if (verdict == InhibitionRate::CalibrationVerdict::TooHigh) {
            MyApp::ShowError(QStringLiteral("农药标样浓度过大,抑制率超过70!请重新调整标样浓度,再次开始分析!"), this);
        } else if (verdict == InhibitionRate::CalibrationVerdict::TooLow) {
            MyApp::ShowError(QStringLiteral("农药标样浓度过小,抑制率低于30!请重新调整标样浓度,再次开始分析!"), this);
        } else {
            const auto stored =
                WindowRegistry::instance().show(WindowKind::PesticideMeasure, this, {QString(), rate_});
            if (stored && stored->toBool())
                takeResult();
        }
        return;
    }
    const InhibitionRate::Provider provider = InhibitionRate::ProviderForDriver(driverType());
    // A negative rate, as left by a failed calculation, gives no result window.
    if (rate_ < 0) {
        MyApp::ShowInfo(QStringLiteral("检测结果无效！"), this);
        return;
    }
    // With SystemOptions/FinishAutoSave "Y", the result is saved without a window or prompt; a
    // missing value counts as "N".
    if (MyReg::ReadString(QStringLiteral("SystemOptions"), QStringLiteral("FinishAutoSave"), false, QStringLiteral("N"))
        == QLatin1String("Y")) {
        ResultRecord record;
        record.Channel = QString::number(channelNo_);
        record.UserID = MyApp::UserID();
        record.Rate = rate_;
        record.TimeDo = Clock::now();
        record.ProviderType = provider.name;
        if (TCheckResultProc().AutoSaveResult(record, 0))
            takeResult();
        return;
    }
    // The pass or fail prompt is played before the result window opens.
    const bool passed = PesticideSettings::IsPassed(rate_, PesticideSettings::ReadPassRateThreshold());
    playPrompt((passed ? QStringLiteral("ResultY%1") : QStringLiteral("ResultN%1")).arg(channelNo_));
    const auto saved = WindowRegistry::instance().show(WindowKind::CheckResult, this,
                                                       {channelNo_, false, rate_, -1, provider.kind, 0});
    // Only a window that reports the result as saved takes it.
    if (saved && saved->toBool())
        takeResult();
}

void TFrmCheckPesticideChild::takeResult()
{
    // Clearing sampleDone_ stops the same sample from being reported twice; resultTaken_ then
    // keeps the check-result action silent until a new run starts.
    sampleDone_ = false;
    resultTaken_ = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Actions

void TFrmCheckPesticideChild::BeginContrast()
{
    // Goes through the action, so these calls get the same exception guard as the menu and keys.
    actions_.value(QStringLiteral("actBeginContrast"))->trigger();
}

void TFrmCheckPesticideChild::BeginSample()
{
    actions_.value(QStringLiteral("actBeginSample"))->trigger();
}

void TFrmCheckPesticideChild::EndAnalysis()
{
    actions_.value(QStringLiteral("actEnd"))->trigger();
}

void TFrmCheckPesticideChild::actBeginContrastExecute()
{
    SetAnalysisState(1);
    // The prompt is played after the state change, with the channel number in its name.
    playPrompt(QStringLiteral("cpContrast%1").arg(channelNo_));
}

void TFrmCheckPesticideChild::actBeginSampleExecute()
{
    // A plain sample run leaves calibration mode, so its result goes to the result window and not
    // to the measure window.
    calibrationMode_ = false;
    SetAnalysisState(2);
    playPrompt(QStringLiteral("cpSample%1").arg(channelNo_));
}

void TFrmCheckPesticideChild::actBeginMarkExecute()
{
    // A calibration run is a sample run with calibrationMode_ set; it plays no prompt.
    calibrationMode_ = true;
    SetAnalysisState(2);
}

void TFrmCheckPesticideChild::actEndExecute()
{
    FinishAnalysis();
    playPrompt(QStringLiteral("AnalysisEnd"));
}

void TFrmCheckPesticideChild::actAdjust0Execute()
{
    Adjust(QStringLiteral("0"));
}

void TFrmCheckPesticideChild::actAdjust100Execute()
{
    Adjust(QStringLiteral("100"));
}

void TFrmCheckPesticideChild::actSetTimerExecute()
{
    TFrmSetCheckTimer::ShowSetCheckTimer(this);
}

void TFrmCheckPesticideChild::actLoadContrastExecute()
{
    // The browser's channel is the channel number folded into 1 to 8: channel 9 gives 1, channel 8
    // gives 8.
    ContrastCurveLibrary::ShowCurveBrowser(*this, (channelNo_ - 1) % 8 + 1);
}

void TFrmCheckPesticideChild::actSaveContrastExecute()
{
    if (Series1->count() == 0) {
        MyApp::ShowInfo(QStringLiteral("当前通道没有对照可以保存！"), this);
        return;
    }
    ContrastCurveLibrary::SaveContrastCurve(*this, ContrastCurveLibrary::SaveMode::Interactive);
}

void TFrmCheckPesticideChild::actSaveSTDContrastExecute()
{
    ContrastCurveLibrary::SaveContrastCurve(*this, ContrastCurveLibrary::SaveMode::Standard);
}

void TFrmCheckPesticideChild::actSavePictureExecute()
{
    // Pictures go to the "检测图谱" folder under the application path, created when it does not exist.
    const QString folder = MyApp::AppPath() + QStringLiteral("检测图谱");
    QDir().mkpath(folder);
    FileRequest request;
    request.title = QStringLiteral("保存图谱");
    request.directory = folder;
    request.filter = QStringLiteral("位图文件(*.bmp)|*.bmp");
    request.defaultExt = QStringLiteral("bmp");
    QString file = Presenter::current().saveFileName(request);
    if (file.isEmpty())
        return;
    // A name without a suffix gets ".bmp", since the grab is saved as BMP.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".bmp");
    if (!ChartView1->grab().save(file, "BMP"))
        MyApp::ShowError(QStringLiteral("保存图谱失败：") + file, this);
}

void TFrmCheckPesticideChild::actPrintPictureExecute()
{
    if (!MyApp::AskYesNo(QStringLiteral("要打印图谱吗？"), this))
        return;
    QPrinter printer;
    // The print queue shows the job as the chart of this channel at this moment.
    printer.setDocName(ReportJob::Name(
        QStringLiteral("检测数据图谱"),
        {QStringLiteral("第%1通道 %2").arg(channelNo_).arg(Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm")))}));
    QPainter painter;
    // A printer that is not valid, or that the painter cannot begin on, is logged and reported,
    // and nothing is printed.
    if (!printer.isValid() || !painter.begin(&printer)) {
        Mylog::WriteQuietly(QStringLiteral("The chart cannot be printed: no usable printer"), QStringLiteral("PrintError"));
        MyApp::ShowError(QStringLiteral("打印机设置错误，请检测您是否正确安装了打印机！"), this);
        return;
    }
    const QPixmap picture = ChartView1->grab();
    const QRect page = painter.viewport();
    // The chart's picture is scaled to the page keeping its aspect ratio and drawn at the page's
    // top-left: a 400x300 grab on a 4800x6000 viewport prints as 4800x3600.
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), picture);
    painter.end();
}

void TFrmCheckPesticideChild::playPrompt(const QString &name)
{
    PlayPrompt(this, name);
}

void TFrmCheckPesticideChild::PlayPrompt(QWidget *owner, const QString &name)
{
    // Prompts sound only when the application uses audio; the current prompt player does the
    // playing.
    if (MyApp::UseAudio())
        promptPlayer()(owner, name);
}

// ---------------------------------------------------------------------------------------------------------------
// Status

void TFrmCheckPesticideChild::setPanel(int panel, const QString &text)
{
    // Every panel change also refreshes the status bar's tool tip, since StatusHint reads panels 3
    // and 5.
    panels_[panel]->setText(text);
    StatusBar1->setToolTip(StatusHint());
}

QString TFrmCheckPesticideChild::PanelText(int panel) const
{
    // An index outside the panels gives an empty text.
    return panel >= 0 && panel < panels_.size() ? panels_[panel]->text() : QString();
}

void TFrmCheckPesticideChild::ShowStopNotice(const QString &text)
{
    StatusNotice->setText(text);
    // The notice line takes room only while it has text; an empty text hides it.
    StatusNotice->setVisible(!text.isEmpty());
}

QString TFrmCheckPesticideChild::StopNotice() const
{
    return StatusNotice->text();
}

QString TFrmCheckPesticideChild::StatusHint() const
{
    // The hint is built from the control's and the sample's values, with the sample phase marked
    // during a sample run.
    return ChannelReadings::StatusHint(PanelText(3), PanelText(5), analysisState_ == 2);
}

void TFrmCheckPesticideChild::repaintStatus()
{
    // While idle, the animation stays on frame 0, so a stopped window shows no running dot.
    if (!StatusTimer->isActive())
        animationFrame_ = 0;
    panels_[1]->setPixmap(animationPixmap(animationFrame_));
    StatusBar1->setToolTip(StatusHint());
}

void TFrmCheckPesticideChild::updateLegend(QLineSeries *series)
{
    if (series->count() == 0) {
        series->setName(QStringLiteral("---"));
        return;
    }
    // The legend names the last point's value rounded to three decimals; an empty series shows
    // "---".
    const double y = series->at(series->count() - 1).y();
    series->setName(ChannelReadings::LegendText(NumberText::general(NumberText::rounded(y, 3))));
}

void TFrmCheckPesticideChild::showFocus(bool focused)
{
    // A focused chart gets a 3-pixel border in the palette's highlight colour; otherwise the
    // border kept at build time returns.
    Chart1->setBackgroundPen(focused ? QPen(palette().color(QPalette::Highlight), 3) : unfocusedBorder_);
}

bool TFrmCheckPesticideChild::isActiveChannelWindow() const
{
    // The window counts as active when its MDI sub-window is the active one, or when the focus is
    // in it or any of its children.
    if (QMdiArea *area = MdiHost::area()) {
        if (QMdiSubWindow *sub = area->activeSubWindow(); sub && sub->widget() == this)
            return true;
    }
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void TFrmCheckPesticideChild::showMainStatus()
{
    // Panel 4 of the main status bar shows this channel's values only while it runs; an idle
    // channel blanks it.
    MainWindowLink::SetStatusText(
        4, StatusTimer->isActive() ? ChannelReadings::MainStatusText(PanelText(3), PanelText(5)) : QString());
}
