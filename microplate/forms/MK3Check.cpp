/*
 * The 96-channel rapid-tester check window, kept as a single MDI child that is registered in
 * WindowRegistry while it is open. The plate is a table with one header row and one header column;
 * dragging over it marks blank or channel wells, or unmarks them, in session_. A check requests a
 * first reading, waits the configured analysis minutes on Timer2 and then requests a second.
 * Plates arrive in ReceivePlateData, where session_ turns them into results that are stored
 * automatically once the second plate is in. Timer1 bounds the wait for the MK3 link
 * acknowledgement, and Timer3 drives the mm:ss clock.
 */
#include "microplate/forms/MK3Check.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/MdiHost.h"
#include "foundation/widgets/StatusPanels.h"
#include "microplate/ReaderCommand.h"
#include "instruments/DATACheckerTypes.h"
#include "pesticide/PesticideSettings.h"
#include "microplate/PlateWordDocument.h"
#include "platform/RtfTemplate.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <exception>
#include <tuple>

// Draws a cell as the plate shows it: the well's colour, its centred text and its channel number in a small box
// at the lower right.
class MK3CellDelegate : public QStyledItemDelegate
{
public:
    // The form is the parent, so the delegate is deleted with the window.
    explicit MK3CellDelegate(TfrmMK3Check *form)
        : QStyledItemDelegate(form)
        , form_(form)
    {
    }

    // Header cells are drawn on a single line, while well text may wrap onto extra lines added by
    // openEntry. The 16×16 number box ends exactly at the cell's lower-right corner: a rect whose
    // right edge is 99 gives a box spanning x 84 to 99.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row(), column = index.column();
        painter->save();
        // An invalid colour means the cell has no well colour, and only then is the selection
        // highlight painted, so coloured wells hide the selection.
        const QColor background = form_->CellBackground(row, column);
        if (background.isValid())
            painter->fillRect(option.rect, background);
        else if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        painter->setPen(form_->CellTextColor(row, column));
        const QString text = form_->CellText(row, column);
        if (row == 0 || column == 0)
            painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, text);
        else
            painter->drawText(option.rect, Qt::AlignCenter, text);
        if (row > 0 && column > 0) {
            QFont small = painter->font();
            small.setPointSize(6);
            painter->setFont(small);
            painter->setPen(Qt::gray);
            const QRect box(option.rect.right() - 15, option.rect.bottom() - 15, 16, 16);
            painter->drawText(box, Qt::AlignCenter, form_->CellNumber(row, column));
            painter->setPen(QColor(192, 192, 192));
            // The rect is shrunk by one pixel so the right and bottom border lines fall inside the
            // cell.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

private:
    TfrmMK3Check *form_;
};


TfrmMK3Check::TfrmMK3Check(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMK3Check"));
    // The window is deleted on close, and the destructor then unregisters it, so Instance returns
    // null until a new window is made.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("96通道速测仪检测"));
    buildWindow();
    WindowRegistry::instance().markOpen(WindowKind::MK3Check, this);
}

TfrmMK3Check::~TfrmMK3Check()
{
    WindowRegistry::instance().markClosed(WindowKind::MK3Check, this);
}

TfrmMK3Check *TfrmMK3Check::Instance()
{
    return qobject_cast<TfrmMK3Check *>(WindowRegistry::instance().window(WindowKind::MK3Check));
}

// The owner is ignored; a new window is created without a parent and placed by MdiHost.
TfrmMK3Check *TfrmMK3Check::ShowMK3Check(QWidget *)
{
    TfrmMK3Check *window = Instance();
    if (!window)
        window = new TfrmMK3Check;
    MdiHost::showMaximized(window);
    return window;
}

// ---------------------------------------------------------------------------------------------------------------
// Building

void TfrmMK3Check::buildWindow()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Creates a named action whose trigger calls the given member handler on this form.
    const auto make = [this](const char *name, const QString &caption, void (TfrmMK3Check::*handler)()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    actLink = make("actLink", QStringLiteral("连接仪器"), &TfrmMK3Check::actLinkExecute);
    // The group is exclusive, so exactly one of the three selection modes stays checked;
    // SelectCells reads which one.
    selectionGroup = new QActionGroup(this);
    selectionGroup->setExclusive(true);
    for (auto [field, name, caption] : {std::tuple{&actSelBlank, "actSelBlank", "选择空白"},
                                        std::tuple{&actSel, "actSel", "选择通道"},
                                        std::tuple{&actUnSel, "actUnSel", "取消通道"}}) {
        *field = new QAction(QString::fromUtf8(caption), this);
        (*field)->setObjectName(QLatin1String(name));
        (*field)->setCheckable(true);
        selectionGroup->addAction(*field);
    }
    actSelBlank->setChecked(true);
    actTremor = make("actTremor", QStringLiteral("振板"), &TfrmMK3Check::actTremorExecute);
    actCheck = make("actCheck", QStringLiteral("检测"), &TfrmMK3Check::actCheckExecute);
    actClear = make("actClear", QStringLiteral("清除数据"), &TfrmMK3Check::actClearExecute);
    actSaveAll = make("actSaveAll", QStringLiteral("保存数据"), &TfrmMK3Check::actSaveAllExecute);
    actPrint = make("actPrint", QStringLiteral("打印"), &TfrmMK3Check::actPrintExecute);
    actExit = new QAction(QStringLiteral("退出"), this);
    actExit->setObjectName(QStringLiteral("actExit"));
    connect(actExit, &QAction::triggered, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    // "保存数据" is run by the window itself when a plate is finished.
    for (QAction *a : {actLink, actSelBlank, actSel, actUnSel, actTremor, actCheck, actClear, actPrint, actExit})
        ToolBar1->addAction(a);
    Panel1 = new QLabel(QStringLiteral("00:00"), ToolBar1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    QFont clockFont = Panel1->font();
    clockFont.setPointSize(16);
    Panel1->setFont(clockFont);
    ToolBar1->addWidget(Panel1);
    v->addWidget(ToolBar1);

    // One extra row and one extra column hold the headers, so grid row r and column c (both from
    // 1) are plate positions.
    strgrdData = new QTableWidget(MK3Plate::Rows + 1, MK3Plate::Columns + 1, this);
    strgrdData->setObjectName(QStringLiteral("strgrdData"));
    strgrdData->horizontalHeader()->hide();
    strgrdData->verticalHeader()->hide();
    strgrdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    strgrdData->setSelectionMode(QAbstractItemView::ContiguousSelection);
    strgrdData->setItemDelegate(new MK3CellDelegate(this));
    strgrdData->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    strgrdData->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Mouse presses and releases on the viewport are caught in eventFilter to build drag
    // selections.
    strgrdData->viewport()->installEventFilter(this);
    v->addWidget(strgrdData, 1);

    // Panel 0 shows the link state, panel 1 the check time and panel 2 the prompts.
    StatusBar1 = new TStatusPanels({150, 100, 50}, this);
    v->addWidget(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // If the MK3 link acknowledgement has not arrived within 2 seconds, Timer1Timer reports the
    // failure.
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMK3Check::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Timer2's interval is set in formShow from the stored analysis minutes.
    connect(Timer2, &QTimer::timeout, this, &TfrmMK3Check::Timer2Timer);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(1000);
    connect(Timer3, &QTimer::timeout, this, &TfrmMK3Check::Timer3Timer);
    writeHeaders();
    resize(1000, 700);
}

// Items are created only where missing, so this can run again after a clear without replacing
// items.
void TfrmMK3Check::writeHeaders()
{
    for (int r = 0; r <= MK3Plate::Rows; ++r)
        for (int c = 0; c <= MK3Plate::Columns; ++c)
            if (!strgrdData->item(r, c))
                strgrdData->setItem(r, c, new QTableWidgetItem);
    for (int c = 1; c <= MK3Plate::Columns; ++c)
        strgrdData->item(0, c)->setText(MK3Plate::ColumnHeader(c));
    for (int r = 1; r <= MK3Plate::Rows; ++r)
        strgrdData->item(r, 0)->setText(MK3Plate::RowHeader(r));
    refreshCells();
}

void TfrmMK3Check::refreshCells()
{
    // session_ takes column before row, the reverse of the table's order.
    for (int r = 1; r <= MK3Plate::Rows; ++r)
        for (int c = 1; c <= MK3Plate::Columns; ++c)
            strgrdData->item(r, c)->setText(session_.CellText(c, r));
    strgrdData->viewport()->update();
}

// ---------------------------------------------------------------------------------------------------------------
// Showing, closing, the status

void TfrmMK3Check::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // formShow runs only on the first show, not when the window is shown again later.
    if (!shown_) {
        shown_ = true;
        formShow();
    }
}

void TfrmMK3Check::formShow()
{
    // Both are taken once, as they are stored.
    threshold_ = MK3Plate::ReadThreshold();
    minutes_ = PesticideSettings::ReadAnalysisMinutes();
    writeHeaders();
    // Disabled before the link, which enables what the reader allows.
    actCheck->setEnabled(false);
    actTremor->setEnabled(false);
    actLinkExecute();
    setPanel(1, QStringLiteral("检测时间：%1分钟").arg(minutes_));
    // For example, 10 minutes gives 600000 ms between the first and the second reading.
    Timer2->setInterval(minutes_ * 60000);
}

void TfrmMK3Check::closeEvent(QCloseEvent *event)
{
    // A running check blocks closing outright; otherwise MayClose decides.
    if (session_.Testing()) {
        MyApp::ShowWarning(QStringLiteral("检测未完成，请不要退出"));
        event->ignore();
        return;
    }
    if (!MayClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TfrmMK3Check::HasUnsavedWork() const
{
    return session_.HasUnstoredResults();
}

// Whether the window may close is what AskToSave returns; the store step is handed to it as a
// callback.
bool TfrmMK3Check::MayClose()
{
    // A refused row was reported by the data module.
    return AskToSave(this, [this] { return session_.StoreResults(providerType(), Clock::now()); });
}

void TfrmMK3Check::setPanel(int panel, const QString &text)
{
    StatusBar1->setPanelText(panel, text);
}

QString TfrmMK3Check::PanelText(int panel) const
{
    return StatusBar1->panelText(panel);
}

QString TfrmMK3Check::ClockText() const
{
    return Panel1->text();
}

void TfrmMK3Check::stopClock()
{
    Timer3->stop();
    seconds_ = 0;
    Panel1->setText(QStringLiteral("00:00"));
}

void TfrmMK3Check::enableChoosing()
{
    for (QAction *a : {actCheck, actSel, actUnSel, actClear})
        a->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------------------------
// The reader

QString TfrmMK3Check::providerType() const
{
    // Any driver other than HZTM96H and SF510 is reported as MK3.
    switch (TDriverType(ReaderCommand::DriverType())) {
    case TDriverType::HZTM96H: return QStringLiteral("HZTM96H");
    case TDriverType::SF510: return QStringLiteral("SF510");
    default: return QStringLiteral("MK3");
    }
}

// Each driver links differently: MK3 sends a link command and starts Timer1 to wait for the
// acknowledgement; HZTM96H enables the check directly and hides shaking; SF510 only needs a
// reconnect. Other drivers leave both actions disabled.
void TfrmMK3Check::actLinkExecute()
{
    setPanel(0, QString());
    switch (TDriverType(ReaderCommand::DriverType())) {
    case TDriverType::MK3:
        if (ReaderCommand::Reconnect()
            && ReaderCommand::Run(QStringLiteral("SendMK3Link"), [](MainInstrument &i) { i.SendMK3Link(); }))
            Timer1->start();
        break;
    case TDriverType::HZTM96H:
        if (ReaderCommand::Reconnect()
            && ReaderCommand::Run(QStringLiteral("SendHZTM96HLink"), [](MainInstrument &i) { i.SendHZTM96HLink(); }))
            actCheck->setEnabled(true);
        actTremor->setVisible(false);
        Timer1->stop();
        break;
    case TDriverType::SF510:
        if (ReaderCommand::Reconnect()) {
            actTremor->setEnabled(true);
            actCheck->setEnabled(true);
        }
        Timer1->stop();
        break;
    default:
        break;
    }
}

// Timer1 runs only while an MK3 link is awaited, so the success of any other command is ignored
// here.
void TfrmMK3Check::HandleCommandSuccess()
{
    // Only the acknowledgement of the link is waited for.
    if (!Timer1->isActive())
        return;
    Timer1->stop();
    setPanel(0, QStringLiteral("仪器正常联机"));
    setPanel(2, QStringLiteral("请选择通道开始检测"));
    actCheck->setEnabled(true);
    actTremor->setEnabled(true);
    // The shake speed is sent only when the stored MK3 parameter yields one.
    if (const auto speed = MK3Plate::MK3ShakeSpeed(MK3Plate::ReadMK3Parameter()))
        ReaderCommand::Run(QStringLiteral("SetMK3ShakeSpeed"), [speed](MainInstrument &i) { i.SetMK3ShakeSpeed(*speed); });
}

void TfrmMK3Check::Timer1Timer()
{
    Timer1->stop();
    MyApp::ShowWarning(QStringLiteral("设置仪器计算机控制失败！请确认仪器连接是否正确"));
    setPanel(0, QStringLiteral("仪器不能正常联机"));
    actCheck->setEnabled(false);
}

void TfrmMK3Check::actTremorExecute()
{
    switch (TDriverType(ReaderCommand::DriverType())) {
    case TDriverType::MK3: {
        const QString time = MK3Plate::MK3ShakeTime(MK3Plate::ReadMK3Parameter());
        ReaderCommand::Run(QStringLiteral("SendMK3Shake"), [&time](MainInstrument &i) { i.SendMK3Shake(time); });
        break;
    }
    case TDriverType::SF510:
        // Nothing is sent when the reader parameters cannot be read; the shake uses parameters 1
        // and 2.
        if (const auto p = MK3Plate::ReadReaderParameters())
            ReaderCommand::Run(QStringLiteral("SendSF510Shake"), [&p](MainInstrument &i) { i.SendSF510Shake((*p)[1], (*p)[2]); });
        break;
    default:
        break;
    }
}

// Unreadable parameters fall back to zeros. The second HZTM96H request sends 0 in place of
// parameters 1 and 2. Returns false for other drivers or when the command could not be run.
bool TfrmMK3Check::requestReading(bool first)
{
    const std::array<int, 5> p = MK3Plate::ReadReaderParameters().value_or(std::array<int, 5>{0, 0, 0, 0, 0});
    switch (TDriverType(ReaderCommand::DriverType())) {
    case TDriverType::MK3:
        return ReaderCommand::Run(QStringLiteral("SendMK3Read"), [](MainInstrument &i) { i.SendMK3Read(); });
    case TDriverType::HZTM96H:
        return ReaderCommand::Run(QStringLiteral("SendHZTM96HMeasure"), [&p, first](MainInstrument &i) {
            if (first)
                i.SendHZTM96HMeasure(uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3]), uint8_t(p[4]));
            else
                i.SendHZTM96HMeasure(uint8_t(p[0]), 0, 0, uint8_t(p[3]), uint8_t(p[4]));
        });
    case TDriverType::SF510:
        return ReaderCommand::Run(QStringLiteral("SendSF510Read"), [&p](MainInstrument &i) { i.SendSF510Read(p[0]); });
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The check

void TfrmMK3Check::actCheckExecute()
{
    if (session_.ChannelKeys().isEmpty()) {
        MyApp::ShowWarning(QStringLiteral("请先选择检测通道"));
        return;
    }
    if (!session_.HasBlank()) {
        MyApp::ShowWarning(QStringLiteral("请先设置空白对照孔位！"));
        return;
    }
    // Testing before the request: a plate that answers it is the first reading.
    session_.StartCheck();
    refreshCells();
    // A failed request clears testing, so the grid can be edited again.
    if (!requestReading(true)) {
        session_.ClearTesting();
        return;
    }
    actCheck->setEnabled(false);
    setPanel(2, QStringLiteral("开始检测请等待..."));
    seconds_ = 0;
    Panel1->setText(QStringLiteral("00:00"));
    Timer2->start();
    Timer3->start();
    for (QAction *a : {actSel, actUnSel, actClear})
        a->setEnabled(false);
}

void TfrmMK3Check::Timer3Timer()
{
    ++seconds_;
    // For example, 125 seconds shows "02:05".
    Panel1->setText(QStringLiteral("%1:%2")
                        .arg(seconds_ / 60, 2, 10, QLatin1Char('0'))
                        .arg(seconds_ % 60, 2, 10, QLatin1Char('0')));
}

void TfrmMK3Check::Timer2Timer()
{
    // Stopping at once makes the wait fire only once per check.
    Timer2->stop();
    // Not testing before the request: a plate that answers it is the second reading.
    session_.SecondReadingRequested();
    requestReading(false);
}

// While testing, the plate is the first reading: it is taken and the cells are redrawn. Otherwise
// it is the second reading, which finishes the check, stops the clock and stores the results.
// Exceptions from either path end in plateFailed.
void TfrmMK3Check::ReceivePlateData(const QVector<double> &values, int count)
{
    try {
        QString error;
        if (session_.Testing()) {
            if (session_.TakePlate(values, count, threshold_, &error) == MK3Session::Outcome::Error)
                plateFailed(error);
            else
                refreshCells();
            return;
        }
        // SF510 is told to stop only after the second reading.
        if (ReaderCommand::DriverType() == int(TDriverType::SF510))
            ReaderCommand::Run(QStringLiteral("SendSF510Stop"), [](MainInstrument &i) { i.SendSF510Stop(); });
        if (session_.TakePlate(values, count, threshold_, &error) == MK3Session::Outcome::Error) {
            plateFailed(error);
            return;
        }
        refreshCells();
        actCheck->setEnabled(true);
        setPanel(2, QStringLiteral("检测完毕，请点击通道保存数据"));
        stopClock();
        actSaveAllExecute();
    } catch (const std::exception &e) {
        plateFailed(ErrorText(e));
    }
}

// Logs the error without a dialog, re-enables the check and redraws the cells as session_ left
// them.
void TfrmMK3Check::plateFailed(const QString &text)
{
    Mylog::WriteQuietly(text, QStringLiteral("ErrorLog"));
    actCheck->setEnabled(true);
    setPanel(2, QStringLiteral("出现错误，请重新检测！"));
    stopClock();
    refreshCells();
}

void TfrmMK3Check::HandleNoData()
{
    // The running wait for the second reading (Timer2) goes on; the reading that got no plate is abandoned.
    enableChoosing();
    setPanel(2, QString());
    stopClock();
    session_.ClearTesting();
    session_.AbandonReading();
}

void TfrmMK3Check::HandleDataError()
{
    // Unlike HandleNoData, this stops Timer2, so no second reading is requested.
    setPanel(2, QStringLiteral("读取检测数据出错"));
    enableChoosing();
    Timer2->stop();
    stopClock();
    session_.AbandonReading();
}

void TfrmMK3Check::actSaveAllExecute()
{
    // Nothing is stored before results exist; this also runs automatically at the end of
    // ReceivePlateData.
    if (!session_.ResultsOpen() || session_.Results().isEmpty())
        return;
    // A refused row was reported by the data module; the rows stored before it stay.
    session_.StoreResults(providerType(), Clock::now());
}

// ---------------------------------------------------------------------------------------------------------------
// Choosing wells and the result entry

bool TfrmMK3Check::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == strgrdData->viewport()) {
        // A drag starts only outside a check, and only when the press lands on a cell.
        if (event->type() == QEvent::MouseButtonPress && !session_.Testing()) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QModelIndex at = strgrdData->indexAt(mouse->position().toPoint());
            dragging_ = at.isValid();
            dragRow_ = at.row();
            dragColumn_ = at.column();
            strgrdData->viewport()->update();
        } else if (event->type() == QEvent::MouseButtonRelease && dragging_) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QModelIndex at = strgrdData->indexAt(mouse->position().toPoint());
            dragging_ = false;
            if (at.isValid())
                SelectCells(dragRow_, dragColumn_, at.row(), at.column());
            strgrdData->viewport()->update();
        }
    }
    // The base result is returned, so the table still handles the event and shows its own
    // highlight.
    return QWidget::eventFilter(watched, event);
}

void TfrmMK3Check::SelectCells(int row1, int column1, int row2, int column2)
{
    if (session_.Testing())
        return;
    // Header positions are clamped to 1: a drag from grid (0,3) to (2,5) gives top 1, left 3,
    // bottom 2 and right 5. A drag that stays inside the header row or column gives bottom or
    // right 0 and is dropped.
    const int top = std::max(1, std::min(row1, row2)), left = std::max(1, std::min(column1, column2));
    const int bottom = std::max(row1, row2), right = std::max(column1, column2);
    if (bottom < 1 || right < 1)
        return;
    const MK3Session::Mode mode = actSelBlank->isChecked() ? MK3Session::Mode::Blank
                                  : actSel->isChecked()    ? MK3Session::Mode::Channel
                                                           : MK3Session::Mode::Unselect;
    session_.Select(mode, left, top, right, bottom);
    refreshCells();
    // The result entry opens only when the top-left cell of the selection is a channel that
    // already shows text.
    if (session_.IsChannel(left, top) && !session_.CellText(left, top).isEmpty())
        openEntry(left, top);
}

void TfrmMK3Check::openEntry(int column, int row)
{
    const MK3ResultRow *result = session_.ResultOf(column, row);
    // Rows without a stored result id get no entry.
    if (!result || result->vresultid <= 0)
        return;
    const int id = result->vresultid;
    // The last character of the rate text is dropped before parsing, and text that does not parse
    // gives 0.
    const double rate = NumberText::toDoubleOr(result->rate.left(result->rate.size() - 1), 0);
    const auto saved = WindowRegistry::instance().show(
        WindowKind::CheckResult, this, {MK3Plate::ChannelOf(column, row), true, rate, id, 8, 0});
    // Only a true result from the entry dialog fetches the specials text.
    if (!saved || !saved->toBool())
        return;
    QSqlQuery q;
    // The specials name of the saved result is appended to the cell as a new line.
    if (dmPublic && dmPublic->OpenQuery(q,
                                        QStringLiteral("select s.Specials from T_VRESULT as v left join T_SPECIALS as s "
                                                       "on v.SpecialsID = s.SpecialsID where v.VRESULTID = ?"),
                                        true, {id}) &&
        q.next()) {
        session_.AppendCellLine(column, row, q.value(0).toString());
        refreshCells();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing

QString TfrmMK3Check::CellText(int gridRow, int gridColumn) const
{
    const QTableWidgetItem *item = strgrdData->item(gridRow, gridColumn);
    return item ? item->text() : QString();
}

QColor TfrmMK3Check::CellBackground(int gridRow, int gridColumn) const
{
    // While a selection is dragged the grid's own highlight shows it.
    if (gridRow < 1 || gridColumn < 1 || (dragging_ && !session_.Testing()))
        return {};
    // Blank is checked first, so a well that is both blank and channel is drawn as blank.
    if (session_.IsBlank(gridColumn, gridRow))
        return QColor(173, 255, 47);
    if (session_.IsChannel(gridColumn, gridRow))
        return QColor(102, 255, 204);
    return {};
}

QColor TfrmMK3Check::CellTextColor(int gridRow, int gridColumn) const
{
    // Red text appears only after the check has finished, for channel cells whose rate passes the
    // threshold test.
    if (gridRow >= 1 && gridColumn >= 1 && session_.Finished() && session_.IsChannel(gridColumn, gridRow)) {
        const auto rate = MK3Plate::RateOfCellText(session_.CellText(gridColumn, gridRow));
        if (rate && MK3Plate::IsRedRate(*rate, threshold_))
            return Qt::red;
    }
    return palette().color(QPalette::Text);
}

QString TfrmMK3Check::CellNumber(int gridRow, int gridColumn) const
{
    if (gridRow < 1 || gridColumn < 1)
        return {};
    // Blank wells show "C" in place of their channel number.
    if (session_.IsBlank(gridColumn, gridRow))
        return QStringLiteral("C");
    return QString::number(MK3Plate::ChannelOf(gridColumn, gridRow));
}

// ---------------------------------------------------------------------------------------------------------------
// Clearing and printing

void TfrmMK3Check::actClearExecute()
{
    if (session_.Testing()) {
        MyApp::ShowWarning(QStringLiteral("正在检测中，不能清除数据！"));
        return;
    }
    if (!MyApp::Confirm(QStringLiteral("请确认数据已经保存，要清除吗")))
        return;
    session_.Clear();
    // The headers are rewritten and the cells refreshed from the now empty session, and the mode
    // returns to choosing blanks.
    writeHeaders();
    actSelBlank->setChecked(true);
}

void TfrmMK3Check::actPrintExecute()
{
    if (!session_.ResultsOpen() || session_.Results().isEmpty()) {
        MyApp::ShowWarning(QStringLiteral("没有可打印的检测数据"));
        return;
    }
    const QDateTime now = Clock::now();
    RtfTemplate report;
    // The threshold and the print time are passed as template variables.
    report.addVariableLines({QStringLiteral("standardrate=") + NumberText::general(threshold_),
                             QStringLiteral("printdate=") + now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    RtfDataSet rows;
    rows.name = QStringLiteral("dstResult");
    // The field order must match the order of the values in each row below.
    rows.fields = {QStringLiteral("Channel"), QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("rate"),
                   QStringLiteral("result"), QStringLiteral("vresultid")};
    for (const MK3ResultRow &r : session_.Results())
        rows.rows << QStringList{r.Channel, r.one, r.two, r.rate, r.result, QString::number(r.vresultid)};
    report.addDataSet(rows);
    PlateWordDocument::Write(report, QStringLiteral("MK3Result.rtf"), QStringLiteral("mk3result"), now);
}
