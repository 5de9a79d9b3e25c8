/*
 * Runs the single modal browser that loads a stored control curve into channel windows, built
 * around a ContrastBrowser that holds the control and standard lists. ShowLoadContrast picks the
 * page and active channel, builds the dialog with callbacks that find channel windows through the
 * window registry, then calls Prepare, runs exec and deletes the form. The grids, the browser's
 * current rows and the chart are kept in step: a row change in either data set or a tab switch
 * calls redraw, which refills both series and widens the time axis. Read loads into the enabled,
 * ticked boxes and accepts on success; Delete removes the current row and redraws.
 */
#include "pesticide/forms/LoadContrast.h"

#include "foundation/shell/MainInstrument.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/MdiHost.h"
#include "pesticide/ContrastLibrary.h"
#include "pesticide/forms/CheckPesticideChild.h"
#include "pesticide/forms/CurveChart.h"
#include "foundation/shell/forms/MainWindowLink.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace {

// A QPointer clears itself when the form is deleted at the end of ShowLoadContrast, so Instance()
// then returns null and a new browser may open.
QPointer<TFrmLoadContrast> &instance()
{
    static QPointer<TFrmLoadContrast> form;
    return form;
}

// Null when the registry holds no window for that channel or the window found is not a channel
// window.
TFrmCheckPesticideChild *channelWindow(int channel)
{
    return qobject_cast<TFrmCheckPesticideChild *>(
        WindowRegistry::instance().window(WindowRegistry::channelKey(WindowKind::CheckPesticideChild, channel)));
}

// With no attached instrument, the driver type stored in the instrument settings is used instead.
int currentDriverType()
{
    if (MainInstrument *instrument = MainInstrument::attached())
        return instrument->DriverType();
    return SettingsInstrument().DriverType();
}

// The channel of the active MDI child when it is a channel window.
int activeMdiChannel()
{
    // Returns 0 when there is no MDI area, no active subwindow, or the active subwindow is not a
    // channel window.
    if (QMdiArea *area = MdiHost::area())
        if (QMdiSubWindow *sub = area->activeSubWindow())
            if (auto *w = qobject_cast<TFrmCheckPesticideChild *>(sub->widget()))
                return w->ChannelNo();
    return 0;
}

}  // namespace

void TFrmLoadContrast::ShowLoadContrast(int place, TFrmCheckPesticideChild *caller)
{
    // A second call while the browser is open does nothing.
    if (instance())
        return;
    // When there is no visible page (negative), the caller's channel gives it; if Boxes were 8,
    // channel 11 would give (11 - 1) / 8 = page 1, and no caller gives page 0.
    int page = MainWindowLink::VisibleChannelPage();
    if (page < 0)
        page = caller ? (caller->ChannelNo() - 1) / ContrastBrowser::Boxes : 0;
    // The caller becomes the dialog's parent, which is why the form is deleted explicitly after
    // exec instead of living on until the caller goes away.
    auto *form = new TFrmLoadContrast(currentDriverType(), page, WindowChannels(), caller);
    // Set before Prepare and exec so that Instance() finds the form for as long as it is open.
    instance() = form;
    // The active channel is the caller's, else that of the active MDI child, else 0.
    form->Prepare(place, caller ? caller->ChannelNo() : activeMdiChannel());
    form->exec();
    delete form;
}

TFrmLoadContrast *TFrmLoadContrast::Instance()
{
    return instance();
}

ContrastBrowser::Channels TFrmLoadContrast::WindowChannels()
{
    ContrastBrowser::Channels channels;
    // Each callback looks the window up again at call time, so windows opened or closed while the
    // browser is open are seen as they are then.
    channels.isOpen = [](int channel) { return channelWindow(channel) != nullptr; };
    channels.isRunning = [](int channel) {
        TFrmCheckPesticideChild *w = channelWindow(channel);
        return w && w->IsAnalysing();
    };
    // Does nothing when the channel's window has closed in the meantime.
    channels.load = [](int channel, const QString &id, double rf) {
        if (TFrmCheckPesticideChild *w = channelWindow(channel))
            w->LoadContrastCurve(id, false, rf);
    };
    return channels;
}

TFrmLoadContrast::TFrmLoadContrast(int driverType, int visiblePage, ContrastBrowser::Channels channels,
                                   QWidget *parent)
    : QDialog(parent)
    , browser_(driverType, visiblePage, std::move(channels))
{
    setObjectName(QStringLiteral("FrmLoadContrast"));
    setWindowTitle(QStringLiteral("装入对照"));
    resize(760, 560);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    grdContrast = new QTableView;
    grdContrast->setObjectName(QStringLiteral("grdContrast"));
    PageControl1->addTab(grdContrast, QStringLiteral("本地对照库"));
    auto *standardPage = new QSplitter(Qt::Vertical);
    standardPage->setObjectName(QStringLiteral("TabSheet2"));
    grdContrastStd = new QTableView(standardPage);
    grdContrastStd->setObjectName(QStringLiteral("grdContrastStd"));
    grdStandard = new QTableView(standardPage);
    grdStandard->setObjectName(QStringLiteral("grdStandard"));
    PageControl1->addTab(standardPage, QStringLiteral("标准对照库"));
    // Both grids share the Controls data set, so selecting a row on either page moves the same
    // current row.
    bindGrid(grdContrast, &browser_.Controls(), ContrastBrowser::ControlColumns);
    bindGrid(grdContrastStd, &browser_.Controls(), ContrastBrowser::ControlColumns);
    bindGrid(grdStandard, &browser_.Standards(), ContrastBrowser::StandardColumns);

    // Only the time axis is kept, because redraw widens it; the transmittance axis stays as Make
    // set it.
    const CurveChart chart =
        CurveChart::Make(QStringLiteral("对照曲线"), QStringLiteral("时间(S)"), QStringLiteral("透射比(T)"));
    Chart1 = chart.chart;
    Series1 = chart.series1;
    Series2 = chart.series2;
    axisX_ = chart.axisX;
    Series1->setName(QStringLiteral("对照"));
    Series2->setName(QStringLiteral("标准对照"));
    // The chart view takes ownership of Chart1, so the chart is freed with the dialog.
    auto *chartView = new QChartView(Chart1, this);
    chartView->setObjectName(QStringLiteral("ChartView1"));
    chartView->setRenderHint(QPainter::Antialiasing);

    auto *boxGroup = new QGroupBox(QStringLiteral("选择装入对照的检测仪"), this);
    boxGroup->setObjectName(QStringLiteral("grpChannels"));
    auto *boxRow = new QHBoxLayout(boxGroup);
    // Boxes start disabled; Prepare enables those the browser allows. boxes_ holds box n at index
    // n - 1.
    for (int box = 1; box <= ContrastBrowser::Boxes; ++box) {
        auto *check = new QCheckBox(QString::number(box), boxGroup);
        check->setObjectName(QStringLiteral("chkChannel%1").arg(box));
        check->setEnabled(false);
        boxRow->addWidget(check);
        boxes_ << check;
    }
    chkAutoLoad = new QCheckBox(QStringLiteral("开始时自动装入上次该通道使用的对照"), this);
    chkAutoLoad->setObjectName(QStringLiteral("chkAutoLoad"));
    btnRead = new QPushButton(QStringLiteral("读取(&R)"), this);
    btnRead->setObjectName(QStringLiteral("btnRead"));
    btnDelete = new QPushButton(QStringLiteral("删除"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *top = new QHBoxLayout;
    top->addWidget(PageControl1, 3);
    top->addWidget(chartView, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkAutoLoad);
    buttons->addStretch(1);
    buttons->addWidget(btnRead);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(boxGroup);
    layout->addLayout(buttons);

    // The browser must know the page before redraw, since the standard curve is drawn only on the
    // standard page.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        browser_.SetPage(page);
        redraw();
    });
    connect(&browser_.Controls(), &TDataSet::currentRowChanged, this, [this] { redraw(); });
    connect(&browser_.Standards(), &TDataSet::currentRowChanged, this, [this] { redraw(); });
    // The auto-load setting is stored as soon as the box is clicked, whether or not a curve is
    // then read.
    connect(chkAutoLoad, &QCheckBox::clicked, this, [](bool on) { ContrastLibrary::SetAutoLoad(on); });
    connect(btnRead, &QPushButton::clicked, this, &TFrmLoadContrast::btnReadClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmLoadContrast::btnDeleteClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmLoadContrast::~TFrmLoadContrast() = default;

// Shows a data set read-only with one selected row at a time and keeps the view's selection and
// the data set's current row in step both ways.
void TFrmLoadContrast::bindGrid(QTableView *view, TDataSet *dataSet, int shownColumns)
{
    view->setModel(dataSet);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // After each model reset, hides every column at or past shownColumns and reselects the data
    // set's current row, which a reset would otherwise drop from the view.
    const auto showRows = [view, dataSet, shownColumns] {
        for (int c = 0; c < dataSet->columnCount(); ++c)
            view->setColumnHidden(c, c >= shownColumns);
        if (dataSet->currentRow() >= 0)
            view->selectRow(dataSet->currentRow());
    };
    connect(dataSet, &QAbstractItemModel::modelReset, view, showRows);
    // Each direction acts only when the rows differ, so a change made by one side does not bounce
    // back from the other.
    connect(dataSet, &TDataSet::currentRowChanged, view, [view](int row) {
        if (row >= 0 && view->currentIndex().row() != row)
            view->selectRow(row);
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
            [dataSet](const QModelIndex &current) {
                if (current.isValid() && current.row() != dataSet->currentRow())
                    dataSet->setCurrentRow(current.row());
            });
}

// Ticks at most one box, the one InitialBox returns, and beeps when it returns 0. The lists are
// opened before the local page is selected and drawn.
void TFrmLoadContrast::Prepare(int place, int activeChannel)
{
    TFrmCheckPesticideChild::PlayPrompt(this, QStringLiteral("LoadContrast"));
    const int ticked = browser_.InitialBox(place, activeChannel);
    for (int box = 1; box <= ContrastBrowser::Boxes; ++box) {
        boxes_[box - 1]->setEnabled(browser_.BoxEnabled(box));
        boxes_[box - 1]->setChecked(box == ticked);
    }
    if (ticked == 0)
        QApplication::beep();
    chkAutoLoad->setChecked(ContrastLibrary::AutoLoadOn());
    browser_.Open();
    PageControl1->setCurrentIndex(ContrastBrowser::LocalPage);
    // Called directly because setCurrentIndex emits currentChanged only when the tab really
    // changes, which it does not when the local page is already current.
    browser_.SetPage(ContrastBrowser::LocalPage);
    redraw();
}

// Only boxes that are both enabled and checked count, returned in ascending box order.
QList<int> TFrmLoadContrast::TickedBoxes() const
{
    QList<int> ticked;
    for (int box = 1; box <= ContrastBrowser::Boxes; ++box)
        if (boxes_[box - 1]->isEnabled() && boxes_[box - 1]->isChecked())
            ticked << box;
    return ticked;
}

// The dialog stays open when the list is empty or Read reports failure.
void TFrmLoadContrast::btnReadClick()
{
    if (browser_.Controls().isEmpty())
        return;
    if (browser_.Read(TickedBoxes()))
        accept();
}

void TFrmLoadContrast::btnDeleteClick()
{
    if (browser_.DeleteCurrent())
        redraw();
}

// Uses the last point of each curve as its end time: the time axis runs from 0 to that time
// rounded up to a multiple of 30, never below 180. An end at 200 s gives ceil(6.67) * 30 = 210; an
// end at 150 s keeps 180.
void TFrmLoadContrast::redraw()
{
    const QVector<QPointF> control = browser_.DrawnControl();
    const QVector<QPointF> standard = browser_.DrawnStandard();
    Series1->replace(QList<QPointF>(control.begin(), control.end()));
    Series2->replace(QList<QPointF>(standard.begin(), standard.end()));
    double last = 0;
    for (const QVector<QPointF> *points : {&control, &standard})
        if (!points->isEmpty())
            last = std::max(last, points->last().x());
    axisX_->setRange(0, std::max(180.0, std::ceil(last / 30) * 30));
    // Read is enabled only while the control list has rows.
    btnRead->setEnabled(!browser_.Controls().isEmpty());
}
