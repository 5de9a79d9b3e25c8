/*
 * A modal dialog that summarises test results per species for a chosen period. The counting runs
 * on a BackgroundTask followed by a TTaskPanel, and the query and print buttons are disabled while
 * it runs. Only a finished query replaces the grid's StatTableModel table. Printing saves the
 * reporting unit and builds the summary report from that table plus the date and unit boxes.
 * WindowRegistry records the open dialog, so ShowAllVreStat opens at most one.
 */
#include "pesticide/forms/AllVreStat.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/BackgroundTask.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/DateBox.h"
#include "foundation/widgets/TaskPanel.h"
#include "pesticide/PesticideStat.h"
#include "platform/ReportViewer.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

TfrmAllVreStat::TfrmAllVreStat(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAllVreStat"));
    setWindowTitle(QStringLiteral("蔬菜检测结果汇总"));
    auto dateEdit = [](const char *name) {
        auto *d = new DateBox;
        d->setObjectName(QLatin1String(name));
        return d;
    };
    auto button = [](const char *name, const QString &text) {
        auto *b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // The layouts reparent every widget to the dialog, which owns and frees them.
    auto *v = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("检测数据查询"));
    auto *q = new QHBoxLayout(box);
    dtpBegin = dateEdit("dtpBegin");
    dtpEnd = dateEdit("dtpEnd");
    btnQuery = button("btnQuery", QStringLiteral("查询"));
    btnPrint = button("btnPrint", QStringLiteral("打印"));
    btnExit = button("btnExit", QStringLiteral("退出"));
    q->addWidget(new QLabel(QStringLiteral("开始日期")));
    q->addWidget(dtpBegin);
    q->addWidget(new QLabel(QStringLiteral("截止日期")));
    q->addWidget(dtpEnd);
    q->addWidget(btnQuery);
    q->addWidget(btnPrint);
    q->addWidget(btnExit);
    v->addWidget(box);
    model = new StatTableModel(this);
    grdVresult = new QTableView;
    grdVresult->setObjectName(QStringLiteral("grdVresult"));
    grdVresult->setModel(model);
    grdVresult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdVresult->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grdVresult, 1);
    auto *bottom = new QHBoxLayout;
    edtUnitName = new QLineEdit;
    edtUnitName->setObjectName(QStringLiteral("edtUnitName"));
    dtpPrintDate = dateEdit("dtpPrintDate");
    bottom->addWidget(new QLabel(QStringLiteral("填报单位：")));
    bottom->addWidget(edtUnitName, 1);
    bottom->addWidget(new QLabel(QStringLiteral("填报日期：")));
    bottom->addWidget(dtpPrintDate);
    v->addLayout(bottom);
    pnlTask = new TTaskPanel(this);
    v->addWidget(pnlTask);
    connect(pnlTask, &TTaskPanel::busyChanged, this, [this](bool busy) {
        btnQuery->setEnabled(!busy);
        btnPrint->setEnabled(!busy);
    });
    connect(btnQuery, &QPushButton::clicked, this, &TfrmAllVreStat::RunQuery);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmAllVreStat::PrintClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 560);

    // The defaults come from PesticideStat given today, then the first query starts at once, so
    // the grid fills while the dialog is still opening.
    const QDate today = Clock::now().date();
    dtpBegin->setDate(PesticideStat::SummaryDefaultBegin(today));
    dtpEnd->setDate(PesticideStat::SummaryDefaultEnd(today));
    dtpPrintDate->setDate(today);
    edtUnitName->setText(MyReg::ReadSystemString(QStringLiteral("UnitName"), QString(), true));
    RunQuery();
    WindowRegistry::instance().markOpen(WindowKind::AllVreStat, this);
}

TfrmAllVreStat::~TfrmAllVreStat()
{
    WindowRegistry::instance().markClosed(WindowKind::AllVreStat, this);
}

TfrmAllVreStat *TfrmAllVreStat::Instance()
{
    return qobject_cast<TfrmAllVreStat *>(WindowRegistry::instance().window(WindowKind::AllVreStat));
}

void TfrmAllVreStat::ShowAllVreStat(QWidget *owner)
{
    if (Instance())
        return;
    // Lives on the stack: exec blocks until the dialog closes, and the destructor then clears the
    // registry entry.
    TfrmAllVreStat dialog(owner);
    dialog.exec();
}

void TfrmAllVreStat::RunQuery()
{
    // A second query is ignored while one is still counting.
    if (pnlTask->isBusy())
        return;
    // The table is shared between the worker and the completion handler, so it outlives the
    // worker. The dates are copied so the worker never touches widgets.
    auto made = std::make_shared<StatTable>();
    const QDate begin = dtpBegin->date(), end = dtpEnd->date();
    auto *task = BackgroundTask::Start(
        this,
        [made, begin, end](TaskControl &control) {
            control.database();  // a cancel interrupts the counts
            control.progress(-1, 0);
            *made = PesticideStat::SpeciesSummary(begin, end);
            control.check();
        },
        [this, made](BackgroundTask::Outcome outcome, const QString &) {
            // A cancelled or failed count leaves the previous grid in place.
            if (outcome == BackgroundTask::Outcome::Done)
                model->setTable(*made);
        });
    pnlTask->follow(task, QStringLiteral("正在汇总……"));
}

bool TfrmAllVreStat::IsBusy() const
{
    return pnlTask->isBusy();
}

void TfrmAllVreStat::PrintClick()
{
    try {
        // The unit name is saved before the report is built, so it is kept even if printing fails.
        MyReg::WriteSystemString(QStringLiteral("UnitName"), edtUnitName->text(), true);
        const PesticideStat::SummaryPrint print{dtpBegin->date(), dtpEnd->date(), dtpPrintDate->date(),
                                                edtUnitName->text(), PesticideStat::BaseUnitName()};
        // The table is the last finished query's, while the period printed is taken from the date
        // boxes as they stand now.
        PreparedReport report = PesticideStat::SummaryReport(print, summary());
        ReportViewer::show(report);
    } catch (const std::exception &e) {
        Mylog::WriteQuietly(QString::fromUtf8(e.what()), QStringLiteral("PrintError"));
        MyApp::ShowWarning(QStringLiteral("打印失败"));
    }
}
