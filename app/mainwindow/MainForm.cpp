/*
 * The program's main window. It builds its actions, menus, tool bar and status bars from the
 * MainActions tables, and routes each action either to a handler of its own or to a window opened
 * through WindowRegistry. It owns the instrument component and hands that component routines that
 * call back into the window. It also hosts channel windows, either as MDI children or, for
 * 32-channel drivers, in four tabbed flow panels. Construction runs in a fixed order: attach the
 * instrument, give it the routines, build the form, bind events, then formCreate; formShow follows
 * on the first show. Closing asks, in turn, about unsaved plates, unsent results and busy
 * channels. The shared state is the instance pointer plus two replaceable callbacks, one for the
 * upload counters and one for opening URLs.
 */
#include "app/mainwindow/MainForm.h"

#include "app/mainwindow/CheckerComponent.h"

#include "exchange/DataTransThread.h"
#include "exchange/UpdateProgram.h"
#include "foundation/shell/ChannelWindow.h"
#include "foundation/settings/Clock.h"
#include "foundation/shell/MainActions.h"
#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/shell/PacedSequence.h"
#include "foundation/shell/UnsavedWork.h"
#include "foundation/data/PublicDM.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/shell/forms/MainWindowLink.h"
#include "foundation/widgets/MdiHost.h"
#include "platform/Presenter.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

using MainWindowRules::StartScreen;

namespace {

// The single window that Instance returns. It is set by the constructor and cleared by the
// destructor only while it still points at the window being destroyed.
TfrmMain *g_frmMain = nullptr;

QPair<qint64, qint64> chipCounters()
{
    return {DataTransThread::ChipsDone.load(), DataTransThread::ChipsTotal.load()};
}

// A function-local static, so the default is in place on first use. SetUploadCounters replaces it,
// and passing an empty function restores the chip counters of the upload thread.
std::function<QPair<qint64, qint64>()> &uploadCounters()
{
    static std::function<QPair<qint64, qint64>()> counters = chipCounters;
    return counters;
}

// Likewise a replaceable static. Every URL the window opens (the maker's site, the help file, the
// station page) goes through it.
std::function<bool(const QUrl &)> &urlOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

const QString RegistryKey = QStringLiteral("Software\\VeltroSoft\\PLUMERA");
// Index 0..7 holds the action for channels 1..8. Both ToggleChannel's wiring and
// SetChannelActionChecked look actions up through this table.
const char *ChannelActions[8] = {"actFirst", "actSecond", "actThird", "actFourth",
                                 "actFifth", "actSixth",  "actSeventh", "actEighth"};

// Rethrows the captured exception only to read its text. A std::exception gives its what() string;
// anything else gives a fixed text, so the log always receives a line.
QString exceptionText(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Gives null for widgets that are not channel windows, and for a null widget, which a layout item
// without a widget yields.
ChannelWindow *asChannelWindow(QWidget *widget)
{
    return dynamic_cast<ChannelWindow *>(widget);
}

}  // namespace

// A null component is replaced by the real CheckerComponent, so instrument_ is never null. It is
// attached before buildForm because formCreate, via ApplyDriverSettings, already uses it.
TfrmMain::TfrmMain(std::unique_ptr<InstrumentComponent> component, QWidget *parent)
    : QMainWindow(parent)
    , instrument_(component ? std::move(component) : std::make_unique<CheckerComponent>())
{
    setObjectName(QStringLiteral("frmMain"));
    g_frmMain = this;
    MainInstrument::attach(instrument_.get());
    instrument_->setReadRoutines([this] { StartInstrumentRead(); }, [this] { DisconnectInstrument(); });
    instrument_->setReconnectRoutine([this] { applyDriverSettings(); });
    buildForm();
    bindInstrumentEvents();
    formCreate();
}

// The handlers are emptied first, so an event raised while the members are torn down finds nothing
// to call. The attachment and the MDI area are cleared only if they still belong to this window,
// which leaves a newer window's registration alone.
TfrmMain::~TfrmMain()
{
    // The component outlives this body for a moment: nothing it raises may reach a window being destroyed.
    instrument_->events() = TDATACheckerEvents{};
    instrument_->setReadRoutines({}, {});
    instrument_->setReconnectRoutine({});
    if (MdiHost::area() == mdi_)
        MdiHost::setArea(nullptr);
    if (g_frmMain == this)
        g_frmMain = nullptr;
    if (MainInstrument::attached() == instrument_.get())
        MainInstrument::attach(nullptr);
}

TfrmMain *TfrmMain::Instance()
{
    return g_frmMain;
}

QAction *TfrmMain::action(const QString &name) const
{
    return actions_.value(name);
}

QMenu *TfrmMain::menu(const QString &objectName) const
{
    return menus_.value(objectName);
}

// Timers are numbered from 1: timer(1) is the 100 ms upload timer. Any other n returns null.
QTimer *TfrmMain::timer(int n) const
{
    return n >= 1 && n <= 4 ? timers_[n - 1] : nullptr;
}

void TfrmMain::SetUploadCounters(std::function<QPair<qint64, qint64>()> counters)
{
    uploadCounters() = counters ? std::move(counters) : chipCounters;
}

void TfrmMain::SetUrlOpener(std::function<bool(const QUrl &)> opener)
{
    urlOpener() = opener ? std::move(opener) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

// ---------------------------------------------------------------------------------------------------------------
// The form

void TfrmMain::buildForm()
{
    // A provisional title only; formCreate and formShow each replace it.
    setWindowTitle(QStringLiteral("农产品质量安全检测平台[TAVO研究所]"));
    resize(1024, 768);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The channel panel and page control are created inside buildChannelPanels, so it must run
    // before they are added. The layout stacks them as: button panel, page control, MDI area, red
    // notice bar, with the page control and MDI area sharing the stretch.
    buildChannelPanels();
    layout->addWidget(pnlCheckCtl);
    layout->addWidget(PageControl32Chl, 1);
    mdi_ = new QMdiArea(central);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(mdi_, 1);
    StatusBar2 = new QStatusBar(central);
    layout->addWidget(StatusBar2);
    setCentralWidget(central);
    // Registered so other windows can find the MDI area. The destructor unregisters it only if it
    // is still this area.
    MdiHost::setArea(mdi_);

    // Actions must exist before the menus and tool bar, which look them up by name in actions_.
    // StatusBar2 was created above for buildStatusBars to style.
    buildActions();
    buildMenus();
    buildToolBar();
    buildStatusBars();

    // Timer1 drives the upload gauge at 100 ms and Timer2 hides the notice bar after 6000 ms. The
    // timers are only created here; each is started by its own use.
    const int intervals[4] = {100, 6000, 2000, 500};
    for (int i = 0; i < 4; ++i) {
        timers_[i] = new QTimer(this);
        timers_[i]->setObjectName(QStringLiteral("Timer%1").arg(i + 1));
        timers_[i]->setInterval(intervals[i]);
    }
    connect(timers_[0], &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    connect(timers_[1], &QTimer::timeout, this, &TfrmMain::Timer2Timer);
    connect(timers_[2], &QTimer::timeout, this, &TfrmMain::Timer3Timer);
    connect(timers_[3], &QTimer::timeout, this, &TfrmMain::Timer4Timer);
    // Paces the channel-panel commands at 100 ms a step, as runPanelCommand needs.
    panelSequence_ = new PacedSequence(100, this);
    panelSequence_->setObjectName(QStringLiteral("panelSequence"));

    // Handlers are connected last, once every action they are connected to exists.
    connectHandlers();
}

void TfrmMain::buildActions()
{
    for (const ActionSpec &spec : MainActions::Table()) {
        auto *a = new QAction(MainActions::ActionText(spec), this);
        a->setObjectName(spec.name);
        // When an action has a mnemonic, the tool bar's text and the tooltip use the plain
        // caption, not the menu text.
        if (!spec.mnemonic.isNull()) {
            a->setIconText(spec.caption);   // the tool bar's button shows the caption without the menu's key
            a->setToolTip(spec.caption);
        }
        if (!spec.shortcut.isEmpty())
            a->setShortcut(QKeySequence(spec.shortcut));
        a->setCheckable(spec.checkable);
        a->setChecked(spec.checked);
        // Hidden in the form: shown by nothing.
        a->setVisible(!(spec.hide & HideDesign));
        // The window keeps every action, so shortcuts work even for actions with no visible entry.
        actions_.insert(spec.name, a);
        addAction(a);  // shortcuts work without a visible entry
    }
    // The group makes the two language actions exclusive, so checking one unchecks the other.
    languages_ = new QActionGroup(this);
    languages_->addAction(actions_.value(QStringLiteral("actChinese")));
    languages_->addAction(actions_.value(QStringLiteral("actWiyu")));
}

void TfrmMain::buildMenus()
{
    for (MainMenu m : MainActions::Menus()) {
        QMenu *menu = menuBar()->addMenu(MainActions::MenuCaption(m));
        menu->setObjectName(MainActions::MenuName(m));
        menus_.insert(menu->objectName(), menu);
        int separators = 0;
        for (const QString &entry : MainActions::MenuLayout(m)) {
            QAction *item = nullptr;
            // Only plain separators are counted, because "-db" takes the other branch. The second
            // plain separator of a menu named "mnuFile" becomes "mnuFileSep2". formShow hides
            // "sepDatabase" by name in host mode.
            if (entry.startsWith(QLatin1Char('-'))) {
                item = menu->addSeparator();
                const QString name = entry == QLatin1String("-db")
                                         ? QStringLiteral("sepDatabase")
                                         : menu->objectName() + QStringLiteral("Sep%1").arg(++separators);
                item->setObjectName(name);
                entries_.insert(name, item);
                continue;
            }
            // The language submenu is recorded in entries_ under its entry name, so
            // setMenuEntryVisible can hide the whole submenu.
            if (entry == QLatin1String("mnuLanguage")) {
                QMenu *sub = menu->addMenu(QStringLiteral("语言"));
                sub->setObjectName(entry);
                menus_.insert(entry, sub);
                for (const QString &name : MainActions::HelpLanguageActions())
                    sub->addAction(actions_.value(name));
                entries_.insert(entry, sub->menuAction());
                continue;
            }
            // A hidden entry that opens the pesticide measurement window with the arguments (empty
            // string, 20).
            if (entry == MainActions::HelpTestEntry()) {
                item = menu->addAction(QStringLiteral("测试"));
                item->setObjectName(entry);
                item->setVisible(false);
                entries_.insert(entry, item);
                connect(item, &QAction::triggered, this,
                        [this] { runRegistered(WindowKind::PesticideMeasure, {QString(), 20}); });
                continue;
            }
            QAction *a = actions_.value(entry);
            const ActionSpec *spec = MainActions::Find(entry);
            // Entries whose action or table row is unknown are skipped silently.
            if (!a || !spec)
                continue;
            // A shared action keeps one visibility for its menu entry and its tool-bar button.
            // Only entries with their own caption, plus actUserInfo under System, get a separate
            // item.
            if (spec->menuCaption.isEmpty() && !(m == MainMenu::System && entry == QLatin1String("actUserInfo"))) {
                menu->addAction(a);
                continue;
            }
            // An entry of its own: another text, or an entry hidden on its own (the user maintenance under 系统).
            item = menu->addAction(spec->menuCaption.isEmpty() ? spec->caption : spec->menuCaption);
            // For example, entry "actX" under System becomes "miactXSys"; under any other menu it
            // becomes "miactX".
            item->setObjectName(QStringLiteral("mi") + entry + (m == MainMenu::System ? QStringLiteral("Sys") : QString()));
            // actUserInfo under System starts hidden and is never linked to its action's changes,
            // so it stays hidden. Every other separate item follows its action's visibility.
            item->setVisible(a->isVisible() && !(m == MainMenu::System && entry == QLatin1String("actUserInfo")));
            connect(item, &QAction::triggered, a, &QAction::trigger);
            if (!(m == MainMenu::System && entry == QLatin1String("actUserInfo")))
                connect(a, &QAction::changed, item, [item, a] { item->setVisible(a->isVisible()); });
            entries_.insert(item->objectName(), item);
        }
    }
    // The window list of the MDI children follows the fixed entries of the window menu.
    QMenu *windowMenu = menus_.value(MainActions::MenuName(MainMenu::Window));
    // The window list is rebuilt each time the menu opens. Entries from the previous opening carry
    // the windowListEntry property and are removed first; deleteLater frees them only after the
    // menu is done with them.
    connect(windowMenu, &QMenu::aboutToShow, this, [this, windowMenu] {
        for (QAction *a : windowMenu->actions())
            if (a->property("windowListEntry").toBool())
                windowMenu->removeAction(a), a->deleteLater();
        const auto subs = mdi_->subWindowList();
        if (!subs.isEmpty()) {
            QAction *sep = windowMenu->addSeparator();
            sep->setProperty("windowListEntry", true);
        }
        // Each sub-window contributes a channel number, or 0 when it is not a channel window.
        // WindowListOrder returns indices into subs in display order.
        QVector<int> channels;
        for (QMdiSubWindow *sub : subs) {
            const ChannelWindow *w = asChannelWindow(sub->widget());
            channels << (w ? w->ChannelNo() : 0);
        }
        int n = 0;
        for (const int i : MainWindowRules::WindowListOrder(channels)) {
            QMdiSubWindow *sub = subs[i];
            QAction *a = windowMenu->addAction(MainWindowRules::WindowListText(++n, sub->windowTitle()));
            a->setProperty("windowListEntry", true);
            a->setCheckable(true);
            a->setChecked(sub == mdi_->activeSubWindow());
            // The sub-window may close before its entry is chosen; the guarded pointer then turns
            // the click into a no-op.
            connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
                if (sub)
                    mdi_->setActiveSubWindow(sub);
            });
        }
    });
}

void TfrmMain::buildToolBar()
{
    ToolBarMain = new QToolBar(QStringLiteral("ToolBarMain"), this);
    ToolBarMain->setObjectName(QStringLiteral("ToolBarMain"));
    ToolBarMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBarMain->setMovable(false);
    addToolBar(Qt::TopToolBarArea, ToolBarMain);
    for (const QString &entry : MainActions::ToolBarLayout()) {
        if (entry == QLatin1String("-"))
            ToolBarMain->addSeparator();
        else
            ToolBarMain->addAction(actions_.value(entry));  // a button shows and hides with its action
    }
}

void TfrmMain::buildStatusBars()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Minimum widths of panels 0 to 4. Only panel 4 takes the spare width; panel 1 shows the user
    // name and panel 3 status messages.
    const int widths[5] = {50, 80, 50, 400, 50};
    for (int i = 0; i < 5; ++i) {
        auto *label = new QLabel(StatusBar1);
        label->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        label->setMinimumWidth(widths[i]);
        label->setFrameShape(QFrame::StyledPanel);
        StatusBar1->addWidget(label, i == 4 ? 1 : 0);
        panels1_ << label;
    }
    panels1_[0]->setText(QStringLiteral("检测员"));
    panels1_[2]->setText(QStringLiteral("进度"));

    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    StatusBar2->setSizeGripEnabled(false);
    // The notice bar is shown in white on red, and is hidden until something shows it; Timer2
    // hides it again.
    StatusBar2->setStyleSheet(QStringLiteral("QStatusBar { background: red; } QLabel { color: white; }"));
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(StatusBar2);
        label->setObjectName(QStringLiteral("StatusBar2Panel%1").arg(i));
        label->setMinimumWidth(i == 2 ? 400 : 80);
        StatusBar2->addWidget(label, i == 2 ? 1 : 0);
        panels2_ << label;
    }
    StatusBar2->hide();
}

void TfrmMain::buildChannelPanels()
{
    pnlCheckCtl = new QWidget(this);
    pnlCheckCtl->setObjectName(QStringLiteral("pnlCheckCtl"));
    auto *buttons = new QHBoxLayout(pnlCheckCtl);
    // Button i runs panel command i+1: 1 starts contrast, 2 starts samples, 3 adjusts, 4 ends the
    // analysis.
    const char *captions[4] = {"开始对照分析", "开始样品分析", "调 0/100", "结束分析"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(captions[i]), pnlCheckCtl);
        b->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { runPanelCommand(i + 1); });
    }
    buttons->addStretch(1);
    pnlCheckCtl->hide();

    PageControl32Chl = new QTabWidget(this);
    PageControl32Chl->setObjectName(QStringLiteral("PageControl32Chl"));
    // Four tabs of eight channels each, with letters A to D; flow panel (channel - 1) / 8 holds a
    // channel, so channel 9 goes to panel B.
    const char *letters = "ABCD";
    for (int i = 0; i < 4; ++i) {
        auto *sheet = new QWidget(PageControl32Chl);
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        auto *sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        auto *flow = new QWidget(sheet);
        flow->setObjectName(QStringLiteral("FlowPanel%1").arg(QLatin1Char(letters[i])));
        auto *grid = new QGridLayout(flow);
        grid->setContentsMargins(2, 2, 2, 2);
        grid->setSpacing(4);
        sheetLayout->addWidget(flow);
        flowPanels_ << flow;
        PageControl32Chl->addTab(sheet, QStringLiteral("通道%1%2-%1%3").arg(QLatin1Char(letters[i])).arg(1).arg(8));
    }
    PageControl32Chl->hide();
}

void TfrmMain::setActionVisible(const QString &name, bool visible)
{
    if (QAction *a = actions_.value(name))
        a->setVisible(visible);
}

void TfrmMain::setMenuEntryVisible(const QString &entry, bool visible)
{
    if (QAction *a = entries_.value(entry))
        a->setVisible(visible);
}

// ---------------------------------------------------------------------------------------------------------------
// Handlers

void TfrmMain::runRegistered(const QString &kind, const QVariantList &args)
{
    // A failure to open a window never leaves this handler; it is logged under the window kind.
    try {
        WindowRegistry::instance().show(kind, this, args);
    } catch (...) {
        Mylog::WriteQuietly(exceptionText(std::current_exception()), kind);
    }
}

void TfrmMain::connectHandlers()
{
    // Actions with their own handler. Any name here takes precedence over the window kind in the
    // table.
    QHash<QString, std::function<void()>> own;
    own.insert(QStringLiteral("actCheckPesticide"), [this] { actCheckPesticideExecute(); });
    own.insert(QStringLiteral("actImportMecasys"), [this] { actImportMecasysExecute(); });
    own.insert(QStringLiteral("actTMYQ808G"), [this] {
        ShowChannelPanel(false);
        runRegistered(WindowKind::TMYQ808GCheck);
    });
    own.insert(QStringLiteral("actExit"), [this] { close(); });
    own.insert(QStringLiteral("actCheckPesticideHistory"), [this] { actCheckPesticideHistoryExecute(); });
    own.insert(QStringLiteral("actDataNetSend"), [this] { actDataNetSendExecute(); });
    own.insert(QStringLiteral("ActSetCheckPesticideOptions"), [this] { actSetCheckPesticideOptionsExecute(); });
    own.insert(QStringLiteral("actSetDevice"), [this] { actSetDeviceExecute(); });
    own.insert(QStringLiteral("actSetEquipmentNo"), [this] { actSetEquipmentNoExecute(); });
    own.insert(QStringLiteral("WindowCascade1"), [this] { mdi_->cascadeSubWindows(); });
    own.insert(QStringLiteral("WindowTileHorizontal1"), [this] { mdi_->tileSubWindows(); });
    own.insert(QStringLiteral("WindowTileVertical1"), [this] { TileWindowsVertically(); });
    own.insert(QStringLiteral("actDisplayToolbar"), [this] { actDisplayToolbarExecute(); });
    own.insert(QStringLiteral("actSystemHelp"), [this] { actSystemHelpExecute(); });
    own.insert(QStringLiteral("actDownloadBase"), [this] { actUpdateThreadExecute(1, false); });
    own.insert(QStringLiteral("actSampleLibDown"), [this] { actUpdateThreadExecute(2, false); });
    own.insert(QStringLiteral("actUpdateCheckKind"), [this] { actUpdateCheckKindExecute(); });
    own.insert(QStringLiteral("actLiveUpdate"), [this] { actLiveUpdateExecute(); });
    own.insert(QStringLiteral("actServerAddr"), [this] { actServerAddrExecute(); });
    own.insert(QStringLiteral("ActUpdateUnitAndFarmer"), [this] { actUpdateThreadExecute(3, true); });
    own.insert(QStringLiteral("actUpdateUAndF"), [this] { actUpdateThreadExecute(5, true); });
    own.insert(QStringLiteral("actUpdatePP"), [this] { actUpdatePPExecute(); });
    own.insert(QStringLiteral("actChinese"), [this] { actLanguageExecute(QStringLiteral("zh_CN")); });
    own.insert(QStringLiteral("actWiyu"), [this] { actLanguageExecute(QStringLiteral("ug")); });
    own.insert(QStringLiteral("actURL"), [] { urlOpener()(QUrl(MakerSite())); });
    own.insert(QStringLiteral("actLoadGDYN308S"), [this] { actLoadGDYN308SExecute(); });
    own.insert(QStringLiteral("actLoadQELDData"), [this] { actLoadQELDDataExecute(); });
    own.insert(QStringLiteral("actLoadYXXPR8T"), [this] { actLoadYXXPR8TExecute(); });
    own.insert(QStringLiteral("ActPR202LoadFromDevice"), [this] { ActPR202LoadFromDeviceExecute(); });
    own.insert(QStringLiteral("actLoad"), [this] {
        // One handler serves several import items: the item that fired is read through sender(),
        // and its importTag property chooses the import.
        if (auto *a = qobject_cast<QAction *>(sender()))
            actLoadExecute(a->property("importTag").toInt(), a->text());
    });

    for (const ActionSpec &spec : MainActions::Table()) {
        QAction *a = actions_.value(spec.name);
        // Each of the eight channel actions toggles its channel with the checked state it just
        // took. Entries of the Channel menu are then skipped, so they get no other handler.
        for (int i = 0; i < 8; ++i)
            if (spec.name == QLatin1String(ChannelActions[i])) {
                connect(a, &QAction::triggered, this, [this, i](bool checked) { ToggleChannel(i + 1, checked); });
                break;
            }
        if (spec.menu == MainMenu::Channel)
            continue;
        if (const auto it = own.constFind(spec.name); it != own.constEnd()) {
            const auto handler = *it;
            connect(a, &QAction::triggered, this, [handler] { handler(); });
        } else if (!spec.kind.isEmpty()) {
            const QString kind = spec.kind;
            const QVariantList args = spec.args;
            connect(a, &QAction::triggered, this, [this, kind, args] { runRegistered(kind, args); });
        }
        // Actions without a handler (actVideo, actSpecialKind, actSysDUPLICATE) do nothing.
    }
}

void TfrmMain::actCheckPesticideExecute()
{
    // A 32-channel driver uses the tabbed panels, and every other driver uses MDI channel windows.
    if (MainWindowRules::Is32ChannelDriver(instrument_->DriverType()))
        ShowChannelPanel(true);
    else
        OpenChannelWindows();
}

void TfrmMain::actImportMecasysExecute()
{
    FileRequest request;
    request.title = QStringLiteral("选择Mecasys数据文件");
    request.filter = QStringLiteral("Mecasys数据文件(*.mecasys)|*.mecasys");
    const QString file = Presenter::current().openFileName(request);
    if (!file.isEmpty())
        runRegistered(WindowKind::ImportMecasys, {file});
}

void TfrmMain::actCheckPesticideHistoryExecute()
{
    ShowChannelPanel(false);
    try {
        WindowRegistry::instance().show(WindowKind::Statistics, this, {0});
    } catch (...) {
        Mylog::WriteQuietly(exceptionText(std::current_exception()), QStringLiteral("CreateTFrmStatisticsError"));
    }
}

void TfrmMain::actDataNetSendExecute()
{
    // The dialog answers with the package file, the row condition of the packed rows and its parameters.
    const auto answer = WindowRegistry::instance().show(WindowKind::DataNetSend, this);
    if (!answer)
        return;
    // The answer must be a list of at least the package file (non-empty) and the condition, with
    // the condition's parameters optional third. Anything less ends the upload without a message.
    const QVariantList chosen = answer->toList();
    if (chosen.size() < 2 || chosen[0].toString().isEmpty())
        return;
    UploadCondition = chosen[1].toString();
    UploadConditionParams = chosen.size() > 2 ? chosen[2].toList() : QVariantList();
    // The thread's result callback holds a guarded pointer, so a result that arrives after the
    // window is gone is dropped.
    auto *upload = new DataTransThread;  // deletes itself when its run has ended
    upload->SetServer(1);
    upload->SetTimeout(120);
    upload->SetFileName(chosen[0].toString());
    upload->SetOnResult([window = QPointer<TfrmMain>(this)](int code) {
        if (window)
            window->UploadResult(code);
    });
    upload->start();
    // The gauge is driven by Timer1 until the counters report the upload finished, or a negative
    // result stops it.
    StartUploadGauge();
}

void TfrmMain::StartUploadGauge()
{
    timers_[0]->start();
    StatusGauge->setRange(0, 100);
    StatusGauge->setValue(0);
    StatusGauge->show();
    SetStatusText(1, QStringLiteral("开始上传"));
}

void TfrmMain::UploadResult(int code)
{
    // A negative code hides the gauge and stops Timer1; every negative code except -101 also
    // reports a failed connection.
    if (code < 0) {
        StatusGauge->hide();
        if (code != -101)
            SetStatusText(3, QStringLiteral("连接服务器失败！"));
        timers_[0]->stop();
        return;
    }
    // The timestamp comes first among the parameters because its "?" precedes any in the
    // condition, for example ["2024-01-01 10:00:00", p1, p2] for a condition with two
    // placeholders.
    if (!dmPublic || UploadCondition.isEmpty())
        return;
    QVariantList params{Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))};
    params += UploadConditionParams;
    dmPublic->ExecSQL(QStringLiteral("update T_VRESULT set UPLOADDATE=?, ISSEND=1 ") + UploadCondition, false,
                      params);
}

void TfrmMain::Timer1Timer()
{
    // An empty counter function counts as (0, 0).
    const auto counters = uploadCounters() ? uploadCounters()() : QPair<qint64, qint64>(0, 0);
    const auto tick = MainWindowRules::UploadGaugeTick(StatusGauge->value(), StatusGauge->maximum(), counters.first,
                                                       counters.second);
    if (tick.finished) {
        StatusGauge->setValue(0);
        StatusGauge->hide();
        SetStatusText(3, QStringLiteral("数据上传完毕！"));
        timers_[0]->stop();
    }
    // The gauge is clamped to its maximum, whatever position the tick rule returns.
    StatusGauge->setValue(std::min(tick.position, StatusGauge->maximum()));
}

void TfrmMain::Timer2Timer()
{
    StatusBar2->hide();
    timers_[1]->stop();
}


void TfrmMain::actSetCheckPesticideOptionsExecute()
{
    if (IsAnyChannelBusy()) {
        MyApp::ShowWarning(QStringLiteral("还有通道正在检测中，不能设置检测参数！"));
        return;
    }
    runRegistered(WindowKind::CheckPesticideOptions);
}

void TfrmMain::actSetDeviceExecute()
{
    if (IsAnyChannelBusy()) {
        MyApp::ShowWarning(QStringLiteral("还有通道正在检测中，不能设置设备！"));
        return;
    }
    // Driver settings are reapplied only when the dialog answers true; a cancelled or empty answer
    // changes nothing.
    const auto ok = WindowRegistry::instance().show(WindowKind::DeviceOptions, this);
    if (ok && ok->toBool())
        ApplyDriverSettings();
}

void TfrmMain::actSetEquipmentNoExecute()
{
    // A cancelled input yields no value and leaves the title unchanged.
    const auto number =
        Presenter::current().inputText(QStringLiteral("设置设备号"), QStringLiteral("编号"), QStringLiteral("1"));
    if (number)
        setWindowTitle(MainWindowRules::EquipmentCaption(QGuiApplication::applicationDisplayName(), *number));
}

void TfrmMain::actDisplayToolbarExecute()
{
    ToolBarMain->setVisible(action(QStringLiteral("actDisplayToolbar"))->isChecked());
    TileWindowsVertically();
}

void TfrmMain::actSystemHelpExecute()
{
    const QString name = QStringLiteral("食品质量安全检测平台帮助");
    const QString file = MyApp::AppPath() + name + QStringLiteral(".chm");
    // 42 stands for success, 2 for a missing file and 31 for no program to open it. Both failures
    // are logged, but only the missing file is shown to the operator.
    int result = 42;
    if (!QFile::exists(file))
        result = 2;
    else if (!urlOpener()(QUrl::fromLocalFile(file)))
        result = 31;  // no program to open it
    if (result == 42)
        return;
    Mylog::WriteQuietly(QStringLiteral("帮助文件打开(%1):").arg(result) + file, QStringLiteral("HelpLog"));
    if (result == 2)
        MyApp::ShowError(QStringLiteral("错误(%1):").arg(result) + name + QStringLiteral(".chm 帮助文件丢失!"));
}

// mode passes straight through to the update window; the gauge is prepared only for the modes
// whose callers ask for it.
void TfrmMain::actUpdateThreadExecute(int mode, bool withGauge)
{
    if (withGauge) {
        StatusGauge->setFixedWidth(380);
        StatusGauge->setRange(0, 100);
        StatusGauge->setValue(0);
        StatusGauge->show();
    }
    runRegistered(WindowKind::WaitForm);
    runRegistered(WindowKind::UpdateThread, {mode});
}

void TfrmMain::actUpdatePPExecute()
{
    runRegistered(WindowKind::WaitForm);
    runRegistered(WindowKind::RegionalDownload);
}

void TfrmMain::actUpdateCheckKindExecute()
{
    StatusGauge->setRange(0, 100);
    StatusGauge->setValue(0);
    StatusGauge->show();
    runRegistered(WindowKind::CheckKindDownload);
}

void TfrmMain::CheckKindDownloadProgress(int done, int total)
{
    // A zero total leaves the gauge unchanged. For example, done 3 of total 8 is 37.5 and sets 38.
    if (total > 0)
        StatusGauge->setValue(qRound(done * 100.0 / total));
}

void TfrmMain::CheckKindDownloadDone(int code)
{
    if (code == 0)
        MyApp::ShowInfo(QStringLiteral("疫病与监测数据下载完毕！"));
    StatusGauge->hide();
}

void TfrmMain::actLiveUpdateExecute()
{
    if (IsAnyChannelBusy()) {
        MyApp::ShowWarning(QStringLiteral("请您先停止检测！"));
        return;
    }
    if (!MyApp::Confirm(QStringLiteral("在升级过程中，检测软件将会关闭，您确定要进行升级操作吗？")))
        return;
    // The update program lies outside the system; it is run from a copy, which it may replace itself.
    const QString source = UpdateProgram::Path();
    const QString copy = source + QStringLiteral("tmp");
    QString failure;
    if (QFile::exists(copy) && !QFile::remove(copy))
        failure = QStringLiteral("cannot remove ") + copy;
    else if (!QFile::exists(source))
        failure = QStringLiteral("missing ") + source;
    else if (!QFile::copy(source, copy))
        failure = QStringLiteral("cannot copy ") + source;
    else {
        QFile::setPermissions(copy, QFile::permissions(source) | QFileDevice::ExeOwner);
        UpdateProgram::Start(copy, {QStringLiteral("0"), MyApp::SoftID(), MyApp::SoftVersion()}, &failure);
    }
    if (!failure.isEmpty()) {
        Mylog::WriteQuietly(failure, QStringLiteral("liveupdate"));
        MyApp::ShowError(QStringLiteral("不能连接到服务器，请检查您的网络是否正常！"));
        return;
    }
    // LiveUpdateStarted lets formCloseQuery skip the unsent-data question. close() can still be
    // refused by a plate with unsaved work.
    LiveUpdateStarted = true;
    close();
}

void TfrmMain::actServerAddrExecute()
{
    try {
        const auto address = WindowRegistry::instance().show(WindowKind::StationWebSite, this);
        if (!address)
            return;
        // The address carries the station password, which the server expects there: never logged.
        const QUrl url = MainWindowRules::StationPageUrl(address->toString(), MyApp::StationID(0),
                                                         MyApp::StationPassword(0));
        // An unusable address is thrown into the catch below, so it is logged and reported the
        // same way as a failed dialog.
        if (!url.isValid() || url.isEmpty())
            throw std::runtime_error("the server gave no http(s) address");
        urlOpener()(url);
    } catch (...) {
        Mylog::WriteQuietly(exceptionText(std::current_exception()), QStringLiteral("FileService"));
        MyApp::ShowError(QStringLiteral("网址无效！"));
    }
}

void TfrmMain::actLanguageExecute(const QString &language)
{
    // The program has one catalogue so far; the choice is kept for the catalogue switch.
    setProperty("language", language);
}

void TfrmMain::actLoadExecute(int tag, const QString &instrument)
{
    runRegistered(WindowKind::LoadInstrumentFile, {tag, instrument});
}

// ---------------------------------------------------------------------------------------------------------------
// Creation, showing and closing

void TfrmMain::formCreate()
{
    // 1
    setWindowTitle(MyApp::SoftName() + QStringLiteral("[TAVO研究所]"));
    // 2
    BuildImportMenu();
    // 3
    ApplyDriverSettings();
    // 4
    StatusGauge = new QProgressBar(StatusBar1);
    // The gauge sits inside StatusBar1 at a fixed position. It is at least 10 pixels high, and
    // hidden until an upload or download shows it.
    StatusGauge->setObjectName(QStringLiteral("StatusGauge"));
    StatusGauge->setTextVisible(false);
    StatusGauge->setGeometry(183, 3, 100, std::max(10, StatusBar1->sizeHint().height() - 6));
    StatusGauge->setStyleSheet(QStringLiteral("QProgressBar { border: none; } QProgressBar::chunk { background: blue; }"));
    StatusGauge->hide();
    // Panel 1 shows the logged-in user's name.
    SetStatusText(1, MyApp::UserName());
    // 5
    MyReg::WriteString(RegistryKey, QStringLiteral("SoftName"), true, MyApp::SoftName());
    // Both values are written on each start, so they follow a program folder that has moved.
    MyReg::WriteString(RegistryKey, QStringLiteral("Path"), true, MyApp::AppPath());
    // 6
    UploadCondition.clear();
    // Upload state from any earlier session is cleared before anything can start an upload.
    UploadConditionParams.clear();
    LiveUpdateStarted = false;
    // 7
    QString isAdmin;
    if (dmPublic)
        dmPublic->GetScalar(QStringLiteral("select IsAdmin from T_UserInfo where UserID=?"), 0, isAdmin,
                            {MyApp::UserID()});
    // Without a data module isAdmin stays empty, and the decision then rests on the user code
    // alone.
    setActionVisible(QStringLiteral("actUserInfo"), MainActions::IsAdministrator(MyApp::UserCode(), isAdmin));
    // 8
    StatusBar2->hide();
    // 9: messages downloaded before the day three days back
    if (dmPublic)
        dmPublic->ExecSQL(QStringLiteral("delete from T_Messages where DownDate < ?"), false,
                          {Clock::now().date().addDays(-3).toString(QStringLiteral("yyyy-MM-dd"))});
    // 10
    runRegistered(WindowKind::MessageDownload);
    // 11
    if (HostLaunched)
        applyHostLaunchMode();
    // 12
    InvalidResultCount = 0;
    // The invalid-result count starts from zero for each window.
    if (dmPublic)
        dmPublic->LoadSampleSerial(4);
}

void TfrmMain::applyHostLaunchMode()
{
    // In host launch mode the system options and the base menu are hidden. Password change is
    // taken out of every menu that lists it.
    setActionVisible(QStringLiteral("actSetSystemOptions"), false);
    if (QMenu *base = menus_.value(MainActions::MenuName(MainMenu::Base)))
        base->menuAction()->setVisible(false);
    for (QMenu *m : menus_)
        for (QAction *a : m->actions())
            if (a == actions_.value(QStringLiteral("actModifyPassword")))
                m->removeAction(a);
}

void TfrmMain::BuildImportMenu()
{
    QMenu *import = menus_.value(MainActions::MenuName(MainMenu::Import));
    try {
        // Import items are appended after the menu's fixed entries and named from the count after
        // adding: with two fixed entries, the first item becomes miImport3. A read error is logged
        // and leaves the items added so far.
        for (const auto &entry : MainWindowRules::ReadImportMenu()) {
            QAction *item = import->addAction(entry.caption);
            item->setObjectName(QStringLiteral("miImport%1").arg(import->actions().size()));
            item->setProperty("importTag", entry.tag);
            const int tag = entry.tag;
            const QString caption = entry.caption;
            connect(item, &QAction::triggered, this, [this, tag, caption] { actLoadExecute(tag, caption); });
        }
    } catch (...) {
        Mylog::WriteQuietly(exceptionText(std::current_exception()), QStringLiteral("UpdateMenuError"));
    }
}


void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // showEvent runs on every show, but formShow runs only on the first.
    if (shown_)
        return;
    shown_ = true;
    formShow();
}

void TfrmMain::formShow()
{
    // 1
    if (MyApp::UseAudio())
        runRegistered(WindowKind::PlayAudioPrompt, {QStringLiteral("welcome")});
    // 2
    FirstContactPending = true;
    // 3
    setActionVisible(QStringLiteral("actRP410"), false);
    // 4
    openStartScreen();
    // 5
    for (const char *name : {"actInputCheck", "actQueryCheckProxy", "actSampleReg"})
        setActionVisible(QString::fromLatin1(name), false);
    if (HostLaunched) {
        for (const char *name :
             {"actUserInfo", "actCheckUnit", "actDatabaseCompress", "actDatabaseRestore", "actDatabaseBackUp"})
            setActionVisible(QString::fromLatin1(name), false);
        setMenuEntryVisible(QStringLiteral("sepDatabase"), false);
    }
    // 6
    for (const char *name : {"actSampleLibDown", "actLiveUpdate", "actMessages"})
        setActionVisible(QString::fromLatin1(name), false);
    // 7
    setWindowTitle(MyApp::SoftName() + QLatin1Char('[') + CustomerName() + QLatin1Char(']'));
    // 8
    setMenuEntryVisible(QStringLiteral("mnuLanguage"), false);
    // The stored indicator is read once per window, with 0 when nothing is stored.
    ShownDeviceIndicator = MyReg::ReadSystemInteger(QStringLiteral("DeviceIndicator"), 0);
    setActionVisible(QStringLiteral("actLoadPLEW48DData"), false);
    // 9
    action(QStringLiteral("actSysCheckTask"))->trigger();
}

void TfrmMain::openStartScreen()
{
    // The stored start face and the driver type together choose the start screen; "norvex" is used
    // when nothing is stored.
    const QString loadFace = MyReg::ReadString(QStringLiteral("SystemOptions"), QStringLiteral("LoadFace"), false,
                                               QStringLiteral("norvex"));
    const StartScreen screen = MainWindowRules::ChooseStartScreen(instrument_->DriverType(), loadFace);
    // Opening the start screen never stops the start: failures are only logged.
    QString category = QStringLiteral("CreateTFrmStatisticsError");
    try {
        switch (screen) {
        case StartScreen::Optizen2120:
            category = QStringLiteral("Optizen2120");
            action(QStringLiteral("actOptizen2120"))->trigger();
            break;
        case StartScreen::ChannelPanels:
            category = QStringLiteral("OpenChannelPanels");
            OpenChannelPanels();
            break;
        case StartScreen::ChannelWindows:
            category = QStringLiteral("OpenChannelWindows");
            OpenChannelWindows();
            break;
        case StartScreen::QueryGCCheck:
            category = QStringLiteral("CreateTFrmQueryGCCheckError");
            WindowRegistry::instance().show(WindowKind::QueryGCCheck, this);
            break;
        case StartScreen::QueryCheckOthers:
            category = QStringLiteral("CreateTFrmQueryCheckOthersError");
            WindowRegistry::instance().show(WindowKind::QueryCheckOthers, this, {false});
            break;
        case StartScreen::Statistics:
            WindowRegistry::instance().show(WindowKind::Statistics, this, {1});
            break;
        }
    } catch (...) {
        Mylog::WriteQuietly(exceptionText(std::current_exception()), category);
    }
}

bool TfrmMain::formCloseQuery()
{
    // The question is asked only when the option is exactly "N", a data module exists and unsent
    // rows remain. A count that is not a number counts as 0.
    if (LiveUpdateStarted)
        return true;
    const QString noNotify = MyReg::ReadString(QStringLiteral("systemOptions"), QStringLiteral("NoNotifyNoupload"),
                                               false, QStringLiteral("Y"));
    if (noNotify != QLatin1String("N") || !dmPublic)
        return true;
    QString count = QStringLiteral("0");
    dmPublic->GetScalar(
        QStringLiteral("select count(*) as num from T_VRESULT where ISSEND = 0 or ISSEND is NULL"), 0, count);
    if (!MainWindowRules::CloseNeedsUnsentQuestion(false, noNotify, NumberText::toIntOr(count, 0)))
        return true;
    return MyApp::Confirm(QStringLiteral("您有检测数据没有上传，确定要退出程序吗？"));
}

bool TfrmMain::unsavedWorkLetGo()
{
    // Windows are asked in order, and the first one that refuses stops the close before any later
    // window is asked.
    for (QMdiSubWindow *sub : mdi_->subWindowList()) {
        auto *work = dynamic_cast<UnsavedWork *>(sub->widget());
        if (!work || !work->HasUnsavedWork())
            continue;
        // The operator sees the plate the question is about.
        mdi_->setActiveSubWindow(sub);
        if (!work->MayClose())
            return false;
    }
    return true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // A plate read and not saved is asked about first (also before a live update): the windows go with the program
    // without closing one by one.
    if (!unsavedWorkLetGo()) {
        event->ignore();
        return;
    }
    if (!formCloseQuery()) {
        event->ignore();
        return;
    }
    // A busy channel refuses the close only after both questions have been answered.
    if (IsAnyChannelBusy()) {
        MyApp::ShowWarning(QStringLiteral("还有通道正在检测中，不能退出程序！"));
        event->ignore();
        return;
    }
    // The timers stop before the instrument does, so no tick reaches a deactivated component.
    for (QTimer *t : timers_)
        t->stop();
    try {
        instrument_->Deactivate();
    } catch (...) {
        // A channel of a 32-channel tester may still be open; the component closes its links when it is freed.
        Mylog::WriteQuietly(exceptionText(std::current_exception()), QStringLiteral("CloseInstrument"));
    }
    event->accept();
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Resizes before the first show are only passed to the base class, since the window manager
    // may still be sizing the window.
    if (!shown_)
        return;
    // A window opened maximised that still covers the work area stays so: the start screen's history, which opens
    // before the window manager has given the main window its size, and a query window while the operator resizes.
    // The others are tiled beneath it for the new size, as they come back when it closes.
    QMdiSubWindow *covering = mdi_->activeSubWindow();
    if (covering && covering->isMaximized() && MdiHost::keepsArrangement(covering)) {
        tileWindows(covering);
        MdiHost::rememberArrangementUnder(covering);
        return;
    }
    TileWindowsVertically();
}

// ---------------------------------------------------------------------------------------------------------------
// Status bars

void TfrmMain::SetStatusText(int panel, const QString &text)
{
    // Panels 0 to 4 exist; any other index is ignored.
    if (panel >= 0 && panel < panels1_.size())
        MainWindowLink::ShowPanelText(panels1_[panel], text);
}

QString TfrmMain::StatusText(int panel) const
{
    return panel >= 0 && panel < panels1_.size() ? panels1_[panel]->text() : QString();
}

// The notice bar has panels 0 to 2; any other index is ignored.
void TfrmMain::SetNoticeText(int panel, const QString &text)
{
    if (panel >= 0 && panel < panels2_.size())
        panels2_[panel]->setText(text);
}

QString TfrmMain::NoticeText(int panel) const
{
    return panel >= 0 && panel < panels2_.size() ? panels2_[panel]->text() : QString();
}

// ---------------------------------------------------------------------------------------------------------------
// Channel windows

void TfrmMain::SetChannelActionChecked(int channel, bool checked)
{
    // Only channels 1 to 8 have menu actions; any other channel is ignored.
    if (channel < 1 || channel > 8)
        return;
    if (QAction *a = actions_.value(QString::fromLatin1(ChannelActions[channel - 1])))
        a->setChecked(checked);
}

void TfrmMain::ShowChannelPanel(bool visible)
{
    pnlCheckCtl->setVisible(visible);
    // The page control and button panel show together, and the MDI area shows only while they are
    // hidden.
    PageControl32Chl->setVisible(visible);
    // The page control covers the MDI area while it is shown.
    mdi_->setVisible(!visible);
}

int TfrmMain::InstrumentDriverType() const
{
    return instrument_->DriverType();
}

bool TfrmMain::IsAnyChannelBusy() const
{
    // A channel counts as busy while the instrument reports it open.
    return instrument_->AnyChannelOpened();
}

QMdiSubWindow *TfrmMain::channelSubWindow(int channel) const
{
    for (QMdiSubWindow *sub : mdi_->subWindowList()) {
        const ChannelWindow *w = asChannelWindow(sub->widget());
        if (w && w->ChannelNo() == channel)
            return sub;
    }
    return nullptr;
}

QWidget *TfrmMain::FindChannelWindow(int channel) const
{
    // For a 32-channel driver only the flow panels' direct children are searched; the MDI area is
    // searched otherwise.
    if (MainWindowRules::Is32ChannelDriver(instrument_->DriverType())) {
        for (QWidget *panel : flowPanels_)
            for (QWidget *w : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (const ChannelWindow *c = asChannelWindow(w); c && c->ChannelNo() == channel)
                    return w;
        return nullptr;
    }
    QMdiSubWindow *sub = channelSubWindow(channel);
    return sub ? sub->widget() : nullptr;
}

void TfrmMain::openChannelWindow(int channel, QWidget *owner)
{
    const auto created = WindowRegistry::instance().show(WindowKind::CheckPesticideChild, owner, {channel});
    // Only a window created for a flow panel is placed here. A window requested for this window,
    // or a request that returned nothing, is left as the registry placed it.
    if (!created || owner == this)
        return;
    // Inside a flow panel: four windows a row, in channel order.
    auto *w = qobject_cast<QWidget *>(created->value<QObject *>());
    auto *grid = qobject_cast<QGridLayout *>(owner->layout());
    if (w && grid && grid->indexOf(w) < 0) {
        const int n = grid->count();
        w->setParent(owner);
        // With n windows already in the grid, the next goes to row n / 4 and column n % 4, so the
        // fifth (n = 4) starts row 1.
        grid->addWidget(w, n / 4, n % 4);
        w->show();
    }
}

void TfrmMain::OpenChannelWindows()
{
    menus_.value(MainActions::MenuName(MainMenu::Channel))->menuAction()->setVisible(true);
    // The stored channel mask is parsed with 255, the low eight bits set, as ParseOpenChannels'
    // second argument. Open channels get a window unless one exists, and every channel's action is
    // checked or unchecked to match.
    const quint32 mask =
        MainWindowRules::ParseOpenChannels(MyReg::ReadSystemString(QStringLiteral("OpenChannels"), QString()), 255);
    for (const auto &[channel, open] : MainWindowRules::ChannelStates(mask)) {
        if (open) {
            if (!channelSubWindow(channel))
                openChannelWindow(channel, this);
            SetChannelActionChecked(channel, true);
        } else {
            SetChannelActionChecked(channel, false);
        }
    }
    TileWindowsVertically();
}

void TfrmMain::OpenChannelPanels()
{
    menus_.value(MainActions::MenuName(MainMenu::Channel))->menuAction()->setVisible(false);
    ShowChannelPanel(true);
    // Each channel from 1 to 32 is looked for in its own panel, and a window is opened only where
    // none is present, so calling this again adds nothing.
    for (int channel = 1; channel <= 32; ++channel) {
        QWidget *panel = flowPanels_[(channel - 1) / 8];
        bool present = false;
        for (QWidget *w : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (const ChannelWindow *c = asChannelWindow(w); c && c->ChannelNo() == channel)
                present = true;
        if (!present)
            openChannelWindow(channel, panel);
    }
}

void TfrmMain::ToggleChannel(int channel, bool open)
{
    const quint32 mask =
        MainWindowRules::ParseOpenChannels(MyReg::ReadSystemString(QStringLiteral("OpenChannels"), QString()), 3);
    // Channel 5 gives bit 16. A channel outside 1 to 32 gives 0, so the stored mask is written
    // back unchanged.
    const quint32 bit = channel >= 1 && channel <= 32 ? (1u << (channel - 1)) : 0u;
    QMdiSubWindow *sub = channelSubWindow(channel);
    // Opening shows and activates an existing window or creates one. Closing refuses while the
    // channel is still analysing and puts the check mark back; otherwise it closes the window and
    // clears the channel's bit.
    if (open) {
        if (sub) {
            sub->showNormal();
            mdi_->setActiveSubWindow(sub);
        } else {
            openChannelWindow(channel, this);
        }
        MyReg::WriteSystemInteger(QStringLiteral("OpenChannels"), int(mask | bit));
    } else if (sub) {
        if (asChannelWindow(sub->widget())->IsAnalysing()) {
            MyApp::ShowWarning(QStringLiteral("第%1通道尚有分析没有完成！").arg(channel));
            SetChannelActionChecked(channel, true);
        } else {
            sub->close();
            MyReg::WriteSystemInteger(QStringLiteral("OpenChannels"), int(mask & ~bit));
        }
    }
    TileWindowsVertically();
}

void TfrmMain::TileWindowsVertically()
{
    tileWindows(nullptr);
}

void TfrmMain::tileWindows(QMdiSubWindow *covering)
{
    QList<int> channels;
    QHash<int, QMdiSubWindow *> byChannel;
    for (QMdiSubWindow *sub : mdi_->subWindowList()) {
        // Hidden channel windows and the covering window are left out of the tiles.
        if (const ChannelWindow *w = asChannelWindow(sub->widget()); w && !sub->isHidden() && sub != covering) {
            channels << w->ChannelNo();
            byChannel.insert(w->ChannelNo(), sub);
        }
    }
    const QVector<int> order = MainWindowRules::TileActivationOrder(QVector<int>(channels.begin(), channels.end()));
    // Beneath a covering window the order is given by the tiles alone: activating a window would maximise it.
    if (!covering)
        for (int channel : order)
            mdi_->setActiveSubWindow(byChannel.value(channel));
    // The tile fills from the top of the stacking order: the channel windows, last activated first, then the others.
    QList<QMdiSubWindow *> tiled;
    // Channel windows come first, last activated first, followed by the other visible,
    // non-minimised windows from the top of the stack down.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        tiled << byChannel.value(*it);
    const auto stacking = mdi_->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
        if (!tiled.contains(*it) && !(*it)->isHidden() && !(*it)->isMinimized() && *it != covering)
            tiled << *it;
    // Maximised windows are restored first, since a maximised sub-window would not take the given
    // geometry.
    const QVector<QRect> rects = MainWindowRules::VerticalTileRects(tiled.size(), mdi_->viewport()->rect());
    for (int i = 0; i < rects.size(); ++i) {
        if (tiled[i]->isMaximized())
            tiled[i]->showNormal();
        tiled[i]->setGeometry(rects[i]);
    }
}

QList<ChannelWindow *> TfrmMain::visiblePanelWindows() const
{
    QList<ChannelWindow *> windows;
    // With no valid tab, there are no windows, and runPanelCommand schedules no steps.
    const int tab = PageControl32Chl->currentIndex();
    if (tab < 0 || tab >= flowPanels_.size())
        return windows;
    auto *grid = qobject_cast<QGridLayout *>(flowPanels_[tab]->layout());
    // Layout items without a widget give null, which asChannelWindow passes on as null.
    for (int i = 0; grid && i < grid->count(); ++i)
        if (ChannelWindow *w = asChannelWindow(grid->itemAt(i)->widget()))
            windows << w;
    return windows;
}

void TfrmMain::runPanelCommand(int button)
{
    // One window after another with a pause of 100 ms after each, without blocking the window.
    QList<std::function<void()>> steps;
    for (ChannelWindow *w : visiblePanelWindows()) {
        // Steps run later, one at a time, so a window closed in between is skipped through the
        // guarded pointer.
        QPointer<QWidget> alive(dynamic_cast<QWidget *>(w));
        steps << [w, alive, button] {
            if (!alive)
                return;
            switch (button) {
            case 1: w->BeginContrast(); break;
            case 2: w->BeginSample(); break;
            case 3: w->AdjustQuietly(QStringLiteral("0100")); break;
            // Button 4, and any number other than 1 to 3, ends the analysis.
            default: w->EndAnalysis(); break;
            }
        };
    }
    std::function<void()> finished;
    // Only the adjustment reports success, and only after every step has run.
    if (button == 3)
        finished = [] { MyApp::ShowInfo(QStringLiteral("调0/100成功")); };
    panelSequence_->start(steps, finished);
}
