/*
 * Runs the GDYN-308S record import. The load action clears the model, starts the busy timer and
 * asks the attached main instrument for its stored records, which arrive later through
 * AddLoadedRecords. Each row the model gains gets a channel cell from placeChannelCells. The
 * cell's picker writes the channel into the model, and its save button hands the row's entry
 * arguments to the result window through the window registry. The registry marks this window open
 * from the constructor to the destructor.
 */
#include "instruments/forms/GDYNLoadData.h"

#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

void TfrmGDYNLoadData::ShowGDYNLoadDataForm(QObject *owner)
{
    // QPointer lets the delete below do nothing if the dialog was already destroyed during exec,
    // for example together with its owner.
    QPointer<TfrmGDYNLoadData> dialog = new TfrmGDYNLoadData(qobject_cast<QWidget *>(owner));
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    dialog->exec();
    delete dialog.data();
}

TfrmGDYNLoadData::TfrmGDYNLoadData(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmGDYNLoadData"));
    setWindowTitle(QStringLiteral("导入GDYN-308S农药残毒快速检测仪数据"));
    auto *layout = new QVBoxLayout(this);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actLoad = ToolBar1->addAction(QStringLiteral("导入记录"));
    actLoad->setObjectName(QStringLiteral("actLoad"));
    actExit = ToolBar1->addAction(QStringLiteral("退出"));
    actExit->setObjectName(QStringLiteral("actExit"));
    layout->addWidget(ToolBar1);

    pnlNote = new QFrame(this);
    pnlNote->setObjectName(QStringLiteral("pnlNote"));
    auto *note = new QHBoxLayout(pnlNote);
    for (const char *text : {"导入记录完毕，点击", "【通道】，填写通道", "号，点击【保存】按", "钮逐条保存记录"})
        note->addWidget(new QLabel(QString::fromUtf8(text), pnlNote));
    note->addStretch();
    ProgressBar1 = new QProgressBar(pnlNote);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    note->addWidget(ProgressBar1);
    layout->addWidget(pnlNote);

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(&cdsLoadData);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cxGrid1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A 50 ms tick over the 0–100 range makes one sweep of the bar about every five seconds.
    Timer1->setInterval(50);

    connect(actLoad, &QAction::triggered, this, [this] { actLoadExecute(); });
    connect(actExit, &QAction::triggered, this, &QDialog::close);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Cells are placed on every row insertion, so each row the model gains gets a picker and a
    // save button, whatever added the row.
    connect(&cdsLoadData, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { placeChannelCells(first, last); });

    WindowRegistry::instance().markOpen(WindowKind::GDYNLoadData, this);
}

TfrmGDYNLoadData::~TfrmGDYNLoadData()
{
    WindowRegistry::instance().markClosed(WindowKind::GDYNLoadData, this);
}

void TfrmGDYNLoadData::actLoadExecute()
{
    // Clearing first makes a second load start from an empty list instead of stacking onto the
    // first.
    cdsLoadData.Clear();
    ProgressBar1->setValue(0);
    Timer1->start();
    try {
        MainInstrument *instrument = MainInstrument::attached();
        // A missing instrument is thrown so that it shares the stop, log and warn path with a
        // failed read.
        if (!instrument)
            throw std::runtime_error("no instrument component");
        instrument->ReadGDYN308SRecords();
    } catch (const std::exception &e) {
        // A request that went nowhere must not leave the bar running as if the records were coming.
        Timer1->stop();
        Mylog::WriteQuietly(QString::fromUtf8(e.what()), QStringLiteral("GDYNLoadData"));
        MyApp::ShowWarning(QStringLiteral("仪器连接失败，请确定仪器连接是否正常"));
    }
}

void TfrmGDYNLoadData::Timer1Timer()
{
    const int next = ProgressBar1->value() + 1;
    // Wraps from the maximum back to the minimum: at 100 the next value is 0, not 101.
    ProgressBar1->setValue(next > ProgressBar1->maximum() ? ProgressBar1->minimum() : next);
}

void TfrmGDYNLoadData::AddLoadedRecords(const QStringList &records, int count)
{
    cdsLoadData.AddRecords(records, count);
    // Stopping before filling the bar keeps it at the maximum; a later tick would wrap it back to
    // 0.
    Timer1->stop();
    ProgressBar1->setValue(ProgressBar1->maximum());
}

void TfrmGDYNLoadData::placeChannelCells(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        // The cell starts without a parent; setIndexWidget below gives it to the view, which owns
        // it from then on.
        auto *cell = new QWidget;
        auto *h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        auto *picker = new QComboBox(cell);
        picker->setObjectName(QStringLiteral("cmbChannel"));
        picker->addItems({QString(), "1", "2", "3", "4", "5", "6", "7", "8"});
        auto *save = new QToolButton(cell);
        save->setObjectName(QStringLiteral("btnSave"));
        save->setText(QStringLiteral("保存"));
        h->addWidget(picker, 1);
        h->addWidget(save);
        // A persistent index follows its record when rows before it move, and it turns invalid
        // when its row is removed, which the checks then ignore.
        const QPersistentModelIndex at = cdsLoadData.index(row, GdynLoadData::Channel);
        // Connected after the items are added, so the initial empty selection is not written into
        // the model.
        connect(picker, &QComboBox::currentTextChanged, this, [this, at](const QString &text) {
            if (at.isValid())
                cdsLoadData.SetChannel(at.row(), text);
        });
        connect(save, &QToolButton::clicked, this, [this, at] {
            if (at.isValid())
                SaveRow(at.row());
        });
        cxGrid1->setIndexWidget(at, cell);
    }
}

QComboBox *TfrmGDYNLoadData::channelPicker(int row) const
{
    // Null when the row has no cell, for instance for a row outside the model.
    QWidget *cell = cxGrid1->indexWidget(cdsLoadData.index(row, GdynLoadData::Channel));
    return cell ? cell->findChild<QComboBox *>(QStringLiteral("cmbChannel")) : nullptr;
}

void TfrmGDYNLoadData::SaveRow(int row)
{
    // EntryArgs yields nothing for a row that cannot be saved, such as one without a channel, and
    // the click then does nothing.
    const auto args = cdsLoadData.EntryArgs(row);
    if (!args)
        return;
    WindowRegistry::instance().show(WindowKind::InstrumentResult, this, *args);
}
