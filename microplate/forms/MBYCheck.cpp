/*
 * Runs the enzyme-immunoassay test window: a scheme menu, a toolbar of reader commands, a tabbed
 * plate grid with two charts, a calculation memo and a status bar. The test's state lives in
 * session_, built on the MBYMod singleton, so it outlives the window. The window turns the
 * session's outcomes into buttons, charts, memo text and status panels. A test runs in this order:
 * load a scheme (resetGrid), assign samples, read a plate through ReceivePlateData and
 * takeReading, then take a second read that Timer1 sends after the check time. saveTest stores the
 * result, and MayClose offers to save before the window closes.
 */
#include "microplate/forms/MBYCheck.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/text/WinColor.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/MdiHost.h"
#include "foundation/widgets/OwnMenuKeys.h"
#include "foundation/widgets/StatusPanels.h"
#include "foundation/widgets/ToolBarButton.h"
#include "instruments/DATACheckerTypes.h"
#include "microplate/MBYPlatePrint.h"
#include "microplate/MBYSchemeNotifier.h"
#include "microplate/ReaderCommand.h"
#include "microplate/forms/InputSample.h"
#include "microplate/forms/PlateGridView.h"
#include "microplate/forms/Solutions.h"
#include "pesticide/PesticideSettings.h"
#include "platform/DurableFile.h"
#include "platform/Presenter.h"
#include "platform/ReportViewer.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointF>
#include <QResizeEvent>
#include <QScatterSeries>
#include <QTextDocument>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <exception>

namespace {

// The status line while a read no longer matches the layout.
const QString kLayoutChanged = QStringLiteral("样品布局已改变，请重新读取数据");

// Axes that show every point with a little room around it.
void mbyCheckFitAxes(QChart *chart, const QList<QPointF> &points, const QString &xTitle, const QString &yTitle)
{
    // Only the first axis of each direction is adjusted. A chart without value axes there is left
    // as it is.
    auto *x = qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).value(0));
    auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    if (!x || !y)
        return;
    x->setTitleText(xTitle);
    y->setTitleText(yTitle);
    if (points.isEmpty())
        return;
    double x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
    for (const QPointF &p : points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    // Each side gets 5% of the spread, or 1 when all points share a value. For example, x from 0
    // to 10 gives dx 0.5 and the range 0 to 10.5, because a non-negative minimum is never padded
    // below 0.
    const double dx = x1 > x0 ? (x1 - x0) * 0.05 : 1, dy = y1 > y0 ? (y1 - y0) * 0.05 : 1;
    // The room never reaches below 0 where nothing is negative (concentrations, ODs).
    x->setRange(x0 >= 0 ? std::max(0.0, x0 - dx) : x0 - dx, x1 + dx);
    y->setRange(y0 >= 0 ? std::max(0.0, y0 - dy) : y0 - dy, y1 + dy);
}

// A chart of no curve yet: no titles, the axes' first range.
void mbyCheckClearAxes(QChart *chart)
{
    // Every value axis goes back to 0..1, and every axis loses its title.
    for (QAbstractAxis *axis : chart->axes()) {
        axis->setTitleText(QString());
        if (auto *values = qobject_cast<QValueAxis *>(axis))
            values->setRange(0, 1);
    }
}

}  // namespace

// The window deletes itself on close and registers under WindowKind::MBYCheck so Instance can find
// it; the destructor removes that entry. The notifier refills the scheme menu when schemes change
// and rebuilds the grid when the loaded scheme is reloaded.
TfrmMBYCheck::TfrmMBYCheck(QWidget *parent)
    : QWidget(parent)
    , session_(MBYMod::Instance())
{
    setObjectName(QStringLiteral("frmMBYCheck"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("酶联免疫检测"));
    buildWindow();
    fillSchemeMenu();
    WindowRegistry::instance().markOpen(WindowKind::MBYCheck, this);
    connect(&MBYSchemeNotifier::instance(), &MBYSchemeNotifier::solutionsChanged, this,
            &TfrmMBYCheck::fillSchemeMenu);
    connect(&MBYSchemeNotifier::instance(), &MBYSchemeNotifier::solutionReloaded, this, &TfrmMBYCheck::resetGrid);
}

TfrmMBYCheck::~TfrmMBYCheck()
{
    WindowRegistry::instance().markClosed(WindowKind::MBYCheck, this);
}

TfrmMBYCheck *TfrmMBYCheck::Instance()
{
    return qobject_cast<TfrmMBYCheck *>(WindowRegistry::instance().window(WindowKind::MBYCheck));
}

TfrmMBYCheck *TfrmMBYCheck::ShowMBYCheckForm(QWidget *)
{
    // An open window is reused. Otherwise a parentless one is made and handed to the MDI host,
    // which shows it maximized.
    TfrmMBYCheck *window = Instance();
    if (!window)
        window = new TfrmMBYCheck;
    MdiHost::showMaximized(window);
    return window;
}

// ---------------------------------------------------------------------------------------------------------------
// Building

void TfrmMBYCheck::buildWindow()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Each menu has its key; while the focus is in the window its menus answer their keys before the main window's.
    mnuSolutions = MainMenu1->addMenu(QStringLiteral("检测方案(&F)"));
    mnuSolutions->setObjectName(QStringLiteral("mnuSolutions"));
    mnuLoadSolution = mnuSolutions->addMenu(QStringLiteral("载入方案"));
    mnuLoadSolution->setObjectName(QStringLiteral("mnuLoadSolution"));
    actEditSolution = mnuSolutions->addAction(QStringLiteral("编辑方案"));
    actEditSolution->setObjectName(QStringLiteral("actEditSolution"));
    actImportSolution = mnuSolutions->addAction(QStringLiteral("导入方案"));
    actImportSolution->setObjectName(QStringLiteral("actImportSolution"));
    actMBYRecords = MainMenu1->addAction(QStringLiteral("酶免检测记录(&J)"));
    actMBYRecords->setObjectName(QStringLiteral("actMBYRecords"));
    v->setMenuBar(MainMenu1);
    OwnMenuKeys::Install(this, MainMenu1);
    // Scheme files copied into the folder meanwhile are offered as soon as the menu opens.
    connect(mnuLoadSolution, &QMenu::aboutToShow, this, &TfrmMBYCheck::fillSchemeMenu);
    connect(actEditSolution, &QAction::triggered, this, &TfrmMBYCheck::EditSchemesClick);
    connect(actImportSolution, &QAction::triggered, this, &TfrmMBYCheck::ImportSchemeClick);
    connect(actMBYRecords, &QAction::triggered, this, &TfrmMBYCheck::RecordsClick);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolButton8 = AddToolBarButton(ToolBar1, QStringLiteral("ToolButton8"), QStringLiteral("连接仪器"));
    ToolButton4 = AddToolBarButton(ToolBar1, QStringLiteral("ToolButton4"), QStringLiteral("断开联机"));
    ToolButton1 = AddToolBarButton(ToolBar1, QStringLiteral("ToolButton1"), QStringLiteral("新试验"));
    ToolButton6 = AddToolBarButton(ToolBar1, QStringLiteral("ToolButton6"), QStringLiteral("指定样品"));
    ToolButton7 = AddToolBarButton(ToolBar1, QStringLiteral("ToolButton7"), QStringLiteral("振板"));
    ToolButton7->setToolTip(QStringLiteral("不是所有仪器都有振板功能"));
    // Shaking stays disabled until an MK3 link is confirmed in HandleCommandSuccess.
    ToolButton7->setEnabled(false);
    ToolButton2 = AddToolBarButton(ToolBar1, QStringLiteral("ToolButton2"), QStringLiteral("读取数据"));
    ToolButton3 = AddToolBarButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("保存"));
    // Saving stays disabled until a read that the session allows to be saved.
    ToolButton3->setEnabled(false);
    ToolButton5 = AddToolBarButton(ToolBar1, QStringLiteral("ToolButton5"), QStringLiteral("打印"));
    lblTimer = new QLabel(QStringLiteral("0"), ToolBar1);
    lblTimer->setObjectName(QStringLiteral("lblTimer"));
    lblTimer->setToolTip(QStringLiteral("取得第二次吸光度超时，请点击取消"));
    lblTimer->setCursor(Qt::PointingHandCursor);
    // The label has no click signal. The event filter turns a mouse release on it into
    // lblTimerClick, which ends the wait.
    lblTimer->installEventFilter(this);
    // The toolbar action, not the label itself, is hidden and shown; CounterShown reports its
    // visibility.
    timerAction_ = ToolBar1->addWidget(lblTimer);
    timerAction_->setVisible(false);
    v->addWidget(ToolBar1);
    connect(ToolButton8, &QToolButton::clicked, this, &TfrmMBYCheck::ToolButton8Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TfrmMBYCheck::ToolButton4Click);
    connect(ToolButton1, &QToolButton::clicked, this, &TfrmMBYCheck::ToolButton1Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TfrmMBYCheck::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &TfrmMBYCheck::ToolButton7Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TfrmMBYCheck::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmMBYCheck::ToolButton3Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TfrmMBYCheck::ToolButton5Click);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *dataPage = new QWidget(PageControl1);
    dataPage->setObjectName(QStringLiteral("tsData"));
    auto *dataLayout = new QVBoxLayout(dataPage);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    // The grid draws session_.Cells() directly, so changes in the session show without copying.
    strgrdData = new PlateGridView(&session_.Cells(), QStringLiteral("strgrdData"), dataPage);
    dataLayout->addWidget(strgrdData, 1);
    // The legend and the unit of the concentrations sit beside the page tabs, leaving the page's height to the
    // plate.
    auto *legendBox = new QWidget(PageControl1);
    legendBox->setObjectName(QStringLiteral("pnlLegend"));
    auto *legendLine = new QHBoxLayout(legendBox);
    legendLine->setContentsMargins(0, 0, 4, 0);
    lblUnit = new QLabel(legendBox);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    legendLine->addWidget(lblUnit);
    legendLine->addSpacing(12);
    const char *const legendNames[] = {"shpABS", "shpPC", "shpNC", "shpPS", "shpNS", "shpStd", "shpDS", "shpUS"};
    const QStringList legendCaptions{QStringLiteral("空白对照"), QStringLiteral("阳性对照"), QStringLiteral("阴性对照"),
                                     QStringLiteral("阳性样品"), QStringLiteral("阴性样品"), QStringLiteral("标准样品"),
                                     QStringLiteral("可疑样品"), QStringLiteral("未判定样品")};
    for (int i = 0; i < legendCaptions.size(); ++i) {
        auto *swatch = new QLabel(legendBox);
        swatch->setObjectName(QLatin1String(legendNames[i]));
        swatch->setFixedSize(24, 16);
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
        legend << swatch;
        legendLine->addWidget(swatch);
        legendLine->addWidget(new QLabel(legendCaptions[i], legendBox));
        legendLine->addSpacing(8);
    }
    PageControl1->setCornerWidget(legendBox, Qt::TopRightCorner);
    PageControl1->addTab(dataPage, QStringLiteral("数据"));
    PageControl1->addTab(buildChart("OrigenChart", OrigenSeries), QStringLiteral("原始图谱"));
    PageControl1->addTab(buildChart("FittingChart", FittingSeries), QStringLiteral("拟合图谱"));
    // Indices 1 and 2 depend on the order in which the tabs are added above.
    OrigenChart = qobject_cast<QChartView *>(PageControl1->widget(1));
    FittingChart = qobject_cast<QChartView *>(PageControl1->widget(2));
    // The fitted curve is drawn as a line over the standards' points.
    FittingSeries->setPointsVisible(false);
    FittingPoints = new QScatterSeries;
    FittingPoints->setObjectName(QStringLiteral("FittingPointsSeries"));
    FittingPoints->setMarkerSize(8);
    // The scatter series is added after buildChart has created the axes, so it can attach to the
    // fitting chart's first axes and share its scale.
    FittingChart->chart()->addSeries(FittingPoints);
    FittingPoints->attachAxis(FittingChart->chart()->axes(Qt::Horizontal).value(0));
    FittingPoints->attachAxis(FittingChart->chart()->axes(Qt::Vertical).value(0));
    v->addWidget(PageControl1, 1);
    // Without a curve there is nothing to chart.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page != 0 && !session_.Model().CurveFlag)
            PageControl1->setCurrentIndex(0);
    });
    connect(strgrdData, &PlateGridView::cellReleased, this, &TfrmMBYCheck::GridMouseUp);

    memoCalInfo = new QPlainTextEdit(this);
    memoCalInfo->setObjectName(QStringLiteral("memoCalInfo"));
    memoCalInfo->setReadOnly(true);
    memoCalInfo->setFixedHeight(MemoHeight);
    // Rows grow with the lines readings add: the memo gives the plate the room it needs.
    connect(strgrdData->verticalHeader(), &QHeaderView::sectionResized, this, &TfrmMBYCheck::schedulePlateFit);
    v->addWidget(memoCalInfo);

    // Three panels: 0 shows the link state, 1 the check time, 2 the prompts and the layout-changed
    // notice.
    StatusBar1 = new TStatusPanels({150, 100, 50}, this);
    v->addWidget(StatusBar1);

    // Timer1 counts the seconds of the wait for a second reading. Timer2 is a one-second timeout
    // for the MK3 link: HandleCommandSuccess stops it, and otherwise Timer2Timer reports the
    // failure.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMBYCheck::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TfrmMBYCheck::Timer2Timer);
    resize(1000, 700);
}

QChartView *TfrmMBYCheck::buildChart(const char *name, QLineSeries *&series)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    series = new QLineSeries;
    series->setObjectName(QLatin1String(name) + QStringLiteral("Series"));
    series->setPointsVisible(true);
    chart->addSeries(series);
    auto *x = new QValueAxis;
    auto *y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    auto *view = new QChartView(chart, PageControl1);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void TfrmMBYCheck::fillSchemeMenu()
{
    mnuLoadSolution->clear();
    for (const QString &name : MBYMod::ListSolutions()) {
        // The name itself is the item's data: a caption is only shown ("&" would mark a shortcut).
        QAction *item = mnuLoadSolution->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(name);
        connect(item, &QAction::triggered, this, [this, name] { LoadSchemeClick(name); });
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Showing, the grid and the status

void TfrmMBYCheck::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The setup in formShow runs only on the first show, not each time the window is shown again.
    if (!shown_) {
        shown_ = true;
        formShow();
    }
}

void TfrmMBYCheck::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    schedulePlateFit();
}

void TfrmMBYCheck::schedulePlateFit()
{
    // Resizes and row changes within one event-loop pass lead to a single fit.
    if (fitPending_)
        return;
    fitPending_ = true;
    // After the layouts have given the grid its new height.
    QTimer::singleShot(0, this, &TfrmMBYCheck::fitPlate);
}

void TfrmMBYCheck::fitPlate()
{
    fitPending_ = false;
    // Positive when the rows need more height than the grid has, negative when the grid has spare
    // room.
    const int lacking = strgrdData->verticalHeader()->length() + 2 * strgrdData->frameWidth() - strgrdData->height();
    const int least = std::min(MemoHeight, memoCalInfo->fontMetrics().lineSpacing() * 3
                                               + 2 * memoCalInfo->frameWidth()
                                               + int(2 * memoCalInfo->document()->documentMargin()));
    // The memo shrinks by what the plate lacks or grows by its spare room. It never goes below
    // three text lines (itself capped at MemoHeight) or above MemoHeight. For example, a 100-pixel
    // memo beside a plate 30 pixels short becomes 70, unless three lines need more.
    const int height = std::clamp(memoCalInfo->height() - lacking, least, MemoHeight);
    if (height != memoCalInfo->height())
        memoCalInfo->setFixedHeight(height);
}

void TfrmMBYCheck::showUnit()
{
    const QString &unit = session_.Unit();
    // With no unit the label is left empty instead of showing the caption alone.
    lblUnit->setText(unit.isEmpty() ? QString() : QStringLiteral("浓度单位：") + unit);
}

void TfrmMBYCheck::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open when the user cancels or a save fails.
    if (!MayClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TfrmMBYCheck::HasUnsavedRead() const
{
    return session_.HasUnsavedRead();
}

bool TfrmMBYCheck::HasUnsavedWork() const
{
    return HasUnsavedRead();
}

bool TfrmMBYCheck::MayClose()
{
    // The shared unsaved-work prompt is given saveTest as its save action, so "save" there runs
    // the same checks as the toolbar's save button.
    return AskToSave(this, [this] { return saveTest(); });
}

bool TfrmMBYCheck::ConfirmDropRead(const QString &question)
{
    // Asks only when there is an unsaved read; otherwise it returns true at once.
    return !HasUnsavedRead() || MyApp::Confirm(question);
}

bool TfrmMBYCheck::leaveStoredTest()
{
    if (!session_.ViewingStoredTest())
        return true;
    // Nothing of a stored test is read into or saved again: its wells, samples and results are not this test's.
    if (!MyApp::AskYesNo(QStringLiteral("当前显示的是已保存的试验，不能在其上指定样品或读取数据，要按方案开始新试验吗")))
        return false;
    // Answering yes rebuilds the grid for the loaded scheme before the caller goes on.
    resetGrid();
    return true;
}

void TfrmMBYCheck::formShow()
{
    // Cleared first, so a grid is shown only when the model already holds a scheme.
    session_.Cells().Clear();
    // The model outlives the window: a scheme it holds gets its grid.
    if (session_.HasScheme())
        resetGrid();
    // Only the MK3 reader is linked on opening. Timer2 starts only after the link command went
    // out, so a reader that never answers gets Timer2Timer's warning about a second later.
    if (driverType() == int(TDriverType::MK3) && ReaderCommand::Reconnect()
        && command(QStringLiteral("SendMK3Link"), [](MainInstrument &i) { i.SendMK3Link(); }))
        Timer2->start();
    setPanel(1, QStringLiteral("检测时间：%1分钟").arg(PesticideSettings::ReadAnalysisMinutes()));
}

void TfrmMBYCheck::resetGrid()
{
    // Stopping the wait first also cancels any second reading the session expects.
    stopWaiting();
    ToolButton3->setEnabled(false);
    session_.ResetForScheme();
    // Nothing of the previous test stays beside the new grid.
    memoCalInfo->clear();
    printedInformation_.clear();
    storedDate_ = QDateTime();
    OrigenSeries->clear();
    FittingSeries->clear();
    FittingPoints->clear();
    mbyCheckClearAxes(OrigenChart->chart());
    mbyCheckClearAxes(FittingChart->chart());
    // No curve of the new test yet: the plate is shown.
    PageControl1->setCurrentIndex(0);
    showUnit();
    const stSysSolution &s = session_.Model().Solution;
    // The colours are listed in the same order as legendNames (ABS, PC, NC, PS, NS, Std, DS, US),
    // and each is converted with WinColor::ToColor.
    const int colors[] = {s.ABSColor, s.PCColor, s.NCColor, s.PSColor, s.NSColor, s.StdColor, s.DSColor, s.USColor};
    for (int i = 0; i < legend.size(); ++i) {
        QPalette p = legend[i]->palette();
        p.setColor(QPalette::Window, WinColor::ToColor(colors[i]));
        legend[i]->setPalette(p);
    }
}

bool TfrmMBYCheck::CounterShown() const
{
    return timerAction_->isVisible();
}

QColor TfrmMBYCheck::LegendColor(int index) const
{
    // legend.value gives null for an index out of range, which yields an invalid QColor.
    return legend.value(index) ? legend[index]->palette().color(QPalette::Window) : QColor();
}

void TfrmMBYCheck::setPanel(int panel, const QString &text)
{
    StatusBar1->setPanelText(panel, text);
}

QString TfrmMBYCheck::PanelText(int panel) const
{
    return StatusBar1->panelText(panel);
}

bool TfrmMBYCheck::eventFilter(QObject *watched, QEvent *event)
{
    // The release is consumed here, so the label does nothing else with it.
    if (watched == lblTimer && event->type() == QEvent::MouseButtonRelease) {
        lblTimerClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------------
// The reader

int TfrmMBYCheck::driverType() const
{
    return ReaderCommand::DriverType();
}

bool TfrmMBYCheck::command(const QString &operation, const std::function<void(MainInstrument &)> &call)
{
    return ReaderCommand::Run(operation, call);
}

void TfrmMBYCheck::ToolButton8Click()
{
    // MK3 waits for its link to be confirmed, through Timer2 and HandleCommandSuccess. HZTM96H
    // enables reading once its link command is sent, SF510 once the port reconnects, and both stop
    // any running MK3 timeout. Other drivers do nothing.
    switch (TDriverType(driverType())) {
    case TDriverType::MK3:
        if (ReaderCommand::Reconnect()
            && command(QStringLiteral("SendMK3Link"), [](MainInstrument &i) { i.SendMK3Link(); }))
            Timer2->start();
        break;
    case TDriverType::HZTM96H:
        if (ReaderCommand::Reconnect()
            && command(QStringLiteral("SendHZTM96HLink"), [](MainInstrument &i) { i.SendHZTM96HLink(); }))
            ToolButton2->setEnabled(true);
        Timer2->stop();
        break;
    case TDriverType::SF510:
        if (ReaderCommand::Reconnect())
            ToolButton2->setEnabled(true);
        Timer2->stop();
        break;
    default:
        break;
    }
}

void TfrmMBYCheck::HandleCommandSuccess()
{
    // Only a success while the link timeout runs counts as a confirmed link. Later command
    // successes change nothing here.
    if (!Timer2->isActive())
        return;
    Timer2->stop();
    setPanel(0, QStringLiteral("仪器正常联机"));
    setPanel(2, QStringLiteral("请载入方案选择通道开始检测"));
    ToolButton2->setEnabled(true);
    ToolButton7->setEnabled(true);
}

void TfrmMBYCheck::Timer2Timer()
{
    Timer2->stop();
    MyApp::ShowWarning(QStringLiteral("设置仪器计算机控制失败！请确认仪器连接是否正确"));
    ToolButton2->setEnabled(false);
    ToolButton7->setEnabled(false);
    setPanel(0, QStringLiteral("仪器不能正常联机"));
}

void TfrmMBYCheck::ToolButton4Click()
{
    command(QStringLiteral("DisconnectInstrument"), [](MainInstrument &i) { i.DisconnectInstrument(); });
    // The panels and buttons are reset only for MK3. Other drivers still get the disconnect
    // command.
    if (driverType() == int(TDriverType::MK3)) {
        setPanel(0, QStringLiteral("仪器连接已断开"));
        setPanel(2, QStringLiteral("请先连接仪器再开始检测"));
        ToolButton2->setEnabled(false);
        ToolButton7->setEnabled(false);
    }
}

void TfrmMBYCheck::ToolButton7Click()
{
    if (driverType() != int(TDriverType::MK3))
        return;
    // Only the last two characters of the setting are sent: the default "1,10" sends "10".
    const QString parameter = MyReg::ReadSystemString(QStringLiteral("MK3Parameter"), QStringLiteral("1,10"));
    command(QStringLiteral("SendMK3Shake"), [&](MainInstrument &i) { i.SendMK3Shake(parameter.right(2)); });
}

void TfrmMBYCheck::ToolButton2Click()
{
    // Checked in order: a scheme, then leaving a stored test, then at least one assigned sample.
    // Only then is the read sent.
    if (!session_.HasScheme()) {
        MyApp::ShowWarning(QStringLiteral("未载入检测方案"));
        return;
    }
    if (!leaveStoredTest())
        return;
    if (!session_.Model().HasAssignedSamples()) {
        MyApp::ShowWarning(QStringLiteral("未指定样品孔位"));
        return;
    }
    command(QStringLiteral("StartInstrumentRead"), [](MainInstrument &i) { i.StartInstrumentRead(); });
}

// ---------------------------------------------------------------------------------------------------------------
// The test

void TfrmMBYCheck::ToolButton1Click()
{
    if (!session_.HasScheme()) {
        MyApp::ShowWarning(QStringLiteral("未载入检测方案"));
        return;
    }
    resetGrid();
    MyApp::ShowInfo(QStringLiteral("请选择样品布局后，开始检测"));
    memoCalInfo->clear();
}

void TfrmMBYCheck::ToolButton6Click()
{
    if (!session_.HasScheme()) {
        MyApp::ShowWarning(QStringLiteral("未载入检测方案"));
        return;
    }
    if (!leaveStoredTest())
        return;
    const auto answer =
        Presenter::current().inputText(QStringLiteral("选择孔位"), QStringLiteral("样品数"), QStringLiteral("1"));
    if (!answer)
        return;
    const auto count = NumberText::toInteger(*answer);
    if (!count || *count <= 0) {
        MyApp::ShowWarning(QStringLiteral("样品数必须是正整数"));
        return;
    }
    // The whole walk first: a count the plate cannot take assigns nothing.
    const auto positions = session_.WalkPositions(int(std::min<qint64>(*count, Plate::Wells + 1)));
    if (!positions) {
        MyApp::ShowWarning(QStringLiteral("载入方案有误，请检查方案中各参数设置"));
        return;
    }
    // Each position first gets the number after the current entry's, then the dialog. The returned
    // sample becomes the current entry and is assigned even when a cancel has emptied its number.
    for (const MatrixCell &position : *positions) {
        session_.CurrentEntry.SampleNo = MBYCheckSession::NextSampleNo(session_.CurrentEntry.SampleNo);
        sample chosen;
        TfrmInputSample::ShowInputSample(this, session_.CurrentEntry, chosen);
        session_.CurrentEntry = chosen;
        session_.AssignSample(position, chosen);
    }
    afterLayoutChange();
}

void TfrmMBYCheck::GridMouseUp(int gridRow, int gridColumn, Qt::MouseButton button)
{
    // A stored test's wells are only looked at.
    const auto well = MBYPlateCells::WellOf(gridRow, gridColumn);
    if (!well || session_.ViewingStoredTest())
        return;
    const TGridCell *cell = session_.Cells().well(*well);
    if (!cell)
        return;
    const quint8 type = cell->Type;
    // Only sample wells, judged wells and free wells react. Controls, blanks and standards are
    // ignored.
    if (type != TGridCell::Sample && type != TGridCell::JudgedPositive && type != TGridCell::JudgedNegative
        && type != TGridCell::JudgedDoubtful && type != TGridCell::NoVerdict && type != TGridCell::Free)
        return;
    const auto position = session_.SampleOfWell(*well);
    if (!position)
        return;
    if (button == Qt::LeftButton) {
        // A left click on a free well asks for a sample first. On an assigned well the current
        // entry is assigned again. An entry without a number, for example after a cancelled
        // dialog, is not assigned.
        if (type == TGridCell::Free) {
            sample chosen;
            TfrmInputSample::ShowInputSample(this, session_.CurrentEntry, chosen);
            session_.CurrentEntry = chosen;
        }
        if (!session_.CurrentEntry.SampleNo.isEmpty())
            session_.AssignSample(*position, session_.CurrentEntry);
    } else if (button == Qt::RightButton) {
        // A right click frees the sample at that position, whatever its type.
        session_.FreeSample(*position);
    }
    // Every click, even one that changed nothing, refreshes the save button and the stale-read
    // notice.
    afterLayoutChange();
}

void TfrmMBYCheck::ReceivePlateData(const QVector<double> &values, int count)
{
    if (!session_.HasScheme()) {
        MyApp::ShowWarning(QStringLiteral("未载入检测方案"));
        return;
    }
    // A plate the reader sends while a stored test is shown is a new test's, or none.
    if (!leaveStoredTest())
        return;
    // The MK-3 reader sends its plate line by line.
    takeReading(values, count, driverType() == int(TDriverType::MK3));
}

void TfrmMBYCheck::ShowStoredTest(const MBYRecordQuery::StoredTest &test)
{
    if (!session_.HasScheme()) {
        MyApp::ShowWarning(QStringLiteral("未载入检测方案"));
        return;
    }
    // The grid of the test's scheme (its colours), then the test as it was saved; nothing is calculated again.
    resetGrid();
    session_.ShowStoredTest(test);
    showUnit();
    printedInformation_ = test.Information;
    storedDate_ = test.CheckDate;
    // The memo shows plain newlines. printedInformation_ keeps the text as stored for printing.
    memoCalInfo->setPlainText(QString(test.Information).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // A stored test is not stored again.
    ToolButton3->setEnabled(false);
}

void TfrmMBYCheck::HandleReadError(const QString &text)
{
    MyApp::ShowWarning(QStringLiteral("读取检测数据出错\n") + text);
}

void TfrmMBYCheck::stopWaiting()
{
    Timer1->stop();
    seconds_ = 0;
    lblTimer->setText(QStringLiteral("0"));
    timerAction_->setVisible(false);
    // Resets the counter, hides it and cancels the session's second reading, so a late plate is
    // not taken as one.
    session_.CancelSecondReading();
}

bool TfrmMBYCheck::takeReading(const QVector<double> &values, int count, bool rowByRow)
{
    const auto plate = MBYCheckSession::ReadingMatrix(values, count, rowByRow);
    if (!plate) {
        // A plate whose size does not match is logged with its value count and count, then
        // reported.
        Mylog::WriteQuietly(QStringLiteral("A plate of %1 values (count %2) was refused").arg(values.size()).arg(count),
                            QStringLiteral("ReceivePlateData"));
        MyApp::ShowWarning(QStringLiteral("读取检测数据出错"));
        return false;
    }
    MBYCheckSession::Outcome outcome;
    try {
        outcome = session_.TakeReading(*plate);
    } catch (const std::exception &e) {
        const QString text = ErrorText(e);
        Mylog::WriteQuietly(text, QStringLiteral("MBYCalculate"));
        MyApp::ShowError(text);
        // If the session still expects the second reading, the counter keeps running; otherwise
        // the wait ends.
        if (!session_.WaitingForSecondReading())
            stopWaiting();
        // The samples no longer belong to what the model holds.
        ToolButton3->setEnabled(false);
        return false;
    }
    if (outcome == MBYCheckSession::Outcome::FirstReading) {
        // The plate holds a reading not calculated yet: nothing is saved before the second.
        ToolButton3->setEnabled(false);
        // The check time is read again for each wait, so a changed setting applies from the next
        // first reading on.
        analysisMinutes_ = PesticideSettings::ReadAnalysisMinutes();
        seconds_ = 0;
        lblTimer->setText(QStringLiteral("0"));
        timerAction_->setVisible(true);
        Timer1->start();
        return true;
    }
    stopWaiting();
    // Only the layout-changed notice is cleared; any other prompt in panel 2 stays.
    if (PanelText(2) == kLayoutChanged)
        setPanel(2, QString());
    // Charts are redrawn only for a valid test with a curve. Other outcomes keep the previous
    // charts.
    if (outcome == MBYCheckSession::Outcome::Valid && session_.Model().CurveFlag)
        drawCharts();
    showInformation();
    ToolButton3->setEnabled(session_.CanSave());
    if (outcome == MBYCheckSession::Outcome::Valid) {
        const QString report = session_.NoValueReport();
        // The session's report is shown only for a valid test and only when it has text.
        if (!report.isEmpty())
            MyApp::ShowWarning(report);
    }
    return true;
}

void TfrmMBYCheck::showInformation()
{
    printedInformation_ = session_.InformationText();
    memoCalInfo->setPlainText(QString(printedInformation_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TfrmMBYCheck::afterLayoutChange()
{
    ToolButton3->setEnabled(session_.CanSave());
    // A read that still matches the layout leaves the memo and the status as they are.
    if (!session_.ReadIsStale())
        return;
    // The memo names the samples the read did not see.
    showInformation();
    setPanel(2, kLayoutChanged);
}

void TfrmMBYCheck::Timer1Timer()
{
    // The second reading is asked for once, when the count before this tick reaches the check time.
    if (seconds_ == analysisMinutes_ * 60)
        command(QStringLiteral("StartInstrumentRead"), [](MainInstrument &i) { i.StartInstrumentRead(); });
    ++seconds_;
    lblTimer->setText(QString::number(seconds_));
}

void TfrmMBYCheck::lblTimerClick()
{
    stopWaiting();
}

void TfrmMBYCheck::drawCharts()
{
    const stSysSolution &s = session_.Model().Solution;
    // Only fitting kinds 2 to 6 are charted; any other kind leaves the charts unchanged.
    if (s.DataFitting < 2 || s.DataFitting > 6)
        return;
    const ModCalculate &calc = session_.Calc();
    const QList<QPointF> points(calc.CurvePoints.begin(), calc.CurvePoints.end());
    const arrayPointF fitted = MBYCheckSession::FittedCurve(s.DataFitting, s.LogFormat, calc.Coefficients,
                                                            calc.CurvePoints);
    const QList<QPointF> line(fitted.begin(), fitted.end());
    OrigenSeries->replace(points);
    FittingSeries->replace(line);
    FittingPoints->replace(points);
    mbyCheckFitAxes(OrigenChart->chart(), points, calc.XTitle, calc.YTitle);
    // The fitting chart's axes cover both the line and the standards' points, so neither is
    // clipped.
    mbyCheckFitAxes(FittingChart->chart(), line + points, calc.XTitle, calc.YTitle);
}

void TfrmMBYCheck::ToolButton3Click()
{
    saveTest();
}

bool TfrmMBYCheck::saveTest()
{
    // Only a read as it was seen is stored: of numbered samples, for the layout as it is.
    if (const QString refusal = session_.SaveRefusal(); !refusal.isEmpty()) {
        // The session's reason is shown, and saving is disabled until the layout or a read
        // changes.
        MyApp::ShowWarning(refusal);
        ToolButton3->setEnabled(false);
        return false;
    }
    MBYMod &model = session_.Model();
    // A non-zero validity asks first; a "no" returns false, so a close that asked stays open.
    if (model.TestValidity != 0 && !MyApp::AskYesNo(QStringLiteral("不是有效的试验，是否要保存")))
        return false;
    // The same information text shown in the memo is stored with the test.
    if (!model.SaveMBYTest(session_.InformationText())) {
        MyApp::ShowWarning(QStringLiteral("试验保存失败"));
        return false;
    }
    // Marked only after a successful save, so a later close no longer asks.
    session_.MarkSaved();
    ToolButton3->setEnabled(false);
    MyApp::ShowInfo(QStringLiteral("试验保存成功"));
    // The record query lists the new test.
    emit MBYSchemeNotifier::instance().testSaved();
    return true;
}

PreparedReport TfrmMBYCheck::PlateReport() const
{
    // A stored test is printed with the date and time it was saved, a test of this window when it is printed.
    const QDateTime when = session_.ViewingStoredTest() && storedDate_.isValid() ? storedDate_ : Clock::now();
    // The grid's column widths are passed along so the printout spaces its columns like the
    // screen.
    return MBYPlatePrint::Report(session_.Model().SolutionName, when, session_.Cells(),
                                 strgrdData->columnPixels(), printedInformation_, session_.Unit());
}

void TfrmMBYCheck::ToolButton5Click()
{
    // The preview prints through the print dialog and saves a PDF, with or without a printer.
    PreparedReport report = PlateReport();
    ReportViewer::show(report);
}

// ---------------------------------------------------------------------------------------------------------------
// Menus

void TfrmMBYCheck::LoadSchemeClick(const QString &name)
{
    // Asked every time, whether or not a read is unsaved.
    if (!MyApp::AskYesNo(QStringLiteral("载入其它方案前请确认检测数据已保存，要继续吗")))
        return;
    // A failed load keeps the current grid and test.
    if (!session_.Model().LoadSolution(name)) {
        MyApp::ShowWarning(QStringLiteral("方案载入失败"));
        return;
    }
    MyApp::ShowInfo(QStringLiteral("方案载入成功"));
    resetGrid();
}

void TfrmMBYCheck::EditSchemesClick()
{
    TfrmSolutions::ShowSolutions(this);
}

void TfrmMBYCheck::ImportSchemeClick()
{
    FileRequest request;
    request.title = QStringLiteral("导入方案");
    request.filter = QStringLiteral("方案(*.ini)|*.ini");
    const QString file = Presenter::current().openFileName(request);
    if (file.isEmpty())
        return;
    // The file keeps its name inside the scheme folder under the program path.
    const QString folder = MyApp::AppPath() + stSysSolution::Folder() + QLatin1Char('/');
    const QString target = folder + QFileInfo(file).fileName();
    // The copy never overwrites: an existing scheme stays as it is.
    if (!DurableFile::MakeFolder(folder) || !DurableFile::CopyNew(file, target)) {
        Mylog::WriteQuietly(QStringLiteral("%1 was not copied to %2").arg(file, target), QStringLiteral("ImportSolution"));
        MyApp::ShowWarning(QStringLiteral("导入失败，此方案可能已存在"));
        return;
    }
    MyApp::ShowInfo(QStringLiteral("方案导入成功"));
    // The menu is refilled at once, so the imported scheme can be loaded straight away.
    fillSchemeMenu();
}

void TfrmMBYCheck::RecordsClick()
{
    // The record query is opened or raised through the registry, with the top-level window as its
    // owner.
    WindowRegistry::instance().show(WindowKind::MBYCheckQuery, window());
}
