/*
 * Runs the query window of the two SPR-88 testers. It hides the inherited query buttons and adds
 * its own toolbar buttons, and in SPR-88C mode it adds a panel with 32 channel boxes and a
 * read-only memo above the batch list (ADOQuery1), which is rebuilt from batch_ after every
 * change. Ticking a box goes through ChooseChannel into the result entry form and then batch_.Add.
 * btnStartClick sends the read command and starts Timer1, which waits for the tester's answer, and
 * Timer2, which repeats the read after each reaction time. The main window's receiver calls stop
 * Timer1 and pass absorbances to batch_.Receive, and the run ends when ReadingStep is back at 0.
 * SPR-88 result lines are stored one by one instead.
 */
#include "pesticide/forms/SPR88Check.h"

#include "pesticide/forms/CheckResult.h"

#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/shell/WindowRegistry.h"
#include "instruments/DATACheckerTypes.h"
#include "platform/Presenter.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace {
// The boxes are laid out 8 to a row, so the 32 channels fill 4 rows.
constexpr int SprChannels = 32;
// How long Timer1 waits for the tester's acknowledgement before the run is abandoned.
constexpr int SprAnswerMs = 3000;

// For example, channel 5 gives "5通道". A control box gets this caption back when it is released.
QString sprBoxCaption(int channel)
{
    return QString::number(channel) + QStringLiteral("通道");
}

// Prefers the attached instrument's driver type and falls back to the configured one when no
// instrument is attached.
int sprDriverType()
{
    if (MainInstrument *instrument = MainInstrument::attached())
        return instrument->DriverType();
    return SettingsInstrument().DriverType();
}
}  // namespace

TfrmSPR88Check::TfrmSPR88Check(QWidget *owner)
    : TFrmQueryForm(owner)
{
    setObjectName(QStringLiteral("frmSPR88Check"));
    // The window deletes itself on close, and the destructor takes it out of the registry, so
    // Instance never returns a closed window.
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
    // Registering the window here lets Instance and ShowSPR88Check reuse this one window instead
    // of opening a second.
    WindowRegistry::instance().markOpen(WindowKind::SPR88Check, this);
}

TfrmSPR88Check::~TfrmSPR88Check()
{
    WindowRegistry::instance().markClosed(WindowKind::SPR88Check, this);
}

// Toolbar widgets are shown and hidden through their QAction, so the action returned by
// insertWidget is kept in buttonActions_ for setButtonShown.
QToolButton *TfrmSPR88Check::addButton(const char *name, const QString &caption, void (TfrmSPR88Check::*handler)())
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Before the exit button, which stays last.
    QAction *exitAction = nullptr;
    // When tbExit has no action, exitAction stays null and insertWidget appends the button at the
    // end.
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == tbExit)
            exitAction = a;
    buttonActions_.insert(b, ToolBar1->insertWidget(exitAction, b));
    // Exceptions from the handler are written quietly to the log under the button's object name,
    // so they do not escape into the Qt event loop.
    connect(b, &QToolButton::clicked, this, [this, handler, name] {
        try {
            (this->*handler)();
        } catch (const std::exception &e) {
            Mylog::WriteQuietly(QString::fromUtf8(e.what()), QLatin1String(name));
        }
    });
    return b;
}

void TfrmSPR88Check::setButtonShown(QToolButton *button, bool shown)
{
    // A button not made by addButton has no stored action and is left as it is.
    if (QAction *a = buttonActions_.value(button))
        a->setVisible(shown);
}

void TfrmSPR88Check::buildWindow()
{
    // Only the buttons added below, the exit button and the query button stay usable. The query
    // button reloads the batch list.
    for (QToolButton *b : {tbAdd, tbEdit, tbDelete, tbSend, tbPrint, tbPrintAll, tbSaveto, tbImport})
        SetToolButtonVisible(b, false);
    SetQueryPanelShown(false);
    btnDeleteChannel = addButton("btnDeleteChannel", QStringLiteral("删除通道"), &TfrmSPR88Check::btnDeleteChannelClick);
    btnControl = addButton("btnControl", QStringLiteral("选择对照"), &TfrmSPR88Check::btnControlClick);
    btnShake = addButton("btnShake", QStringLiteral("开始振板"), &TfrmSPR88Check::btnShakeClick);
    btnStart = addButton("btnStart", QStringLiteral("开始检测"), &TfrmSPR88Check::btnStartClick);
    btnNew = addButton("btnNew", QStringLiteral("新的检测"), &TfrmSPR88Check::btnNewClick);

    // The upper panel: the channel boxes and the memo, above the list.
    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *top = new QHBoxLayout(pnlTop);
    pnlChannels = new QFrame(pnlTop);
    pnlChannels->setObjectName(QStringLiteral("pnlChannels"));
    auto *grid = new QGridLayout(pnlChannels);
    // Grid position of a box: channel 10 goes to row (10-1)/8 = 1 and column (10-1)%8 = 1.
    for (int channel = 1; channel <= SprChannels; ++channel) {
        auto *box = new QCheckBox(sprBoxCaption(channel), pnlChannels);
        box->setObjectName(QStringLiteral("chkChannel%1").arg(channel));
        box->setProperty("Tag", channel);
        grid->addWidget(box, (channel - 1) / 8, (channel - 1) % 8);
        // clicked comes from the operator only: boxes the window ticks or clears itself do not run the handler.
        connect(box, &QCheckBox::clicked, this, [this, channel](bool checked) {
            try {
                ChooseChannel(channel, checked);
            } catch (const std::exception &e) {
                Mylog::WriteQuietly(QString::fromUtf8(e.what()), QStringLiteral("SPR88ChooseChannel"));
            }
        });
        boxes_ << box;
    }
    top->addWidget(pnlChannels, 2);
    Memo1 = new QPlainTextEdit(pnlTop);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    top->addWidget(Memo1, 1);
    pnlWait = new QLabel(QStringLiteral("检测中...请等候并按照提示操作"), this);
    pnlWait->setObjectName(QStringLiteral("pnlWait"));
    pnlWait->setAlignment(Qt::AlignCenter);
    pnlWait->hide();
    // pnlTop and pnlWait go in at positions 1 and 2 of the inherited vertical layout. If the
    // layout is not a QVBoxLayout, they are not placed.
    if (auto *v = qobject_cast<QVBoxLayout *>(layout())) {
        v->insertWidget(1, pnlTop);
        v->insertWidget(2, pnlWait);
    }

    // The list is the tester's batch, its results read by their keys (a few rows), and the window works on them as
    // soon as a reading is stored: it is read at once.
    ADOQuery1->setBackground(false);
    // The species name is looked up in speciesNames_, which RefreshBatchList fills with unlocked
    // species only. An ID that is missing or locked shows empty text.
    ADOQuery1->addCalculatedField(QStringLiteral("SpecialsName"), [this](const QueryListModel &list, int row) {
        return QVariant(speciesNames_.value(list.text(row, QStringLiteral("SpecialsID"))));
    });
    ADOQuery1->setVisibleFields({QStringLiteral("Channel"), QStringLiteral("SampleNo"), QStringLiteral("SpecialsName"),
                                 QStringLiteral("TIMEDO"), QStringLiteral("RATE")});
    ADOQuery1->setCaption(QStringLiteral("Channel"), QStringLiteral("通道号"));
    ADOQuery1->setCaption(QStringLiteral("SampleNo"), QStringLiteral("样品编号"));
    ADOQuery1->setCaption(QStringLiteral("SpecialsName"), QStringLiteral("样品"));
    ADOQuery1->setCaption(QStringLiteral("TIMEDO"), QStringLiteral("检测时间"));
    ADOQuery1->setCaption(QStringLiteral("RATE"), QStringLiteral("抑制率"));
    // A stored zero rate shows "未检出". A null rate is not caught by this test, so it is formatted
    // as 0.
    ADOQuery1->setDisplayText(QStringLiteral("RATE"), [](const QVariant &v) {
        return !v.isNull() && v.toDouble() == 0 ? QStringLiteral("未检出") : NumberText::general(v.toDouble());
    });

    // Timer1 has a fixed 3000 ms interval. Timer2's interval is set only in SPR-88C mode, by
    // ApplyMode.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(SprAnswerMs);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connect(Timer1, &QTimer::timeout, this, &TfrmSPR88Check::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TfrmSPR88Check::Timer2Timer);
}

TfrmSPR88Check *TfrmSPR88Check::Instance()
{
    return qobject_cast<TfrmSPR88Check *>(WindowRegistry::instance().window(WindowKind::SPR88Check));
}

TfrmSPR88Check *TfrmSPR88Check::ShowSPR88Check(QWidget *owner)
{
    // Reuses the registered window when there is one. BatchActive is cleared before ApplyMode and
    // the refresh, so the list starts without an active batch.
    Q_UNUSED(owner)  // MDI children go to the main window's area
    TfrmSPR88Check *w = Instance();
    if (!w)
        w = new TfrmSPR88Check;
    w->batch_.BatchActive = false;
    w->ApplyMode();
    w->RefreshBatchList();
    w->ShowMdiChild();
    return w;
}

void TfrmSPR88Check::ApplyMode()
{
    batch_.ReadingStep = 0;
    // Every driver type other than SPR88 counts as SPR-88C.
    spr88C_ = sprDriverType() != int(TDriverType::SPR88);
    if (spr88C_) {
        setWindowTitle(QStringLiteral("安鑫宝SPR-88C检测"));
        // The reaction time in minutes becomes milliseconds, for example 3 minutes gives 3 × 60000
        // = 180000 ms between reads.
        Timer2->setInterval(Spr88Rules::ReadReactionMinutes() * 60000);
        btnDeleteChannel->setText(QStringLiteral("删除通道"));
    } else {
        setWindowTitle(QStringLiteral("安鑫宝SPR-88检测"));
        btnDeleteChannel->setText(QStringLiteral("删除检测"));
    }
    // The SPR-88C shows the control, shake and start buttons and the channel panel. The SPR-88
    // shows only the delete button.
    setButtonShown(btnDeleteChannel, !spr88C_);
    setButtonShown(btnControl, spr88C_);
    setButtonShown(btnShake, spr88C_);
    setButtonShown(btnStart, spr88C_);
    pnlTop->setVisible(spr88C_);
}

void TfrmSPR88Check::RefreshBatchList()
{
    // The species map is reloaded before the list is opened, so the calculated name column finds
    // names added since the last refresh.
    speciesNames_.clear();
    QSqlQuery q(dmPublic->Database());
    if (TdmPublic::ExecBound(q, QStringLiteral("select SpecialsID, Specials from T_SPECIALS where islock=0")))
        while (q.next())
            speciesNames_.insert(q.value(0).toString(), q.value(1).toString());
    QVariantList values;
    const QString select = batch_.ListSelect(values);
    // A failed open leaves the list closed. listRows then returns no rows, and the start and
    // new-run checks treat the batch as empty.
    if (!ADOQuery1->open(select, values))
        ADOQuery1->close();
    ADOQuery1->fetchAll();
    ShowRecordCount();
}

QList<Spr88Row> TfrmSPR88Check::listRows() const
{
    QList<Spr88Row> rows;
    if (!ADOQuery1->isOpen())
        return rows;
    // Everything is fetched first, so fetchedCount covers all rows of the batch and not only the
    // first fetch.
    ADOQuery1->fetchAll();
    for (int r = 0; r < ADOQuery1->fetchedCount(); ++r)
        rows << Spr88Row{ADOQuery1->value(r, QStringLiteral("VRESULTID")).toInt(),
                         ADOQuery1->text(r, QStringLiteral("Channel"))};
    return rows;
}

// Channels are compared as text with the list's Channel column. A ticked channel that already has
// a row opens that row for editing; otherwise a new entry is opened for it.
void TfrmSPR88Check::ChooseChannel(int channel, bool checked)
{
    const QString n = QString::number(channel);
    if (checked) {
        for (const Spr88Row &row : listRows())
            if (row.channel == n) {
                TFrmCheckResult::ShowCheckResultForm(channel, true, 0, row.key, 6, 0, this);
                RefreshBatchList();
                return;
            }
        int saved = -1;
        // saved stays -1 when the entry is cancelled, so nothing is added and the box remains
        // ticked without a row.
        TFrmCheckResult::ShowCheckResultForm(channel, false, 0, -1, 6, 0, this, &saved);
        if (saved > 0) {
            // The row this entry stored, not the newest row: an import or another window may store one meanwhile.
            batch_.Add(saved);
            RefreshBatchList();
        }
        return;
    }
    // Unticking the control box only releases it as the control. No stored row is touched.
    if (n == batch_.ControlChannel) {
        channelBox(channel)->setText(sprBoxCaption(channel));
        batch_.ControlChannel.clear();
        return;
    }
    // Only the row of this channel; a box whose entry was cancelled has none.
    if (batch_.DeleteChannel(listRows(), n))
        RefreshBatchList();
}

void TfrmSPR88Check::clearBox(int channel)
{
    if (QCheckBox *box = channelBox(channel)) {
        // setChecked does not emit clicked, so clearing a box here does not run ChooseChannel.
        box->setChecked(false);
        box->setText(sprBoxCaption(channel));
    }
}

void TfrmSPR88Check::btnControlClick()
{
    const auto text = Presenter::current().inputText(QStringLiteral("选择通道号"), QStringLiteral("通道号(1-32)"), QString());
    // A cancelled dialog or text that is not an integer returns without a message. Only an integer
    // outside 1–32 gets a warning.
    if (!text)
        return;
    const auto number = NumberText::toInteger(*text);
    if (!number)
        return;
    if (*number < 1 || *number > SprChannels) {
        MyApp::ShowWarning(QStringLiteral("请填写1-32的整数"));
        return;
    }
    const QString n = QString::number(*number);
    if (batch_.ChannelUsed(n)) {
        MyApp::ShowWarning(QStringLiteral("通道已经被占用，请选择其他通道"));
        return;
    }
    // The box of a control chosen before becomes an ordinary box again.
    if (const auto previous = NumberText::toInteger(batch_.ControlChannel); previous && *previous != *number)
        clearBox(int(*previous));
    batch_.ControlChannel = n;
    QCheckBox *box = channelBox(int(*number));
    box->setChecked(true);
    box->setText(QStringLiteral("对照"));
}

std::optional<QString> TfrmSPR88Check::BuildReadCommand(Spr88Rules::CommandKind kind)
{
    const auto command = Spr88Rules::BuildCommand(Spr88Rules::ReadParameter(), kind);
    // An empty optional means the device options do not yet yield a command, and each caller then
    // stops.
    if (!command)
        MyApp::ShowWarning(QStringLiteral("请在设备选项里设置SPR-88C的控制指令参数"));
    return command;
}

bool TfrmSPR88Check::sendCommand(const QString &command)
{
    MainInstrument *instrument = MainInstrument::attached();
    try {
        // A missing instrument goes through the same catch as a failed send: it is logged, shown
        // to the operator and returns false.
        if (!instrument)
            throw std::runtime_error("No instrument component is attached");
        instrument->SendText(command);
        return true;
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        Mylog::WriteQuietly(text, QStringLiteral("SendSPR88Command"));
        MyApp::ShowError(text);
        return false;
    }
}

void TfrmSPR88Check::setMeasuring(bool measuring)
{
    // While measuring, the toolbar and the channel boxes are disabled, so no channel can change
    // and no second start can begin until the run ends or times out.
    pnlWait->setVisible(measuring);
    ToolBar1->setEnabled(!measuring);
    pnlChannels->setEnabled(!measuring);
}

void TfrmSPR88Check::btnStartClick()
{
    // The checks run in a fixed order: sample rows, a control, a buildable command, no reading in
    // progress. The timers start only after the send succeeds.
    if (listRows().isEmpty()) {
        MyApp::ShowWarning(QStringLiteral("请选择通道"));
        return;
    }
    if (batch_.ControlChannel.isEmpty()) {
        MyApp::ShowWarning(QStringLiteral("请选择对照通道"));
        return;
    }
    const auto command = BuildReadCommand(Spr88Rules::CommandKind::Read);
    if (!command)
        return;
    if (batch_.ReadingStep >= 1) {
        MyApp::ShowWarning(QStringLiteral("当前检测还未完成"));
        return;
    }
    if (!sendCommand(*command))
        return;
    Timer1->start();
    Timer2->start();
    setMeasuring(true);
}

void TfrmSPR88Check::btnShakeClick()
{
    // Shaking sends its command without timers or measuring state, so there is no acknowledgement
    // watchdog for it.
    if (const auto command = BuildReadCommand(Spr88Rules::CommandKind::Shake))
        sendCommand(*command);
}

void TfrmSPR88Check::Timer1Timer()
{
    // No acknowledgement within 3000 ms: the repeated reads stop as well, and the controls are
    // enabled again.
    Timer1->stop();
    Timer2->stop();
    setMeasuring(false);
    MyApp::ShowWarning(QStringLiteral("仪器没有应答，请检查仪器连接"));
}

void TfrmSPR88Check::Timer2Timer()
{
    // Unlike BuildReadCommand, no warning is shown here when the command cannot be built; that
    // read is just skipped.
    if (const auto command = Spr88Rules::BuildCommand(Spr88Rules::ReadParameter(), Spr88Rules::CommandKind::Read))
        sendCommand(*command);
}

void TfrmSPR88Check::ReceiveSPR88CControl()
{
    Timer1->stop();
}

void TfrmSPR88Check::ReceiveSPR88CData(const QVector<double> &checkData)
{
    const QList<Spr88Row> rows = listRows();
    // Absorbances that arrive while the batch list is empty are ignored.
    if (rows.isEmpty())
        return;
    const auto memo = batch_.Receive(rows, checkData);
    if (!memo) {
        // The run is over: no more reads, and the next start begins with a first reading.
        Timer2->stop();
        batch_.ReadingStep = 0;
        setMeasuring(false);
        MyApp::ShowWarning(QStringLiteral("检测失败，请检查仪器类型设置"));
        return;
    }
    for (const QString &line : *memo)
        Memo1->appendPlainText(line);
    // ReadingStep is back at 0 after Receive, so the run is complete. The list is reloaded to show
    // the stored rates.
    if (batch_.ReadingStep == 0) {
        RefreshBatchList();
        setMeasuring(false);
        Timer2->stop();
        MyApp::ShowInfo(QStringLiteral("检测完毕！数据已经自动保存"));
    }
}

void TfrmSPR88Check::ReceiveSPR88Data(const QStringList &checkData, int checkDataLength)
{
    bool stored = false;
    // The call comes before "|| stored", so every line is stored even after an earlier one
    // succeeded. Only min(checkDataLength, size) lines are read.
    for (int i = 0; i < checkDataLength && i < checkData.size(); ++i)
        stored = batch_.StoreResultLine(checkData[i]).has_value() || stored;
    if (stored)
        RefreshBatchList();
}

void TfrmSPR88Check::btnDeleteChannelClick()
{
    // A negative row means no row is selected, and nothing is deleted.
    const int row = currentRow();
    if (row < 0)
        return;
    if (batch_.DeleteRow(ADOQuery1->value(row, QStringLiteral("VRESULTID")).toInt()))
        RefreshBatchList();
}

void TfrmSPR88Check::GridDoubleClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The entry form is opened with 6 for the SPR-88C and 7 for the SPR-88. The list is reloaded
    // afterwards because the entry may have changed the row.
    TFrmCheckResult::ShowCheckResultForm(0, true, 0, ADOQuery1->value(row, QStringLiteral("VRESULTID")).toInt(),
                                         spr88C_ ? 6 : 7, 0, this);
    RefreshBatchList();
}

void TfrmSPR88Check::btnNewClick()
{
    // Only an active SPR-88C batch with rows asks before deleting. A "no" or a failed delete
    // leaves the batch, the list and the boxes as they are.
    if (spr88C_ && batch_.BatchActive && !listRows().isEmpty()) {
        if (!MyApp::AskYesNo(QStringLiteral("检测没有完成开始新检测的将删除本次检测数据，是否继续")))
            return;
        if (!batch_.DeleteAll())
            return;
    }
    // All 32 boxes are cleared after the reset, including a control box.
    batch_.Reset();
    RefreshBatchList();
    for (int channel = 1; channel <= SprChannels; ++channel)
        clearBox(channel);
}

void TfrmSPR88Check::closeEvent(QCloseEvent *event)
{
    // When the base class refuses the close, the batch is neither asked about nor deleted.
    TFrmQueryForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (spr88C_ && batch_.BatchActive && !listRows().isEmpty()) {
        if (!MyApp::AskYesNo(QStringLiteral("检测没有完成退出将删除本次检测数据，是否退出")) || !batch_.DeleteAll()) {
            // Ignoring the event keeps the window open with its batch. The timers stop only when
            // the close goes ahead.
            event->ignore();
            return;
        }
    }
    Timer1->stop();
    Timer2->stop();
}
