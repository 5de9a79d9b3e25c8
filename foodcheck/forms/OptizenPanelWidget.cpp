/*
 * Builds the Optizen panel's widgets and runs a measurement together with the main window's
 * instrument component. The OptizenPanel in rules_ holds the item choice, the channel ticks and
 * the progress, and showBoxes copies its box states onto the check boxes. For the 2120A a click
 * links and arms the Timer2 watchdog. The link reply calls QueryOptizenItemUnit, and the unit
 * reply calls StartOptizenMeasurement, which measures and starts Timer1. For the 2120 a click
 * stores the choice, links and starts Timer1 at once, and the link reply calls
 * StartOptizenMeasurement. Every instrument call goes through optizenCommand.
 */
#include "foodcheck/forms/OptizenPanelWidget.h"

#include "foundation/settings/AppError.h"
#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/forms/MainWindowLink.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {

// These are the object names of the channel boxes, indexed by box number, with the blank box
// first.
const char *const OptizenBoxNames[OptizenPanel::BoxCount] = {"chkBlank",    "chkChannel1", "chkChannel2",
                                                              "chkChannel3", "chkChannel4", "chkChannel5",
                                                              "chkChannel6", "chkChannel7"};
const QString OptizenLinkFailed = QStringLiteral("仪器连接失败，请检查设备设置和仪器连接！");

// Runs one command of the component; its refusal (or a missing component) is shown and logged. False on refusal.
template <typename F> bool optizenCommand(F &&command)
{
    // A missing component is thrown as a std::runtime_error so that it takes the same log-and-show
    // path as a refused command. Anything that is not a std::exception gets the generic link
    // message.
    try {
        MainInstrument *instrument = MainInstrument::attached();
        if (!instrument)
            throw std::runtime_error("No instrument component is attached");
        command(*instrument);
        return true;
    } catch (const std::exception &e) {
        Mylog::WriteQuietly(ErrorText(e), QStringLiteral("Optizen2120"));
        MyApp::ShowError(ErrorText(e));
    } catch (...) {
        Mylog::WriteQuietly(QStringLiteral("unknown error"), QStringLiteral("Optizen2120"));
        MyApp::ShowError(OptizenLinkFailed);
    }
    return false;
}

}  // namespace

OptizenPanelWidget::OptizenPanelWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlMecasys"));
    auto *layout = new QVBoxLayout(this);

    // makeItemGroup also sets items2120_ through its reference parameter, and the two tabs below
    // set standardItems_ and specialItems_ the same way.
    rgCheckItem = makeItemGroup(QStringLiteral("rgCheckItem"), QStringLiteral("检测项目"), OptizenPanel::Items2120(),
                                items2120_);
    layout->addWidget(rgCheckItem);
    pgctlCheckItem = new QTabWidget(this);
    pgctlCheckItem->setObjectName(QStringLiteral("pgctlCheckItem"));
    pgctlCheckItem->addTab(makeItemGroup(QStringLiteral("rgCheckItem2012A"), QString(), OptizenPanel::StandardItems(),
                                         standardItems_),
                           QStringLiteral("标准项目"));
    pgctlCheckItem->addTab(makeItemGroup(QStringLiteral("rgCheckItem2012B"), QString(), OptizenPanel::SpecialItems(),
                                         specialItems_),
                           QStringLiteral("特殊项目"));
    // Turning the page chooses the checked item of the new page.
    connect(pgctlCheckItem, &QTabWidget::currentChanged, this, [this] { itemChosen(); });
    layout->addWidget(pgctlCheckItem);

    auto *gbChannel = new QGroupBox(QStringLiteral("检测通道"), this);
    gbChannel->setObjectName(QStringLiteral("gbChannel"));
    auto *channels = new QGridLayout(gbChannel);
    for (int b = 0; b < OptizenPanel::BoxCount; ++b) {
        auto *box = new QCheckBox(gbChannel);
        box->setObjectName(QLatin1String(OptizenBoxNames[b]));
        // The boxes fill two columns, so box 5 sits at row 2, column 1, and the two buttons below
        // take row 4.
        channels->addWidget(box, b / 2, b % 2);
        // A user's tick only updates the rules. showBoxes blocks this signal while it writes the
        // ticks back, so no loop forms.
        connect(box, &QCheckBox::toggled, this, [this, b](bool ticked) { rules_.setTicked(b, ticked); });
        boxes_[size_t(b)] = box;
    }
    auto *all = new QPushButton(QStringLiteral("全部通道选择"), gbChannel);
    all->setObjectName(QStringLiteral("btnAllChannel"));
    auto *none = new QPushButton(QStringLiteral("全部通道取消"), gbChannel);
    none->setObjectName(QStringLiteral("btnNoChannel"));
    channels->addWidget(all, 4, 0);
    channels->addWidget(none, 4, 1);
    connect(all, &QPushButton::clicked, this, [this] {
        // The rules decide which boxes the tick reaches, so the boxes are redrawn from them
        // afterwards.
        rules_.tickAll(true);
        showBoxes();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        rules_.tickAll(false);
        showBoxes();
    });
    layout->addWidget(gbChannel);

    btnBeginCheck = new QPushButton(QStringLiteral("开始检测"), this);
    btnBeginCheck->setObjectName(QStringLiteral("btnBeginCheck"));
    connect(btnBeginCheck, &QPushButton::clicked, this, [this] { btnBeginCheckClick(); });
    layout->addWidget(btnBeginCheck);
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setEnabled(false);  // it shows the progress; nobody drags it
    layout->addWidget(TrackBar1);
    lblSecond = new QLabel(this);
    lblSecond->setObjectName(QStringLiteral("lblSecond"));
    layout->addWidget(lblSecond);
    layout->addStretch();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(3000);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
}

QGroupBox *OptizenPanelWidget::makeItemGroup(const QString &name, const QString &title,
                                             const QVector<OptizenPanel::Item> &items, QButtonGroup *&buttons)
{
    auto *group = new QGroupBox(title, this);
    group->setObjectName(name);
    auto *column = new QVBoxLayout(group);
    buttons = new QButtonGroup(group);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i].caption, group);
        buttons->addButton(radio, i);
        column->addWidget(radio);
    }
    // The group starts with its first item checked, so checkedId() is valid before any click. This
    // needs items to be non-empty.
    buttons->button(0)->setChecked(true);
    connect(buttons, &QButtonGroup::idClicked, this, [this] { itemChosen(); });
    return group;
}

void OptizenPanelWidget::Prepare()
{
    // An absent DeviceIndicator reads as 0.
    deviceKind_ = MyReg::ReadSystemInteger(QStringLiteral("DeviceIndicator"), 0);
    rules_ = OptizenPanel(OptizenPanel::ModelOf(deviceKind_));
    const bool is2120 = rules_.model() == OptizenPanel::Model::Optizen2120;
    rgCheckItem->setVisible(is2120);
    pgctlCheckItem->setVisible(!is2120);
    // Nothing emits a change at setup, so on the 2120A the choice is taken from the current page's
    // checked radio here.
    if (!is2120)
        rules_.chooseItem(pgctlCheckItem->currentIndex(),
                          (pgctlCheckItem->currentIndex() == OptizenPanel::SpecialPage ? specialItems_ : standardItems_)
                              ->checkedId());
    // After the kept 2120 choice is restored, the 2120's radio is set to match it. setChecked
    // emits no idClicked, so itemChosen does not run again.
    rules_.restore2120();
    if (is2120)
        items2120_->button(rules_.itemIndex())->setChecked(true);
    showBoxes();
}

void OptizenPanelWidget::itemChosen()
{
    if (rules_.model() == OptizenPanel::Model::Optizen2120) {
        rules_.chooseItem(0, items2120_->checkedId());
    } else {
        const int page = pgctlCheckItem->currentIndex();
        rules_.chooseItem(page, (page == OptizenPanel::SpecialPage ? specialItems_ : standardItems_)->checkedId());
    }
    showBoxes();
}

void OptizenPanelWidget::showBoxes()
{
    for (int b = 0; b < OptizenPanel::BoxCount; ++b) {
        const OptizenPanel::Box &state = rules_.boxes()[size_t(b)];
        QCheckBox *box = boxes_[size_t(b)];
        // QSignalBlocker keeps setChecked from emitting toggled, which would otherwise call
        // setTicked while the rules are being copied.
        const QSignalBlocker quiet(box);
        box->setChecked(state.ticked);
        box->setEnabled(state.enabled);
        box->setText(state.caption);
    }
}

void OptizenPanelWidget::setHistoryEnabled(bool enabled)
{
    // The history action is found by object name, and nothing happens when the main window or the
    // action is absent.
    if (QWidget *main = MainWindowLink::MainWindow())
        if (auto *history = main->findChild<QAction *>(QStringLiteral("actCheckOthersHistory")))
            history->setEnabled(enabled);
}

void OptizenPanelWidget::becomeIdle(bool history)
{
    btnBeginCheck->setEnabled(true);
    if (history)
        setHistoryEnabled(true);
}

void OptizenPanelWidget::EnableBeginCheck()
{
    btnBeginCheck->setEnabled(true);
}

void OptizenPanelWidget::btnBeginCheckClick()
{
    // The window cannot be replaced by another query while it measures.
    setHistoryEnabled(false);
    // The item's stored name is kept for the 2120A only.
    if (rules_.model() == OptizenPanel::Model::Optizen2120A) {
        itemName_ = rules_.item().storedName;
        if (!optizenCommand([](MainInstrument &i) { i.LinkOptizen2120A(); })) {
            becomeIdle(true);
            return;
        }
        // Timer2 warns if no link reply arrives within 3 s. QueryOptizenItemUnit stops it when the
        // reply comes.
        Timer2->start();
        return;
    }
    // The choice is kept in [Optizen2120] before linking, so it is stored even when the link
    // fails.
    rules_.store2120();
    if (!optizenCommand([](MainInstrument &i) { i.LinkOptizen2120(); })) {
        becomeIdle(true);
        return;
    }
    // The 2120's progress runs from the click: its measurement follows the link reply at once.
    rules_.startProgress(rules_.duration(QString()));
    TrackBar1->setRange(0, rules_.progressDuration());
    TrackBar1->setValue(0);
    Timer1->start();
}

void OptizenPanelWidget::QueryOptizenItemUnit()
{
    // The watchdog is stopped first, so a late timeout cannot warn after the link has answered.
    Timer2->stop();
    const QString code = rules_.item().code;
    if (!optizenCommand([&code](MainInstrument &i) { i.QueryOptizen2120AUnit(code); }))
        becomeIdle(true);
}

void OptizenPanelWidget::StartOptizenMeasurement()
{
    btnBeginCheck->setEnabled(false);
    const QString list = rules_.channelList();
    // The empty list is checked before any command is sent. Timer1 is stopped here because the
    // 2120 started it at the click.
    if (list.isEmpty()) {
        Timer1->stop();
        MyApp::ShowInfo(QStringLiteral("没有要检测的通道！"));
        becomeIdle(true);
        return;
    }
    const QString code = rules_.item().code;
    // On the 2120 the progress has been running since the click, so only the measure command is
    // sent, and a refusal stops that progress.
    if (rules_.model() == OptizenPanel::Model::Optizen2120) {
        if (!optizenCommand([&](MainInstrument &i) { i.MeasureOptizen2120(code, list); })) {
            Timer1->stop();
            becomeIdle(true);
        }
        return;
    }
    if (!optizenCommand([&](MainInstrument &i) { i.MeasureOptizen2120A(code, list); })) {
        becomeIdle(true);
        return;
    }
    // On the 2120A the progress starts only now, sized by the duration of the chosen channel list.
    rules_.startProgress(rules_.duration(list));
    TrackBar1->setRange(0, rules_.progressDuration());
    TrackBar1->setValue(0);
    Timer1->start();
}

void OptizenPanelWidget::Timer1Timer()
{
    MainInstrument *instrument = MainInstrument::attached();
    // No attached instrument counts as not pending.
    const bool pending = instrument && instrument->OptizenPending();
    const OptizenPanel::Tick tick = rules_.tick(pending);
    TrackBar1->setValue(rules_.elapsed());
    lblSecond->setText(QString::number(rules_.elapsed()) + QStringLiteral("秒"));
    if (tick == OptizenPanel::Tick::Running)
        return;
    Timer1->stop();
    if (tick == OptizenPanel::Tick::TimedOut) {
        // On a timeout the instrument's pending flag is cleared before the warning, and the
        // history action is enabled again.
        instrument->ClearOptizenPending();
        MyApp::ShowWarning(QStringLiteral("检测超时！"));
        becomeIdle(true);
        return;
    }
    // On any other finished tick only the start button is enabled again, and the history action
    // stays as it was.
    becomeIdle(false);
}

void OptizenPanelWidget::Timer2Timer()
{
    // Stopping the timer makes the watchdog fire once. Only the history action comes back here,
    // and the start button is left as it was.
    Timer2->stop();
    MyApp::ShowWarning(OptizenLinkFailed);
    setHistoryEnabled(true);
}
