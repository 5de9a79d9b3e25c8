#include "pesticide/forms/CheckDataSel.h"

#include "pesticide/CheckDataSel.h"

#include "foundation/settings/Clock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

std::function<void(TfrmCheckDataSel &)> TfrmCheckDataSel::beforeExec;

TfrmCheckDataSel::TfrmCheckDataSel(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmCheckDataSel"));
    setWindowTitle(QStringLiteral("复检记录"));
    auto *v = new QVBoxLayout(this);
    auto *panel = new QHBoxLayout;
    const QDate today = Clock::now().date();
    dtFrom = new QDateEdit(today, this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo = new QDateEdit(today, this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit *d : {dtFrom, dtTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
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

    cxGrid = new QTableWidget(0, 5, this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setHorizontalHeaderLabels(CheckDataSel::ColumnCaptions());
    cxGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid->verticalHeader()->hide();
    cxGrid->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(cxGrid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnChoose = new QPushButton(QStringLiteral("选择"), this);
    btnChoose->setObjectName(QStringLiteral("tbChoose"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(btnChoose);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    resize(640, 400);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmCheckDataSel::Query);
    connect(btnChoose, &QPushButton::clicked, this, &TfrmCheckDataSel::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxGrid, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
}

void TfrmCheckDataSel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!queried_)
        Query();
}

void TfrmCheckDataSel::Query()
{
    queried_ = true;
    const auto rows = CheckDataSel::Query(dtFrom->date(), dtTo->date(),
                                          CheckDataSel::VerdictFilter(qBound(0, cbVerdict->currentIndex(), 2)));
    cxGrid->setRowCount(0);
    cxGrid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const CheckDataSel::Row &r = rows[i];
        const QString cells[] = {r.sampleNo, r.specials, r.rate, r.timeDo, r.company};
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setData(Qt::UserRole, r.guid);
            cxGrid->setItem(i, c, item);
        }
    }
    if (!rows.isEmpty())
        cxGrid->setCurrentCell(0, 0);
    fitColumns();
}

void TfrmCheckDataSel::fitColumns()
{
    // Sample numbers, test times and company names show whole; the dialog grows to the list's width, within the
    // screen (beyond that the list scrolls).
    cxGrid->resizeColumnsToContents();
    int list = 2 * cxGrid->frameWidth() + cxGrid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < cxGrid->columnCount(); ++column)
        list += cxGrid->columnWidth(column);
    layout()->activate();
    int wanted = width() - cxGrid->width() + list;  // the dialog's margins beside the list
    if (const QScreen *s = screen())
        wanted = qMin(wanted, s->availableGeometry().width());
    if (wanted > width())
        resize(wanted, height());
}

int TfrmCheckDataSel::rowCount() const
{
    return cxGrid->rowCount();
}

void TfrmCheckDataSel::choose()
{
    const int r = cxGrid->currentRow();
    if (r < 0 || !cxGrid->item(r, 0))
        return;
    chosen_ = cxGrid->item(r, 0)->data(Qt::UserRole).toString();
    accept();
}

bool TfrmCheckDataSel::ChooseRecheck(QWidget *owner, QString &guid)
{
    TfrmCheckDataSel form(owner);
    form.Query();
    if (beforeExec)
        beforeExec(form);
    if (form.exec() != QDialog::Accepted)
        return false;
    guid = form.chosenGuid();
    return true;
}
