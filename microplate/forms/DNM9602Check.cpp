/*
 * A single MDI window for the DNM-9602 plate. Readings arrive through ReceivePlateData into grid_,
 * which holds the values, texts and cell states. A table model reads that grid by reference, and
 * refresh repaints it after each change. Clicking a cell chooses a sample, and saving passes the
 * current reading and chosen sample to the entry dialog, marking the sample saved only when the
 * dialog reports it stored. Toolbar actions send link and release commands to the attached
 * instrument, clear the grid, open the options or close, and closing first asks to save unsaved
 * work.
 */
#include "microplate/forms/DNM9602Check.h"

#include "microplate/forms/CheckMBYResult.h"
#include "microplate/forms/DNM9602OOptions.h"

#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/shell/forms/MainWindowLink.h"
#include "foundation/widgets/MdiHost.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QBrush>
#include <QCloseEvent>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

// When empty, saveChosen uses TfrmCheckMBYResult::ShowCheckMBYResult; setting it replaces the
// dialog.
TFrmDNM9602Check::EntryDialog TFrmDNM9602Check::entryDialog;

namespace {
// Tracks the open window and reads null once it is destroyed, so Instance never returns a deleted
// window.
QPointer<TFrmDNM9602Check> &dnmInstance()
{
    static QPointer<TFrmDNM9602Check> window;
    return window;
}
}  // namespace

// The grid strgrdData: 13 columns by 9 rows, row 0 and column 0 the headers; colours by the cells' states.
class TDNM9602GridModel : public QAbstractTableModel
{
public:
    explicit TDNM9602GridModel(const DNM9602Grid &grid, QObject *parent)
        : QAbstractTableModel(parent)
        , grid_(grid)
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: child indexes have no rows, and the extra row and column hold the headers.
        return parent.isValid() ? 0 : DNM9602Plate::Rows + 1;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : DNM9602Plate::Columns + 1;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Header cells are enabled but cannot be selected.
        return isPlate(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return grid_.Text(index.column(), index.row());
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        case Qt::BackgroundRole: {
            if (!isPlate(index))
                return {};
            // Selected wins over saved, and saved over standard, so a chosen standard cell shows
            // blue with white text.
            const TGridCellState s = grid_.State(index.column(), index.row());
            if (s.Selected)
                return QBrush(QColor(Qt::blue));
            if (s.Saved)
                return QBrush(QColor(204, 204, 255));
            if (s.Standard)
                return QBrush(QColor(192, 192, 192));
            return {};
        }
        case Qt::ForegroundRole:
            if (isPlate(index) && grid_.State(index.column(), index.row()).Selected)
                return QBrush(QColor(Qt::white));
            return {};
        default:
            return {};
        }
    }
    // Signals every cell at once. The model only reads the grid and has no other way to learn of a
    // change.
    void refresh() { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }

private:
    static bool isPlate(const QModelIndex &index) { return index.row() > 0 && index.column() > 0; }
    // A reference to the window's grid_, so whatever the grid holds appears after the next
    // refresh.
    const DNM9602Grid &grid_;
};

TFrmDNM9602Check::TFrmDNM9602Check(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmDNM9602Check"));
    // Deleted on close, which runs the destructor and unregisters the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("北京普朗DNM－9602酶标仪检测"));
    buildWindow();
    dnmInstance() = this;
    WindowRegistry::instance().markOpen(WindowKind::DNM9602Check, this);
}

TFrmDNM9602Check::~TFrmDNM9602Check()
{
    WindowRegistry::instance().markClosed(WindowKind::DNM9602Check, this);
}

void TFrmDNM9602Check::buildWindow()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        ToolBar1->addAction(a);
        return a;
    };
    actLink = action("actLink", QStringLiteral("读取数据"));
    actCheck = action("actCheck", QStringLiteral("断开连接"));
    actSaveAll = action("actSaveAll", QStringLiteral("保存数据"));
    actClear = action("actClear", QStringLiteral("清除数据"));
    actTremor = action("actTremor", QStringLiteral("检测参数"));
    actExit = action("actExit", QStringLiteral("退出"));
    Button1 = new QPushButton(QStringLiteral("生成测试数据"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    ToolBar1->addWidget(Button1);
    v->addWidget(ToolBar1);

    model_ = new TDNM9602GridModel(grid_, this);
    strgrdData = new QTableView(this);
    strgrdData->setObjectName(QStringLiteral("strgrdData"));
    strgrdData->setModel(model_);
    strgrdData->horizontalHeader()->hide();
    strgrdData->verticalHeader()->hide();
    // The cells' own colours show the chosen pair.
    strgrdData->setSelectionMode(QAbstractItemView::NoSelection);
    strgrdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    strgrdData->setWordWrap(true);
    strgrdData->setColumnWidth(0, 40);
    for (int c = 1; c <= DNM9602Plate::Columns; ++c)
        strgrdData->setColumnWidth(c, 72);
    strgrdData->setRowHeight(0, 24);
    for (int r = 1; r <= DNM9602Plate::Rows; ++r)
        strgrdData->setRowHeight(r, 56);
    v->addWidget(strgrdData, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Three panels; only the last one stretches into the spare width.
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        panel->setMinimumWidth(120);
        StatusBar1->addWidget(panel, i == 2 ? 1 : 0);
    }
    v->addWidget(StatusBar1);
    resize(1000, 620);

    connect(actLink, &QAction::triggered, this, &TFrmDNM9602Check::actLinkExecute);
    connect(actCheck, &QAction::triggered, this, &TFrmDNM9602Check::actCheckExecute);
    connect(actSaveAll, &QAction::triggered, this, &TFrmDNM9602Check::actSaveAllExecute);
    connect(actClear, &QAction::triggered, this, &TFrmDNM9602Check::actClearExecute);
    connect(actTremor, &QAction::triggered, this, &TFrmDNM9602Check::actTremorExecute);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(Button1, &QPushButton::clicked, this, &TFrmDNM9602Check::Button1Click);
    connect(strgrdData, &QTableView::clicked, this,
            [this](const QModelIndex &index) { strgrdDataMouseUp(index.column(), index.row()); });
}

TFrmDNM9602Check *TFrmDNM9602Check::Instance()
{
    return dnmInstance().data();
}

TFrmDNM9602Check *TFrmDNM9602Check::ShowDNM9602CheckForm(QWidget *owner)
{
    Q_UNUSED(owner)  // MDI children go to the main window's area
    if (TFrmDNM9602Check *open = Instance()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget()); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        open->show();
        return open;
    }
    auto *w = new TFrmDNM9602Check;
    MdiHost::add(w);
    return w;
}

void TFrmDNM9602Check::refresh()
{
    model_->refresh();
    strgrdData->viewport()->update();
}

void TFrmDNM9602Check::ReceivePlateData(const QVector<double> &values, int count)
{
    // An empty message means the reading was taken. Otherwise the warning is shown, the status
    // text is left alone and no refresh runs.
    const QString message = grid_.Receive(values, count, LoadDNM9602Options());
    if (!message.isEmpty()) {
        MyApp::ShowWarning(message);
        return;
    }
    // Status panel 4 of the main window shows the fitted line of the reading just accepted.
    MainWindowLink::SetStatusText(4, DNM9602Plate::LineText(grid_.reading()->line));
    refresh();
}

void TFrmDNM9602Check::command(const std::function<void(MainInstrument &)> &send, const QString &category)
{
    // With no attached instrument the command is skipped silently. Only std::exception is caught;
    // its text is logged under the command's name and shown as an error.
    MainInstrument *instrument = MainInstrument::attached();
    if (!instrument)
        return;
    try {
        send(*instrument);
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        Mylog::WriteQuietly(text, category);
        MyApp::ShowError(text);
    }
}

void TFrmDNM9602Check::actLinkExecute()
{
    command([](MainInstrument &instrument) { instrument.SendDNM9602Link(); }, QStringLiteral("SendDNM9602Link"));
}

void TFrmDNM9602Check::actCheckExecute()
{
    command([](MainInstrument &instrument) { instrument.SendDNM9602Release(); },
            QStringLiteral("SendDNM9602Release"));
}

void TFrmDNM9602Check::actSaveAllExecute()
{
    saveChosen();
}

bool TFrmDNM9602Check::saveChosen()
{
    if (!grid_.CanSave())
        return false;
    const DNM9602Options options = LoadDNM9602Options();
    // The reading as it is now: a plate arriving while the entry is open does not change what is saved.
    const DNM9602Plate::Reading reading = *grid_.reading();
    const int sample = grid_.ChosenSample();
    // Bound to a const reference: the temporary made from ShowCheckMBYResult lives as long as the
    // reference does.
    const EntryDialog &show = entryDialog ? entryDialog : EntryDialog(&TfrmCheckMBYResult::ShowCheckMBYResult);
    // The chosen sample's concentration and the reading's slope and intercept go to the dialog. A
    // false return, including when another entry is already open, leaves the sample unsaved.
    if (!show(this, DNM9602Plate::StandardsText(reading, options), DNM9602Plate::SampleText(reading, sample),
              reading.concentration[sample], reading.line.slope, reading.line.intercept))
        return false;
    grid_.MarkSaved();
    refresh();
    return true;
}

bool TFrmDNM9602Check::HasUnsavedWork() const
{
    return grid_.HasUnsavedSample();
}

bool TFrmDNM9602Check::MayClose()
{
    // The save step handed to AskToSave. With no sample chosen it warns and returns false instead
    // of opening the entry.
    return AskToSave(this, [this] {
        if (grid_.CanSave())
            return saveChosen();
        MyApp::ShowWarning(QStringLiteral("请先在板上选择要保存的样品"), this);
        return false;
    });
}

void TFrmDNM9602Check::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open, and with it the unsaved reading.
    if (!MayClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TFrmDNM9602Check::actClearExecute()
{
    // Clearing asks for confirmation only; it does not consult HasUnsavedWork.
    if (!MyApp::Confirm(QStringLiteral("请确认数据已经保存，要清除吗")))
        return;
    grid_.Reset();
    refresh();
}

void TFrmDNM9602Check::actTremorExecute()
{
    TFrmDNM9602OOptions::ShowDNM9602OOptions(this);
}

void TFrmDNM9602Check::Button1Click()
{
    // A generated full plate of Rows × Columns values takes the same path as a real reading,
    // warnings included.
    ReceivePlateData(DNM9602Plate::TestPlate(*QRandomGenerator::global()), DNM9602Plate::Rows * DNM9602Plate::Columns);
}

void TFrmDNM9602Check::strgrdDataMouseUp(int gridColumn, int gridRow)
{
    // Grid coordinates go straight to Choose, with the header row and column counted.
    grid_.Choose(gridColumn, gridRow);
    refresh();
}
