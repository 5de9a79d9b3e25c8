#include "foundation/query/forms/QueryForm.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/widgets/ButtonEdit.h"
#include "foundation/widgets/DateEdit.h"
#include "foundation/widgets/HeaderSort.h"
#include "foundation/widgets/MdiHost.h"
#include "foundation/widgets/TabOrder.h"
#include "foundation/widgets/TaskPanel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

namespace {
const QString HideHint = QStringLiteral("隐藏查询窗体");
const QString ShowHint = QStringLiteral("显示查询窗体");

// The query panel's scroll area: as wide as its filters need beside a vertical scroll bar (with larger fonts too),
// and no higher than the window lets it be.
class FilterScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override { return {neededWidth(), QScrollArea::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {neededWidth(), QScrollArea::minimumSizeHint().height()}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Filters added or changed later ask for another width.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int neededWidth() const
    {
        const int filters = widget() ? widget()->minimumSizeHint().width() : 0;
        return filters + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    }
};
}  // namespace

TFrmQueryForm::TFrmQueryForm(QWidget *owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("FrmQueryForm"));
    // Closing frees the window.
    setAttribute(Qt::WA_DeleteOnClose);
    ADOQuery1 = new QueryListModel(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setBackground(true);
    buildWindow();
    columnFit_ = ColumnFit(cxGrid1);
    setListModel(ADOQuery1);
}

TFrmQueryForm::~TFrmQueryForm()
{
    for (const auto &c : modelConnections_)
        disconnect(c);
}

QToolButton *TFrmQueryForm::addToolButton(const QString &name, const QString &caption,
                                          void (TFrmQueryForm::*handler)())
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolActions_.insert(b, ToolBar1->addWidget(b));
    connect(b, &QToolButton::clicked, this, [this, name, handler] { guarded(name, [this, handler] { (this->*handler)(); }); });
    return b;
}

void TFrmQueryForm::buildWindow()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    tbAdd = addToolButton(QStringLiteral("tbAdd"), QStringLiteral("增加"), &TFrmQueryForm::tbAddClick);
    tbEdit = addToolButton(QStringLiteral("tbEdit"), QStringLiteral("修改"), &TFrmQueryForm::tbEditClick);
    tbDelete = addToolButton(QStringLiteral("tbDelete"), QStringLiteral("删除"), &TFrmQueryForm::tbDeleteClick);
    tbSend = new QToolButton(ToolBar1);
    tbSend->setObjectName(QStringLiteral("tbSend"));
    tbSend->setText(QStringLiteral("发送"));
    tbSend->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolActions_.insert(tbSend, ToolBar1->addWidget(tbSend));
    connect(tbSend, &QToolButton::clicked, this, &TFrmQueryForm::Send);
    tbPrint = addToolButton(QStringLiteral("tbPrint"), QStringLiteral("打印"), &TFrmQueryForm::tbPrintClick);
    tbPrintAll = addToolButton(QStringLiteral("tbPrintAll"), QStringLiteral("打印所有"), &TFrmQueryForm::tbPrintAllClick);
    tbSaveto = addToolButton(QStringLiteral("tbSaveto"), QStringLiteral("转存"), &TFrmQueryForm::tbSavetoClick);
    tbImport = addToolButton(QStringLiteral("tbImport"), QStringLiteral("导入"), &TFrmQueryForm::tbImportClick);
    SetToolButtonVisible(tbImport, false);
    tbExit = addToolButton(QStringLiteral("tbExit"), QStringLiteral("退出"), &TFrmQueryForm::tbExitClick);
    v->addWidget(ToolBar1);

    auto *body = bodyLayout_ = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    pnlList = new QFrame(this);
    pnlList->setObjectName(QStringLiteral("pnlList"));
    auto *lv = new QVBoxLayout(pnlList);
    lv->setContentsMargins(0, 0, 0, 0);
    cxGrid1 = new QTableView(pnlList);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTVResult = cxGrid1;
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->verticalHeader()->setDefaultSectionSize(20);
    // Rows are taken whole: Tab leaves the list (both ways) instead of walking its cells, and Return opens the row.
    cxGrid1->setTabKeyNavigation(false);
    cxGrid1->installEventFilter(this);
    connect(cxGrid1, &QTableView::doubleClicked, this,
            [this] { guarded(QStringLiteral("cxGrid1DblClick"), [this] { GridDoubleClick(); }); });
    lv->addWidget(cxGrid1);
    body->addWidget(pnlList, 1);

    pnlQuery = new QFrame(this);
    pnlQuery->setObjectName(QStringLiteral("pnlQuery"));
    pnlQuery->setFrameShape(QFrame::StyledPanel);
    // 200 pixels wide, or as wide as the filters need; they scroll when they are taller than the window (the
    // history's on a screen of 768 lines).
    pnlQuery->setMinimumWidth(200);
    pnlQuery->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *pv = new QVBoxLayout(pnlQuery);
    pv->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new FilterScrollArea(pnlQuery);
    scroll->setObjectName(QStringLiteral("sbQuery"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);   // the filters are the stops; Tab scrolls to them
    pnlQueryContents = new QWidget(scroll);
    pnlQueryContents->setObjectName(QStringLiteral("pnlQueryContents"));
    scroll->setWidget(pnlQueryContents);
    pv->addWidget(scroll);
    auto *qv = new QVBoxLayout(pnlQueryContents);
    queryLayout = new QVBoxLayout;
    qv->addLayout(queryLayout);
    btnQuery = new QPushButton(QStringLiteral("查询"), pnlQueryContents);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    connect(btnQuery, &QPushButton::clicked, this, &TFrmQueryForm::RunQuery);
    qv->addWidget(btnQuery);
    qv->addStretch(1);
    body->addWidget(pnlQuery);
    v->addLayout(body, 1);

    pnlStatus = new QFrame(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    auto *sh = new QHBoxLayout(pnlStatus);
    sh->setContentsMargins(4, 2, 4, 2);
    lblRecordNum = new QLabel(QStringLiteral("记录数："), pnlStatus);
    lblRecordNum->setObjectName(QStringLiteral("lblRecordNum"));
    gauge = new QProgressBar(pnlStatus);
    gauge->setObjectName(QStringLiteral("gauge"));
    gauge->setRange(0, 100);
    gauge->setValue(0);
    pnlTask = new TTaskPanel(pnlStatus, this);
    connect(pnlTask, &TTaskPanel::busyChanged, this, [this](bool busy) { TaskBusy(busy || listBusy_); });
    sh->addWidget(lblRecordNum);
    sh->addStretch(1);
    sh->addWidget(pnlTask);
    sh->addWidget(gauge);
    v->addWidget(pnlStatus);

    // The commonest actions have keys: query, print the current row, add. A hidden or disabled button leaves its
    // key without effect.
    const auto key = [this](const char *sequence, const std::function<void()> &run) {
        auto *s = new QShortcut(QKeySequence(QLatin1String(sequence)), this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, run);
    };
    key("Ctrl+F", [this] {
        if (btnQuery->isEnabled())
            btnQuery->click();
    });
    for (const auto &[sequence, button] : {std::pair{"Ctrl+P", tbPrint}, std::pair{"Ctrl+N", tbAdd}}) {
        QToolButton *b = button;
        key(sequence, [this, b] {
            if (IsToolButtonVisible(b) && b->isEnabled())
                b->click();
        });
        b->setToolTip(QStringLiteral("%1 (%2)").arg(b->text(), QLatin1String(sequence)));
    }
    btnQuery->setToolTip(QStringLiteral("查询 (Ctrl+F)"));
}

void TFrmQueryForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (tabOrdered_)
        return;
    tabOrdered_ = true;
    // Descendants add their filters after the query button was made: Tab follows the screen (tool bar, list, the
    // filters from the top, 查询), and the window opens with the focus on its list (in the work area the frame,
    // activated as it is shown, gave it to the first tool button).
    TabOrder::FollowLayout(this);
    cxGrid1->setFocus();
}

bool TFrmQueryForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return opens the row as a double click does.
            if (cxGrid1->currentIndex().isValid())
                guarded(QStringLiteral("cxGrid1DblClick"), [this] { GridDoubleClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmQueryForm::keyPressEvent(QKeyEvent *event)
{
    // Keys the focused control left alone: Return in a filter (a date, a text, a list, 查询 itself) queries, Esc
    // leaves the window as 退出 does.
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
        pnlQuery->isAncestorOf(QApplication::focusWidget())) {
        if (btnQuery->isEnabled())
            RunQuery();
        return;
    }
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (IsToolButtonVisible(tbExit) && tbExit->isEnabled())
            tbExit->click();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFrmQueryForm::guarded(const QString &name, const std::function<void()> &handler)
{
    // No exception leaves a click.
    try {
        handler();
    } catch (const AppError &e) {
        MyApp::ShowError(e.message());
    } catch (const std::exception &e) {
        Mylog::WriteQuietly(QString::fromUtf8(e.what()), name);
    }
}

void TFrmQueryForm::ShowMdiChild()
{
    MdiHost::showMaximized(this);
}

// ---- the list

void TFrmQueryForm::setListModel(QAbstractItemModel *model)
{
    for (const auto &c : modelConnections_)
        disconnect(c);
    modelConnections_.clear();
    cxGrid1->setSortingEnabled(false);
    fittedCaptions_.clear();
    model_ = model;
    cxGrid1->setModel(model);
    if (!model)
        return;
    connectModel(model);
}

void TFrmQueryForm::connectModel(QAbstractItemModel *model)
{
    const auto refilled = [this] {
        ShowRecordCount();
        selectFirstRowIfNone();
    };
    const auto widen = [this](const QModelIndex &, int first, int last) { widenColumns(first, last); };
    if (auto *list = qobject_cast<QueryListModel *>(model)) {
        // The count of a SQL list comes from its select, not from the rows the grid has read so far.
        modelConnections_ << connect(list, &QueryListModel::opened, this, [this, list, refilled] {
            listOpened_ = true;
            // A new select comes in its own order; a reopened one keeps the order the caption shows.
            cxGrid1->horizontalHeader()->setSortIndicator(list->sortColumn(), list->sortOrder());
            refilled();
            fitColumns();
        });
        modelConnections_ << connect(list, &QueryListModel::sorted, this, [this, list] {
            // An order that did not take leaves the list in its own order, and the caption's arrow with it.
            cxGrid1->horizontalHeader()->setSortIndicator(list->sortColumn(), list->sortOrder());
            cxGrid1->scrollToTop();
            selectFirstRowIfNone();
        });
        modelConnections_ << connect(list, &QueryListModel::busyChanged, this, &TFrmQueryForm::showQueryBusy);
        HeaderSort::Enable(cxGrid1);
        // A column the list cannot sort by (a calculated one) leaves the caption's arrow where the order is.
        modelConnections_ << connect(cxGrid1->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
                                     [this, list](int section) {
                                         if (list->sortColumn() != section)
                                             cxGrid1->horizontalHeader()->setSortIndicator(list->sortColumn(),
                                                                                           list->sortOrder());
                                     });
        // The count changes when the rows the select gives changed under it; before the first opening the design
        // text stays.
        modelConnections_ << connect(list, &QueryListModel::recordCountChanged, this, [this] {
            if (listOpened_)
                ShowRecordCount();
        });
        // Rows read as the grid scrolls, once the grid has painted them.
        modelConnections_ << connect(
            list, &QueryListModel::rowsRead, this, [this](int first, int last) { widenColumns(first, last); },
            Qt::QueuedConnection);
        return;
    }
    modelConnections_ << connect(model, &QAbstractItemModel::modelReset, this, [this, refilled] {
        refilled();
        fitColumns();
    });
    modelConnections_ << connect(model, &QAbstractItemModel::rowsInserted, this,
                                 [refilled, widen](const QModelIndex &parent, int first, int last) {
                                     refilled();
                                     widen(parent, first, last);
                                 });
    modelConnections_ << connect(model, &QAbstractItemModel::rowsRemoved, this, refilled);
    fitColumns();
}

void TFrmQueryForm::fitColumns()
{
    // Sample numbers, dates and names show whole: every column as wide as its caption and the texts of the rows
    // of its first screen (of a SQL list, read as it opened: a grid's own fitting would read every row of the list).
    auto *list = qobject_cast<QueryListModel *>(model_);
    if (!list) {
        cxGrid1->resizeColumnsToContents();
        return;
    }
    // Fitted once for its columns: a list opened again widens them to the rows it reads, once the grid has drawn
    // them.
    QStringList captions;
    for (int column = 0; column < list->columnCount(); ++column)
        captions << list->headerData(column, Qt::Horizontal).toString();
    if (captions == fittedCaptions_ && cxGrid1->font() == fittedFont_)
        return;
    fittedCaptions_ = captions;
    fittedFont_ = cxGrid1->font();
    // The rows the list opened with: its screen's, or more when the grid was not laid out as the query started (a
    // window opening). Fitted to all of them before the grid draws them, it is not drawn again to widen them.
    const int held = qMin(list->rowCount(), list->heldCount());
    columnFit_.fit(0, held - 1);
}

void TFrmQueryForm::widenColumns(int first, int last)
{
    // Rows read later widen the columns their texts outgrow; no column narrows while the list scrolls.
    columnFit_.widen(first, last);
}

QAbstractItemModel *TFrmQueryForm::listModel() const
{
    return model_;
}

void TFrmQueryForm::selectFirstRowIfNone()
{
    if (model_ && model_->rowCount() > 0 && !cxGrid1->currentIndex().isValid())
        setCurrentRow(0);
}

void TFrmQueryForm::showQueryBusy(bool busy)
{
    // The grid keeps its rows meanwhile; the count is known when the new ones land. What reads the listed rows (a
    // print, an export, a send) waits for them.
    listBusy_ = busy;
    TaskBusy(busy || pnlTask->isBusy());
    tbSend->setEnabled(!busy && !sending_);
    if (busy) {
        countText_ = lblRecordNum->text();
        lblRecordNum->setText(QStringLiteral("正在查询..."));
        cxGrid1->viewport()->setCursor(Qt::BusyCursor);
        return;
    }
    cxGrid1->viewport()->unsetCursor();
    if (listOpened_)
        ShowRecordCount();
    else
        lblRecordNum->setText(countText_);
}

int TFrmQueryForm::currentRow() const
{
    if (!model_ || model_->rowCount() == 0)
        return -1;
    const QModelIndex i = cxGrid1->currentIndex();
    return i.isValid() ? i.row() : 0;
}

void TFrmQueryForm::setCurrentRow(int row)
{
    if (!model_ || row < 0 || row >= model_->rowCount())
        return;
    int column = 0;
    while (column < model_->columnCount() && cxGrid1->isColumnHidden(column))
        ++column;
    cxGrid1->setCurrentIndex(model_->index(row, column < model_->columnCount() ? column : 0));
}

int TFrmQueryForm::RecordCount() const
{
    if (auto *list = qobject_cast<QueryListModel *>(model_))
        return list->recordCount();
    return model_ ? model_->rowCount() : 0;
}

void TFrmQueryForm::ShowRecordCount()
{
    lblRecordNum->setText(QStringLiteral("共") + QString::number(RecordCount()) + QStringLiteral("条记录"));
}

int TFrmQueryForm::ScreenRows() const
{
    return qMax(1, cxGrid1->viewport()->height() / cxGrid1->verticalHeader()->defaultSectionSize() + 1);
}

void TFrmQueryForm::RunQuery()
{
    // A shown grid's list opens with the rows its screen shows, and reads on as the grid scrolls.
    if (cxGrid1->isVisible())
        ADOQuery1->setOpeningRows(ScreenRows());
    guarded(QStringLiteral("btnQueryClick"), [this] { btnQueryClick(); });
}

// ---- sending

void TFrmQueryForm::Send()
{
    if (sending_ || listBusy_)
        return;
    sending_ = true;
    tbSend->setEnabled(false);
    try {
        tbSendClick();
    } catch (const AppError &e) {
        UploadFailed(e.message());
    } catch (const std::exception &e) {
        UploadFailed(QString::fromUtf8(e.what()));
    }
}

QMenu *TFrmQueryForm::AddSendMenu()
{
    if (pmSend)
        return pmSend;
    pmSend = new QMenu(this);
    pmSend->setObjectName(QStringLiteral("pmSend"));
    const auto sendIn = [this](int mode) {
        return [this, mode] {
            if (sending_)
                return;
            sendMode_ = mode;
            Send();
        };
    };
    pmiSendUnSendedData = pmSend->addAction(QStringLiteral("发送所有未发送的数据"), this, sendIn(0));
    pmiSendUnSendedData->setObjectName(QStringLiteral("pmiSendUnSendedData"));
    pmiSendQueryData = pmSend->addAction(QStringLiteral("发送查询的数据"), this, sendIn(1));
    pmiSendQueryData->setObjectName(QStringLiteral("pmiSendQueryData"));
    // The button only drops its menu down; the menu's items say what to send.
    disconnect(tbSend, &QToolButton::clicked, this, &TFrmQueryForm::Send);
    tbSend->setMenu(pmSend);
    tbSend->setPopupMode(QToolButton::InstantPopup);
    return pmSend;
}

void TFrmQueryForm::UploadProgress(int done, int total)
{
    if (total > 0)
        gauge->setValue(int(qint64(done) * 100 / total));
}

void TFrmQueryForm::UploadFinished(int resultCode)
{
    Q_UNUSED(resultCode)
    gauge->setValue(gauge->maximum());
    sending_ = false;
    tbSend->setEnabled(!listBusy_);
    gauge->setValue(0);
}

void TFrmQueryForm::UploadFailed(const QString &detail)
{
    MyApp::ShowError(QStringLiteral("上传失败，请检查系统设置！"));
    Mylog::WriteQuietly(detail, QStringLiteral("DataNetSendError"));
    UploadFinished(-1);
}

std::function<void(int, int)> TFrmQueryForm::ProgressHandler()
{
    return [self = QPointer<TFrmQueryForm>(this)](int done, int total) {
        if (self)
            self->UploadProgress(done, total);
    };
}

std::function<void(int)> TFrmQueryForm::ResultHandler(std::function<void(int)> then)
{
    return [self = QPointer<TFrmQueryForm>(this), then = std::move(then)](int code) {
        if (!self)
            return;
        self->UploadFinished(code);
        if (then)
            then(code);
    };
}

// ---- tool bar, query panel, closing

void TFrmQueryForm::SetToolButtonVisible(QToolButton *button, bool visible)
{
    if (QAction *a = toolActions_.value(button))
        a->setVisible(visible);
}

bool TFrmQueryForm::IsToolButtonVisible(QToolButton *button) const
{
    const QAction *a = toolActions_.value(button);
    return a && a->isVisible();
}

QLabel *TFrmQueryForm::AddQueryControl(const QString &caption, QWidget *control)
{
    auto *label = new QLabel(caption, pnlQueryContents);
    control->setParent(pnlQueryContents);
    queryLayout->addWidget(label);
    queryLayout->addWidget(control);
    return label;
}

TcxDateEdit *TFrmQueryForm::AddDateFilter(const QString &name, const QString &caption)
{
    auto *e = new TcxDateEdit;
    e->setObjectName(name);
    AddQueryControl(caption, e);
    return e;
}

QLineEdit *TFrmQueryForm::AddTextFilter(const QString &name, const QString &caption, QLabel **label)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    QLabel *l = AddQueryControl(caption, e);
    if (label)
        *label = l;
    return e;
}

QComboBox *TFrmQueryForm::AddChoiceFilter(const QString &name, const QString &caption, const QStringList &items,
                                          const QString &current, QLabel **label)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentText(current);
    QLabel *l = AddQueryControl(caption, c);
    if (label)
        *label = l;
    return c;
}

TcxButtonEdit *TFrmQueryForm::AddPickerFilter(const QString &name, const QString &caption,
                                              std::function<void(TcxButtonEdit *)> pick)
{
    auto *e = new TcxButtonEdit;
    e->setObjectName(name);
    AddQueryControl(caption, e);
    connect(e, &TcxButtonEdit::buttonClicked, this,
            [this, e, pick = std::move(pick)] { guarded(QStringLiteral("PickerClick"), [&] { pick(e); }); });
    return e;
}

QString TFrmQueryForm::CurrentText(const QString &field) const
{
    const int row = currentRow();
    return row < 0 ? QString() : ADOQuery1->text(row, field);
}

void TFrmQueryForm::ReopenList(const QString &keyField, const QVariant &key)
{
    const int was = currentRow();
    ADOQuery1->reopen();
    if (keyField.isEmpty())
        return;
    ADOQuery1->then([this, keyField, key, was] {
        if (const int row = ADOQuery1->findRow(keyField, key, was); row >= 0)
            setCurrentRow(row);
    });
}

QToolButton *TFrmQueryForm::AddQuerySplitter()
{
    if (cxSplitter1)
        return cxSplitter1;
    cxSplitter1 = new QToolButton(this);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    cxSplitter1->setFixedWidth(8);
    cxSplitter1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    cxSplitter1->setAutoRaise(true);
    // A bar a few pixels wide could show its focus only as a line: the mouse works it, Tab passes it by.
    cxSplitter1->setFocusPolicy(Qt::NoFocus);
    bodyLayout_->insertWidget(bodyLayout_->indexOf(pnlQuery), cxSplitter1);
    connect(cxSplitter1, &QToolButton::clicked, this, [this] { SetQueryPanelShown(!queryPanelShown_); });
    SetQueryPanelShown(queryPanelShown_);
    return cxSplitter1;
}

void TFrmQueryForm::SetQueryPanelShown(bool shown)
{
    queryPanelShown_ = shown;
    pnlQuery->setVisible(shown);
    if (cxSplitter1) {
        cxSplitter1->setToolTip(shown ? HideHint : ShowHint);
        cxSplitter1->setArrowType(shown ? Qt::RightArrow : Qt::LeftArrow);
    }
}

bool TFrmQueryForm::RunTask(const QString &caption, BackgroundTask::Work work, BackgroundTask::Done done)
{
    if (pnlTask->isBusy())
        return false;
    pnlTask->follow(BackgroundTask::Start(this, std::move(work), std::move(done)), caption);
    return true;
}

bool TFrmQueryForm::IsTaskRunning() const
{
    return pnlTask->isBusy();
}

TaskRunner TFrmQueryForm::Runner()
{
    return [window = QPointer<TFrmQueryForm>(this)](const QString &caption, BackgroundTask::Work work,
                                                     BackgroundTask::Done done) {
        return window && window->RunTask(caption, std::move(work), std::move(done));
    };
}

void TFrmQueryForm::TaskBusy(bool busy)
{
    for (QToolButton *b : {tbSaveto, tbPrint, tbPrintAll})
        b->setEnabled(!busy);
}

void TFrmQueryForm::tbExitClick()
{
    close();
}

void TFrmQueryForm::closeEvent(QCloseEvent *event)
{
    if (sending_) {
        MyApp::ShowWarning(QStringLiteral("正在发送数据，请等候..."));
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
