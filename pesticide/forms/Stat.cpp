/*
 * A statistics dialog with three read-only grids over StatTableModel instances: companies above,
 * species and per-company detail on two tab pages with footer labels. Summarise, CompanyClicked,
 * PrintClick and WordClick share one pattern. Each returns at once if the TTaskPanel is busy, then
 * copies what it needs into locals. It then starts a BackgroundTask whose worker fills a
 * shared_ptr, and applies that result in the finishing callback only when the outcome is Done. The
 * panel follows each task, and its busy signal disables print and Word meanwhile. Print and Word
 * end by calling Summarise again.
 */
#include "pesticide/forms/Stat.h"

#include "foundation/data/BackgroundTask.h"
#include "foundation/data/CountedRows.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/SavedDocument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/widgets/TaskPanel.h"
#include "pesticide/PesticideStat.h"
#include "platform/ReportViewer.h"

#include <memory>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Every grid is read-only, selects whole rows and stretches its last column. The view is created
// without a parent and is reparented when a layout takes it.
QTableView *statGrid(const char *name, QAbstractItemModel *model)
{
    auto *g = new QTableView;
    g->setObjectName(QLatin1String(name));
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}
}  // namespace

TfrmStat::TfrmStat(QWidget *owner, const QStringList &parameters, double threshold, const QueryCondition &rows,
                   qint64 rowCount)
    : QDialog(owner)
    , parameters_(parameters)
    , threshold_(threshold)
    , rows_(rows)
    , rowCount_(rowCount)
{
    setObjectName(QStringLiteral("frmStat"));
    setWindowTitle(QStringLiteral("统计分析"));
    companyModel = new StatTableModel(this);
    speciesModel = new StatTableModel(this);
    detailModel = new StatTableModel(this);
    auto *v = new QVBoxLayout(this);
    grdCompany = statGrid("grdCompany", companyModel);
    v->addWidget(grdCompany, 1);
    pcStat = new QTabWidget;
    pcStat->setObjectName(QStringLiteral("pcStat"));
    // Builds one tab page from a grid and a new footer label; the footer parameter is a pointer
    // reference, so the member named by the caller is assigned here.
    auto page = [this](QTableView *grid, QLabel *&footer, const char *footerName, const QString &title) {
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        l->addWidget(grid, 1);
        footer = new QLabel;
        footer->setObjectName(QLatin1String(footerName));
        l->addWidget(footer);
        pcStat->addTab(w, title);
    };
    grdTotal = statGrid("grdTotal", speciesModel);
    page(grdTotal, lblTotalFooter, "lblTotalFooter", QStringLiteral("总表"));
    grdDetail = statGrid("grdDetail", detailModel);
    page(grdDetail, lblDetailFooter, "lblDetailFooter", QStringLiteral("明细"));
    v->addWidget(pcStat, 1);
    pnlTask = new TTaskPanel(this);
    v->addWidget(pnlTask);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    btnPrint = button("btnPrint", QStringLiteral("打印(&P)"));
    btnWord = button("btnWord", QStringLiteral("导出WORD"));
    btnExit = button("btnExit", QStringLiteral("退出(&C)"));
    v->addLayout(buttons);
    // Only print and Word follow the busy state; exit stays enabled while a task runs.
    connect(pnlTask, &TTaskPanel::busyChanged, this, [this](bool busy) {
        btnPrint->setEnabled(!busy);
        btnWord->setEnabled(!busy);
    });
    connect(btnPrint, &QPushButton::clicked, this, &TfrmStat::PrintClick);
    connect(btnWord, &QPushButton::clicked, this, &TfrmStat::WordClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Every click on a company row is forwarded, but CompanyClicked ignores it unless the 明细 page
    // is current.
    connect(grdCompany, &QTableView::clicked, this, [this](const QModelIndex &index) { CompanyClicked(index.row()); });
    resize(760, 560);

    // Counting starts as soon as the dialog is built, so it opens with empty grids that fill when
    // the worker finishes; page 0 is shown first.
    Summarise();
    pcStat->setCurrentIndex(0);
}

QString TfrmStat::footerText(const StatTable &table)
{
    // Totals sums the given table. okRate and badRate go through the two-argument arg, filling %4
    // and %5 in one call.
    const PesticideStat::Footer f = PesticideStat::Totals(table);
    return QStringLiteral("合计：  合格数 %1    不合格数 %2    总数 %3    合格率(%) %4    不合格率(%) %5")
        .arg(f.ok)
        .arg(f.bad)
        .arg(f.sums)
        .arg(f.okRate, f.badRate);
}

namespace {
// What the counts say beside the bar: each statement reads every listed row once.
const QString CountedSteps = QStringLiteral("已统计 %1 / %2 条");
}  // namespace

void TfrmStat::Summarise()
{
    // A second request while any task runs is dropped, not queued.
    if (pnlTask->isBusy())
        return;
    struct Tables {
        StatTable companies, species;
    };
    // Both tables are built into one shared object that the worker writes and the finishing
    // callback reads; the members are copied to locals so the worker never touches the dialog.
    auto made = std::make_shared<Tables>();
    const QueryCondition rows = rows_;
    const double threshold = threshold_;
    const qint64 listed = rowCount_;
    auto *task = BackgroundTask::Start(
        this,
        [made, rows, threshold, listed](TaskControl &control) {
            control.database();  // a cancel interrupts the counts
            // The default rowCount of -1 means the count is unknown, so it is taken on the worker
            // with count(*) over T_VRESULT plus the condition's where clause and values.
            const qint64 n = listed >= 0 ? listed
                                         : dmPublic->Scalar(QStringLiteral("select count(*) from T_VRESULT") +
                                                                rows.where(),
                                                            rows.values())
                                               .toLongLong();
            control.describe(CountedSteps);
            // The progress range covers two passes of n rows. With n = 500 the bar runs 0..1000
            // and stands at 500 once the company table is built.
            control.progress(0, 2 * n);
            QueryCondition counted = rows;
            counted.add(CountedRows::Clause());
            made->companies = PesticideStat::CompanyTable(counted, threshold);
            // A cancel raised here stops before the species table; the outcome is then not Done
            // and the grids keep their previous tables.
            control.check();
            control.progress(n, 2 * n);
            made->species = PesticideStat::SpeciesTable(counted, threshold);
            control.check();
        },
        [this, made](BackgroundTask::Outcome outcome, const QString &) {
            // Cancelled and failed counts leave the grids untouched and show no message.
            if (outcome != BackgroundTask::Outcome::Done)
                return;
            companyModel->setTable(made->companies);
            speciesModel->setTable(made->species);
            // The footer under 总表 sums the species table, not the company table.
            lblTotalFooter->setText(footerText(species()));
        });
    pnlTask->follow(task, QStringLiteral("正在统计……"));
}

void TfrmStat::CompanyClicked(int row)
{
    // A row outside the company table, a page other than 明细, or a running task ends the click with
    // nothing started.
    if (pcStat->currentIndex() != 1 || row < 0 || row >= companies().rowCount() || pnlTask->isBusy())
        return;
    const QVariant key = companies().keys.value(row);
    // The company's results, as its row of the table counted them.
    const qint64 results = companies().value(row, QStringLiteral("总数")).toLongLong();
    auto made = std::make_shared<StatTable>();
    const QueryCondition rows = rows_;
    const double threshold = threshold_;
    auto *task = BackgroundTask::Start(
        this,
        [made, rows, threshold, key, results](TaskControl &control) {
            control.database();
            control.describe(CountedSteps);
            control.progress(0, results);
            QueryCondition counted = rows;
            counted.add(CountedRows::Clause());
            *made = PesticideStat::DetailTable(counted, threshold, key);
            control.check();
        },
        [this, made, key](BackgroundTask::Outcome outcome, const QString &) {
            if (outcome != BackgroundTask::Outcome::Done)
                return;
            detailModel->setTable(*made);
            // Column 0 of the detail grid takes a heading built from the company key.
            detailModel->setLabel(0, PesticideStat::DetailTitle(key));
            lblDetailFooter->setText(footerText(detail()));
        });
    pnlTask->follow(task, QStringLiteral("正在统计……"));
}

bool TfrmStat::IsBusy() const
{
    return pnlTask->isBusy();
}

void TfrmStat::PrintClick()
{
    if (pnlTask->isBusy())
        return;
    // A table of every species of a decade and a chart of its companies are laid out on the worker.
    auto report = std::make_shared<PreparedReport>();
    const QStringList parameters = parameters_;
    // The tables are copied on the main thread, so the worker lays out the report from a snapshot
    // even if the grids change.
    const StatTable speciesTable = species(), companyTable = companies();
    auto *task = BackgroundTask::Start(
        this,
        [report, parameters, speciesTable, companyTable](TaskControl &control) {
            // A progress of -1 with no total is used where the work has no measure.
            control.progress(-1, 0);
            *report = PesticideStat::StatReport(parameters, speciesTable, companyTable);
            control.check();
        },
        [this, report](BackgroundTask::Outcome outcome, const QString &error) {
            // Only a failure is reported; a cancel ends silently.
            if (outcome == BackgroundTask::Outcome::Failed)
                MyApp::ShowError(error);
            if (outcome != BackgroundTask::Outcome::Done)
                return;
            ReportViewer::show(*report);
            // The tables are counted again after the preview.
            Summarise();
        });
    pnlTask->follow(task, QStringLiteral("正在生成报表……"));
}

void TfrmStat::WordClick()
{
    // Nothing is written when the species table is empty.
    if (species().rowCount() == 0 || pnlTask->isBusy())
        return;
    auto document = std::make_shared<QString>();
    const QStringList parameters = parameters_;
    const StatTable speciesTable = species();
    auto *task = BackgroundTask::Start(
        this,
        [document, parameters, speciesTable](TaskControl &control) {
            control.progress(-1, 0);
            *document = PesticideStat::WriteStatWord(parameters, speciesTable);
            control.check();
        },
        // Failures are silent, as the document's writer logs them.
        [this, document](BackgroundTask::Outcome outcome, const QString &) {
            if (outcome != BackgroundTask::Outcome::Done)
                return;
            // An empty path opens nothing, but the tables are still counted again.
            if (!document->isEmpty())
                SavedDocument::Open(*document);  // a station without a program for documents keeps the file
            Summarise();
        });
    pnlTask->follow(task, QStringLiteral("正在转存Word文档……"));
}
