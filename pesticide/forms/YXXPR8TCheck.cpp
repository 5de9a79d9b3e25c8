/*
 * Drives a YXXPR-8T instrument run from an MDI window. The toolbar actions, instrument readings,
 * command acknowledgements and both timers each make one call into Yxxpr8tRun and then sync(),
 * which copies the run's enabled actions, status text, clock and timer states onto the widgets.
 * The run sends its commands through yxSend to the main window's attached instrument, and it
 * reports new results through a callback that refreshes the grid model. A panel edits the run's
 * Deviation after Yxxpr8tRules checks the text, and saving hands the current channel's result to
 * the check result entry.
 */
#include "pesticide/forms/YXXPR8TCheck.h"

#include "pesticide/forms/CheckResult.h"

#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/text/NumberText.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/MdiHost.h"
#include "foundation/widgets/StatusPanels.h"
#include "foundation/widgets/ToolBarButton.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
// The main window's instrument: the commands of the run.
void yxSend(Yxxpr8tRun::Command command)
{
    // Maps each run command onto the attached instrument's call; with no instrument it throws, and
    // the exception leaves through whichever run method issued the command.
    MainInstrument *instrument = MainInstrument::attached();
    if (!instrument)
        throw std::runtime_error("No instrument component is attached");
    switch (command) {
    case Yxxpr8tRun::Command::Connect: instrument->SendYXXPR8TConnect(); break;
    case Yxxpr8tRun::Command::Read: instrument->PollYXXPR8T(); break;
    case Yxxpr8tRun::Command::Blank: instrument->SendYXXPR8TBlank(); break;
    }
}

// Copies one of the run's timer states onto a QTimer: the tag is always stored, an inactive state
// or byHand stops it, and otherwise it restarts only when idle or when the state's start count
// differs from the count stored on the timer; e.g. starts staying 3 across two syncs leaves it
// running, while 4 restarts it with the state's interval.
void yxMirror(QTimer *timer, const Yxxpr8tRun::TimerState &state, bool byHand)
{
    timer->setProperty("tag", state.tag);
    if (!state.active || byHand) {
        timer->stop();
        return;
    }
    // A timer that was not started again keeps running (the run clock's ticks).
    if (timer->isActive() && timer->property("starts").toInt() == state.starts)
        return;
    timer->setProperty("starts", state.starts);
    timer->start(state.interval);
}
}  // namespace

// The run is reset before the window is built, and buildWindow must come before sync() because
// sync writes to the actions, status bar, clock label and both timers.
TfrmYXXPR8TCheck::TfrmYXXPR8TCheck(QWidget *parent)
    : QWidget(parent)
    , run_(yxSend)
{
    setObjectName(QStringLiteral("frmYXXPR8TCheck"));
    // Together with markClosed in the destructor, deleting on close means Instance() stops
    // returning this window once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("永旭YXXPR-8T检测"));
    run_.queue().Clear();
    run_.ControlXGD = 0;
    run_.ElapsedSeconds = 0;
    // The callback captures this, so results reported during use refresh the grid and move its
    // current row.
    run_.resultsChanged = [this] { resultsChanged(); };
    buildWindow();
    sync();
    WindowRegistry::instance().markOpen(WindowKind::YXXPR8TCheck, this);
}

TfrmYXXPR8TCheck::~TfrmYXXPR8TCheck()
{
    WindowRegistry::instance().markClosed(WindowKind::YXXPR8TCheck, this);
}

void TfrmYXXPR8TCheck::buildWindow()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [this](const char *name, const QString &caption) {
        return AddToolBarAction(ToolBar1, QLatin1String(name), caption);
    };
    actLink = action("actLink", QStringLiteral("联机"));
    actInit = action("actInit", QStringLiteral("初始化"));
    actControl = action("actControl", QStringLiteral("对照检测"));
    actSample = action("actSample", QStringLiteral("样品检测"));
    actSave = action("actSave", QStringLiteral("保存"));
    actExit = action("actExit", QStringLiteral("退出"));
    btnDeviation = new QPushButton(QStringLiteral("修改误差"), this);
    btnDeviation->setObjectName(QStringLiteral("btnDeviation"));
    btnDeviation->setAutoDefault(false);
    ToolBar1->addWidget(btnDeviation);
    v->addWidget(ToolBar1);

    lblTime = new QLabel(QStringLiteral("00:00"), this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setAlignment(Qt::AlignCenter);
    QFont big = lblTime->font();
    big.setPointSize(28);
    lblTime->setFont(big);
    v->addWidget(lblTime);

    pnlDeviation = new QFrame(this);
    pnlDeviation->setObjectName(QStringLiteral("pnlDeviation"));
    pnlDeviation->setFrameShape(QFrame::StyledPanel);
    auto *dv = new QVBoxLayout(pnlDeviation);
    auto *row = new QHBoxLayout;
    edtDeviation = new QLineEdit(QStringLiteral("0.05"), pnlDeviation);
    edtDeviation->setObjectName(QStringLiteral("edtDeviation"));
    // Texts the pattern lets through are judged again by Yxxpr8tRules::CheckDeviationText when 修改
    // is pressed.
    edtDeviation->setMaxLength(5);
    // Digits and the point only (backspace edits as always).
    edtDeviation->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edtDeviation));
    // The filter shows the range hint only while this field has focus.
    edtDeviation->installEventFilter(this);
    row->addWidget(edtDeviation);
    lblHint = new QLabel(QStringLiteral("建议在0.01到0.1之间"), pnlDeviation);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->hide();
    row->addWidget(lblHint);
    dv->addLayout(row);
    lblExplain = new QLabel(QStringLiteral("当通道内没放入样品，而检测结果显示有样品时，请调大此误差，使检测结果显示无样品"),
                            pnlDeviation);
    lblExplain->setObjectName(QStringLiteral("lblExplain"));
    lblExplain->setWordWrap(true);
    dv->addWidget(lblExplain);
    auto *buttons = new QHBoxLayout;
    btnModify = new QPushButton(QStringLiteral("修改"), pnlDeviation);
    btnModify->setObjectName(QStringLiteral("btnModify"));
    btnCancel = new QPushButton(QStringLiteral("取消"), pnlDeviation);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnModify);
    buttons->addWidget(btnCancel);
    dv->addLayout(buttons);
    pnlDeviation->hide();
    v->addWidget(pnlDeviation);

    // The model reads run_ directly, and currentResult relies on grid rows matching run_.results()
    // by index.
    model_ = new Yxxpr8tResultModel(run_, this);
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(model_);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(cxGrid1, 1);

    StatusBar1 = new TStatusPanels({200}, this);
    v->addWidget(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    timeOut = new QTimer(this);
    timeOut->setObjectName(QStringLiteral("timeOut"));
    resize(640, 520);

    connect(actLink, &QAction::triggered, this, &TfrmYXXPR8TCheck::actLinkExecute);
    connect(actInit, &QAction::triggered, this, &TfrmYXXPR8TCheck::actInitExecute);
    connect(actControl, &QAction::triggered, this, &TfrmYXXPR8TCheck::actControlExecute);
    connect(actSample, &QAction::triggered, this, &TfrmYXXPR8TCheck::actSampleExecute);
    connect(actSave, &QAction::triggered, this, &TfrmYXXPR8TCheck::actSaveExecute);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(btnDeviation, &QPushButton::clicked, this, &TfrmYXXPR8TCheck::btnDeviationClick);
    connect(btnModify, &QPushButton::clicked, this, &TfrmYXXPR8TCheck::btnModifyClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmYXXPR8TCheck::btnCancelClick);
    connect(Timer1, &QTimer::timeout, this, &TfrmYXXPR8TCheck::Timer1Timer);
    connect(timeOut, &QTimer::timeout, this, &TfrmYXXPR8TCheck::timeOutTimer);
    // Changing the current row recomputes whether Save is allowed, and a double click saves
    // through the same checks as the toolbar action.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmYXXPR8TCheck::rowChosen);
    connect(cxGrid1, &QTableView::doubleClicked, this, &TfrmYXXPR8TCheck::actSaveExecute);
}

TfrmYXXPR8TCheck *TfrmYXXPR8TCheck::Instance()
{
    return qobject_cast<TfrmYXXPR8TCheck *>(WindowRegistry::instance().window(WindowKind::YXXPR8TCheck));
}

// Reuses the registered instance when one is open; otherwise it creates a parentless one that
// registers itself. Either way the window is shown maximized in the MDI area.
TfrmYXXPR8TCheck *TfrmYXXPR8TCheck::ShowYXXPR8TCheck(QWidget *owner)
{
    Q_UNUSED(owner)  // MDI children go to the main window's area
    TfrmYXXPR8TCheck *w = Instance();
    if (!w)
        w = new TfrmYXXPR8TCheck;
    MdiHost::showMaximized(w);
    return w;
}

// Every run step is followed by this call, so the actions, status, clock and timers show the run's
// latest state.
void TfrmYXXPR8TCheck::sync()
{
    const Yxxpr8tRun::Actions &a = run_.actions();
    actLink->setEnabled(a.link);
    actInit->setEnabled(a.init);
    actControl->setEnabled(a.control);
    actSample->setEnabled(a.sample);
    actSave->setEnabled(a.save);
    StatusBar1->setPanelText(0, run_.status());
    lblTime->setText(run_.clock());
    yxMirror(Timer1, run_.timer1(), TimersByHand);
    yxMirror(timeOut, run_.timeOut(), TimersByHand);
}

void TfrmYXXPR8TCheck::resultsChanged()
{
    // After the model refreshes, the first row becomes current when there is one.
    model_->refresh();
    if (model_->rowCount() > 0)
        cxGrid1->setCurrentIndex(model_->index(0, 0));
}

const Yxxpr8tChannelResult *TfrmYXXPR8TCheck::currentResult() const
{
    const int row = cxGrid1->currentIndex().row();
    // No current row (-1) or a row past the run's results gives null.
    if (row < 0 || row >= run_.results().size())
        return nullptr;
    return &run_.results()[row];
}

void TfrmYXXPR8TCheck::rowChosen()
{
    // Only a row that resolves writes Save into the run's actions; with no row the earlier value
    // is kept and simply applied again.
    if (const Yxxpr8tChannelResult *r = currentResult())
        run_.actions().save = Yxxpr8tRun::Savable(*r);
    actSave->setEnabled(run_.actions().save);
}

void TfrmYXXPR8TCheck::ReceiveYXXPR8TData(const QVector<double> &values)
{
    // Readings from the instrument go to the run first, and sync then shows whatever state they
    // produced.
    run_.Receive(values);
    sync();
}

void TfrmYXXPR8TCheck::HandleCommandSuccess()
{
    run_.CommandSuccess();
    sync();
}

void TfrmYXXPR8TCheck::actLinkExecute()
{
    run_.Link();
    sync();
}

void TfrmYXXPR8TCheck::actInitExecute()
{
    run_.Initialise();
    sync();
}

void TfrmYXXPR8TCheck::actControlExecute()
{
    // StartRun(false) starts the control run (对照检测); actSampleExecute starts the sample run with
    // true.
    run_.StartRun(false);
    sync();
}

void TfrmYXXPR8TCheck::actSampleExecute()
{
    run_.StartRun(true);
    sync();
}

void TfrmYXXPR8TCheck::Timer1Timer()
{
    run_.Timer1Fired();
    sync();
}

void TfrmYXXPR8TCheck::timeOutTimer()
{
    run_.TimeOutFired();
    sync();
}

void TfrmYXXPR8TCheck::actSaveExecute()
{
    const Yxxpr8tChannelResult *r = currentResult();
    if (!r)
        return;
    // Savable is checked again here because a double click reaches this method whatever the
    // action's enabled state.
    if (!Yxxpr8tRun::Savable(*r)) {
        MyApp::ShowInfo(QStringLiteral("该通道无样品，不能保存！"));
        return;
    }
    // The copy is taken so that a run ending while the entry is open does not change what is
    // saved.
    const Yxxpr8tChannelResult row = *r;  // a run ending while the entry is open does not change what is saved
    // The channel text becomes 0 when it is not a whole number.
    TFrmCheckResult::ShowCheckResultForm(row.channel.toInt(), false, row.rate, -1, 9, 0, this);
}

void TfrmYXXPR8TCheck::btnDeviationClick()
{
    // The panel opens showing the run's current Deviation, not the text last typed.
    edtDeviation->setText(NumberText::general(run_.Deviation));
    pnlDeviation->show();
}

void TfrmYXXPR8TCheck::btnModifyClick()
{
    const QString text = edtDeviation->text().trimmed();
    // On a warning, the field goes back to the current Deviation and nothing is stored.
    if (const auto warning = Yxxpr8tRules::CheckDeviationText(text)) {
        edtDeviation->setText(NumberText::general(run_.Deviation));
        MyApp::ShowWarning(*warning);
        return;
    }
    run_.Deviation = *NumberText::toDouble(text);
    Yxxpr8tRules::WriteDeviation(text);
    pnlDeviation->hide();
    MyApp::ShowInfo(QStringLiteral("修改成功！"));
}

void TfrmYXXPR8TCheck::btnCancelClick()
{
    pnlDeviation->hide();
}

// Shows the range hint only while edtDeviation has focus. No event is consumed here; each one is
// passed on to the base filter.
bool TfrmYXXPR8TCheck::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtDeviation) {
        if (event->type() == QEvent::FocusIn)
            lblHint->show();
        else if (event->type() == QEvent::FocusOut)
            lblHint->hide();
    }
    return QWidget::eventFilter(watched, event);
}
