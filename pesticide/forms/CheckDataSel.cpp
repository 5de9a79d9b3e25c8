/*
 * A picker for recheck records. A date range and a verdict filter query CheckDataSel into a
 * QStandardItemModel, which a RecheckSearch proxy narrows by the text typed in the search box.
 * Every cell carries the record's guid, and the species cell also carries its pinyin initials for
 * the search. Choosing, by button, double click or Return, stores the current row's guid and
 * accepts. ChooseRecheck queries, calls the optional beforeExec hook, runs the dialog modally and
 * hands the guid back.
 */
#include "pesticide/forms/CheckDataSel.h"

#include "pesticide/CheckDataSel.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/Pinyin.h"
#include "foundation/widgets/DateBox.h"
#include "foundation/widgets/PickerParts.h"
#include "foundation/widgets/TabOrder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

// A static hook, empty unless set. ChooseRecheck calls it with the queried form just before exec,
// so a caller can drive the dialog.
std::function<void(TfrmCheckDataSel &)> TfrmCheckDataSel::beforeExec;

namespace {

// These indexes follow the order of the cell texts built in Query.
enum RecheckColumn { SampleNoColumn = 0, SpecialsColumn = 1 };
constexpr int GuidRole = Qt::UserRole;
constexpr int InitialsRole = Qt::UserRole + 1;

// The rows a search leaves: those whose species (by its pinyin initials or its name) or sample number hold the text
// typed.
class RecheckSearch : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setSearch(const QString &text)
    {
        search_ = text;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // An empty search shows every row.
        if (search_.isEmpty())
            return true;
        const QAbstractItemModel *m = sourceModel();
        const QModelIndex species = m->index(row, SpecialsColumn, parent);
        const QString sampleNo = m->index(row, SampleNoColumn, parent).data().toString();
        // The sample number matches as a case-insensitive substring of the trimmed text, so "a12"
        // finds "A123".
        return PickerParts::Shows(search_, species.data(InitialsRole).toString(), species.data().toString()) ||
               sampleNo.contains(search_.trimmed(), Qt::CaseInsensitive);
    }

private:
    QString search_;
};

}  // namespace

TfrmCheckDataSel::TfrmCheckDataSel(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmCheckDataSel"));
    setWindowTitle(QStringLiteral("复检记录"));
    auto *v = new QVBoxLayout(this);
    auto *panel = new QHBoxLayout;
    const QDate today = Clock::now().date();
    dtFrom = new DateBox(today, this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo = new DateBox(today, this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    cbVerdict = new QComboBox(this);
    cbVerdict->setObjectName(QStringLiteral("cbVerdict"));
    cbVerdict->addItems(CheckDataSel::VerdictItems());
    cbVerdict->setCurrentIndex(0);
    btnQuery = new QPushButton(QStringLiteral("查询"), this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    panel->addWidget(new QLabel(QStringLiteral("检测日期"), this));
    panel->addWidget(dtFrom);
    panel->addWidget(new QLabel(QStringLiteral("至"), this));
    panel->addWidget(dtTo);
    panel->addWidget(cbVerdict);
    panel->addWidget(btnQuery);
    panel->addStretch();
    v->addLayout(panel);

    cxEditPY = new QLineEdit(this);
    cxEditPY->setObjectName(QStringLiteral("cxEditPY"));
    v->addWidget(cxEditPY);

    // The captions fix the column count, and Query fills the first five columns in that order.
    rows_.setColumnCount(int(CheckDataSel::ColumnCaptions().size()));
    rows_.setHorizontalHeaderLabels(CheckDataSel::ColumnCaptions());
    shown_ = new RecheckSearch(this);
    shown_->setSourceModel(&rows_);
    cxGrid = new QTableView(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setModel(shown_);
    cxGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are taken whole: Tab goes on to the next control instead of walking the cells.
    cxGrid->setTabKeyNavigation(false);
    cxGrid->verticalHeader()->hide();
    cxGrid->horizontalHeader()->setStretchLastSection(true);
    // The dialog watches the grid's keys so that Return chooses a row (see eventFilter).
    cxGrid->installEventFilter(this);
    v->addWidget(cxGrid);
    // The search box is given the search and choose callbacks, so typing filters the list through
    // search and its accept goes to choose.
    PickerParts::AttachSearch(
        cxEditPY, cxGrid, [this](const QString &text) { search(text); }, [this] { choose(); });

    auto *buttons = new QHBoxLayout;
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    buttons->addWidget(lblCount);
    buttons->addStretch();
    btnChoose = new QPushButton(QStringLiteral("选择"), this);
    btnChoose->setObjectName(QStringLiteral("tbChoose"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnChoose);
    buttons->addWidget(btnCancel);
    v->addLayout(buttons);
    resize(640, 400);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmCheckDataSel::Query);
    connect(btnChoose, &QPushButton::clicked, this, &TfrmCheckDataSel::choose);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxGrid, &QTableView::doubleClicked, this, [this] { choose(); });
    // The count tells the rows the list shows, a search's as it narrows.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(shown_, signal, this, &TfrmCheckDataSel::updateCount);
    connect(shown_, &QAbstractItemModel::modelReset, this, &TfrmCheckDataSel::updateCount);
    connect(shown_, &QAbstractItemModel::layoutChanged, this, &TfrmCheckDataSel::updateCount);
    updateCount();
}

void TfrmCheckDataSel::showEvent(QShowEvent *event)
{
    // ChooseRecheck has already queried, so showing its dialog does not run a second query.
    if (!queried_)
        Query();
    // The tab order, placement under the anchor and initial focus happen on the first show only,
    // so later shows keep where the user moved them.
    if (!placed_) {
        placed_ = true;
        TabOrder::FollowLayout(this);
        if (anchor_)
            PickerParts::PlaceUnder(this, anchor_);
        // It opens in its search box, as the dictionary pickers do.
        cxEditPY->setFocus();
    }
    QDialog::showEvent(event);
}

void TfrmCheckDataSel::keyPressEvent(QKeyEvent *event)
{
    // Return in the period or the verdict queries; the list, its search box and the buttons take their own.
    const int key = event->key();
    // isAncestorOf also covers the inner editors of the date boxes. Returning early keeps Return
    // from reaching QDialog's default handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        for (QWidget *filter : {static_cast<QWidget *>(dtFrom), static_cast<QWidget *>(dtTo),
                                static_cast<QWidget *>(cbVerdict)})
            if (filter->isAncestorOf(focusWidget()) || filter == focusWidget()) {
                Query();
                return;
            }
    }
    QDialog::keyPressEvent(event);
}

bool TfrmCheckDataSel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid && event->type() == QEvent::KeyPress) {
        // Return on a row takes it, as a double click does.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            // Returning true consumes the key so the grid does not handle it too.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCheckDataSel::Query()
{
    queried_ = true;
    const auto rows = CheckDataSel::Query(dtFrom->date(), dtTo->date(),
                                          CheckDataSel::VerdictFilter(qBound(0, cbVerdict->currentIndex(), 2)));
    rows_.removeRows(0, rows_.rowCount());
    for (const CheckDataSel::Row &r : rows) {
        QList<QStandardItem *> cells;
        for (const QString &text : {r.sampleNo, r.specials, r.rate, r.timeDo, r.company}) {
            auto *item = new QStandardItem(text);
            // Each cell stores the guid, so whichever cell is current, choose finds the record.
            item->setData(r.guid, GuidRole);
            cells << item;
        }
        cells[SpecialsColumn]->setData(GetPinYinLeader(r.specials), InitialsRole);
        rows_.appendRow(cells);
    }
    // The first shown row is highlighted, so Return or "选择" works without a click.
    if (shown_->rowCount() > 0)
        cxGrid->setCurrentIndex(shown_->index(0, 0));
    fitColumns();
}

void TfrmCheckDataSel::search(const QString &text)
{
    // The search box only offers text, and the cast relies on shown_ being created as a
    // RecheckSearch in the constructor.
    static_cast<RecheckSearch *>(shown_)->setSearch(text);
    // The highlighted row is the first shown one when the former one was filtered out.
    if (!cxGrid->currentIndex().isValid() && shown_->rowCount() > 0)
        cxGrid->setCurrentIndex(shown_->index(0, 0));
    updateCount();
}

void TfrmCheckDataSel::updateCount()
{
    lblCount->setText(PickerParts::CountText(shown_->rowCount()));
}

void TfrmCheckDataSel::fitColumns()
{
    // Sample numbers, test times and company names show whole; the dialog grows to the list's width, within the
    // screen (beyond that the list scrolls).
    cxGrid->resizeColumnsToContents();
    // For example, a frame of 1, a scroll bar of 17 and columns summing to 560 give a list width
    // of 579.
    int list = 2 * cxGrid->frameWidth() + cxGrid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < shown_->columnCount(); ++column)
        list += cxGrid->columnWidth(column);
    // The layout is activated first so cxGrid's width is current when the margins are measured.
    layout()->activate();
    // Continuing the example, a dialog of 640 around a grid of 620 leaves margins of 20, so 599 is
    // wanted.
    int wanted = width() - cxGrid->width() + list;  // the dialog's margins beside the list
    if (const QScreen *s = screen())
        wanted = qMin(wanted, s->availableGeometry().width());
    // The dialog only grows; with 599 wanted against 640 it keeps its size.
    if (wanted > width())
        resize(wanted, height());
}

int TfrmCheckDataSel::rowCount() const
{
    return shown_->rowCount();
}

void TfrmCheckDataSel::choose()
{
    const QModelIndex current = cxGrid->currentIndex();
    // With no current row, for example after a search hides everything, nothing happens and the
    // dialog stays open.
    if (!current.isValid())
        return;
    chosen_ = current.data(GuidRole).toString();
    accept();
}

bool TfrmCheckDataSel::ChooseRecheck(QWidget *owner, QString &guid, QWidget *anchor)
{
    TfrmCheckDataSel form(owner);
    form.anchor_ = anchor;
    // Queries before exec so that the beforeExec hook already sees the rows.
    form.Query();
    if (beforeExec)
        beforeExec(form);
    // guid is written only when a row was chosen; on cancel it keeps the caller's value.
    if (form.exec() != QDialog::Accepted)
        return false;
    guid = form.chosenGuid();
    return true;
}
