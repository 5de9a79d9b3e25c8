/*
 * Runs the residue summary report dialog: period pickers, summary type, checking unit and
 * reporting unit, with print and Word export run as a background task. Report copies the choices
 * into a ReportCall and hands it to callReport, a replaceable function whose default picks one of
 * six report routines. The dialog registers itself as open on construction and closed on
 * destruction, which lets Instance and ShowRptCheckStat keep to one open dialog. The reporting
 * unit is written back to the registry after each report so that the next dialog, and choosing
 * "全部" as checking unit, restore it.
 */
#include "pesticide/forms/RptCheckStat.h"

#include "foundation/data/BackgroundTask.h"
#include "foundation/settings/AppError.h"
#include "foundation/widgets/TaskPanel.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/text/NumberText.h"
#include "foundation/data/PublicDM.h"
#include "foundation/shell/ShowReport.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/widgets/DateEdit.h"
#include "pesticide/PesticideSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The row is chosen by print or Word and the column by the type index, clamped to 0..2, so an
// index of -1 (no selection) falls to the first column.
std::function<void(const TfrmRptCheckStat::ReportCall &)> TfrmRptCheckStat::callReport = [](const ReportCall &c) {
    using Export = void (*)(const QString &, const QString &, double, double, double);
    static const Export reports[2][3] = {
        {&TShowReport::ShowCheckStat, &TShowReport::ShowCheckStatUnit, &TShowReport::ShowCheckStatUnitType},
        {&TShowReport::ShowCheckStatWord, &TShowReport::ShowCheckStatUnitWord, &TShowReport::ShowCheckStatUnitTypeWord}};
    // The reporting unit goes where the wrappers take the company.
    reports[c.word ? 1 : 0][qBound(0, c.type, 2)](c.checkUnit, c.reportUnit, c.from, c.to, c.rate);
};

namespace {
// The first summary type and the last checking-unit entry.
const QString RptAll = QStringLiteral("全部");
// A blank picker: no bound (the wrappers' value).
constexpr double NoDateBound = -700000;

// Empty when no reporting unit has been stored.
QString storedReportUnit()
{
    return MyReg::ReadString(QStringLiteral("AutoData"), QStringLiteral("ReportUnit"), false, QString());
}
}  // namespace

TfrmRptCheckStat::TfrmRptCheckStat(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmRptCheckStat"));
    setWindowTitle(QStringLiteral("蔬菜农药残留检测结果汇总报表"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *period = new QHBoxLayout;
    deBegin = new TcxDateEdit;
    deBegin->setObjectName(QStringLiteral("deBegin"));
    deEnd = new TcxDateEdit;
    deEnd->setObjectName(QStringLiteral("deEnd"));
    period->addWidget(deBegin);
    period->addWidget(new QLabel(QStringLiteral("至")));
    period->addWidget(deEnd);
    form->addRow(QStringLiteral("汇总时间"), period);
    auto combo = [](const char *name, bool editable) {
        auto *c = new QComboBox;
        c->setObjectName(QLatin1String(name));
        c->setEditable(editable);
        return c;
    };
    cmbType = combo("cmbType", false);
    cmbType->addItems({RptAll, QStringLiteral("被检单位"), QStringLiteral("被检单位类型")});
    form->addRow(QStringLiteral("汇总类型"), cmbType);
    cmbCheckUnit = combo("cmbCheckUnit", false);
    form->addRow(QStringLiteral("检测单位"), cmbCheckUnit);
    cmbReportUnit = combo("cmbReportUnit", true);
    form->addRow(QStringLiteral("填报单位"), cmbReportUnit);
    lblUnit = new QLabel;
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    form->addRow(lblUnit);
    v->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto button = [buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    btnPrint = button("btnPrint", QStringLiteral("打印"));
    btnWord = button("btnWord", QStringLiteral("导出Word"));
    btnExit = button("btnExit", QStringLiteral("退出"));
    v->addLayout(buttons);
    pnlTask = new TTaskPanel(this);
    v->addWidget(pnlTask);
    connect(pnlTask, &TTaskPanel::busyChanged, this, [this](bool busy) {
        btnPrint->setEnabled(!busy);
        btnWord->setEnabled(!busy);
    });

    lblUnit->setText(QStringLiteral("计量单位：") + MyReg::ReadSystemString(QStringLiteral("BaseNumUnit"), QStringLiteral("公斤")));
    const QDateTime now = Clock::now();
    // Kept as the time of day given to both period bounds in Report.
    pickerTime_ = now.time();
    // The default period runs from one month back to today.
    deBegin->setValue(now.date().addMonths(-1));
    deEnd->setValue(now.date());
    // In the order the units were entered, so that the last is the one added last.
    const QStringList units =
        dmPublic ? dmPublic->GetValueList(QStringLiteral("select checkunit from t_checkunit order by rowid"),
                                            QStringLiteral("checkunit"))
                 : QStringList();
    // With no data module the unit lists are empty and only "全部" is offered, selected as the last
    // entry.
    cmbCheckUnit->addItems(units);
    cmbCheckUnit->addItem(RptAll);
    cmbCheckUnit->setCurrentIndex(cmbCheckUnit->count() - 1);
    cmbReportUnit->addItems(units);
    const QString stored = storedReportUnit();
    // The stored reporting unit, else the last unit entered; with no units and nothing stored the
    // text is empty.
    cmbReportUnit->setCurrentText(!stored.isEmpty() ? stored : units.value(units.size() - 1));

    // Connected after the initial selection so that setting it does not replace the stored
    // reporting unit.
    connect(cmbCheckUnit, &QComboBox::currentIndexChanged, this, &TfrmRptCheckStat::CheckUnitChanged);
    connect(btnPrint, &QPushButton::clicked, this, [this] { Report(false); });
    connect(btnWord, &QPushButton::clicked, this, [this] { Report(true); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Unregistered in the destructor, so Instance finds the dialog only while it exists.
    WindowRegistry::instance().markOpen(WindowKind::RptCheckStat, this);
}

TfrmRptCheckStat::~TfrmRptCheckStat()
{
    WindowRegistry::instance().markClosed(WindowKind::RptCheckStat, this);
}

TfrmRptCheckStat *TfrmRptCheckStat::Instance()
{
    return qobject_cast<TfrmRptCheckStat *>(WindowRegistry::instance().window(WindowKind::RptCheckStat));
}

void TfrmRptCheckStat::ShowRptCheckStat(QWidget *owner)
{
    if (Instance())
        return;
    // On the stack, so the dialog is destroyed and unregistered as soon as exec returns.
    TfrmRptCheckStat dialog(owner);
    dialog.exec();
}

// A specific checking unit becomes the reporting unit too; "全部" brings back the stored one, or
// leaves the current text when none is stored.
void TfrmRptCheckStat::CheckUnitChanged()
{
    const QString unit = cmbCheckUnit->currentText();
    if (unit != RptAll) {
        cmbReportUnit->setCurrentText(unit);
        return;
    }
    const QString stored = storedReportUnit();
    if (!stored.isEmpty())
        cmbReportUnit->setCurrentText(stored);
}

// The call is built from the widgets first and copied into both task callbacks, so the background
// work never reads the widgets.
void TfrmRptCheckStat::Report(bool word)
{
    ReportCall c;
    c.type = cmbType->currentIndex();
    c.word = word;
    c.checkUnit = cmbCheckUnit->currentText();
    c.reportUnit = cmbReportUnit->currentText();
    // The pickers keep the time of day they were given, as the period's bounds.
    auto dayCount = [this](const QDate &date) {
        // An empty picker gives NoDateBound, leaving that end of the period open.
        return date.isValid() ? DateText::ToDayCount(QDateTime(date, pickerTime_)) : NoDateBound;
    };
    c.from = dayCount(deBegin->value());
    c.to = dayCount(deEnd->value());
    // The rate setting falls back to 50 when it is missing or not a number.
    c.rate = NumberText::toDoubleOr(
        MyReg::ReadString(PesticideSettings::Section(), QStringLiteral("RateNow"), false, QStringLiteral("50")), 50);
    // While a report runs the buttons are disabled through busyChanged; this check also stops a
    // second task started directly.
    if (pnlTask->isBusy())
        return;
    auto *task = BackgroundTask::Start(
        this,
        [c](TaskControl &control) {
            control.progress(-1, 0);
            callReport(c);
        },
        [c](BackgroundTask::Outcome outcome, const QString &error) {
            if (outcome == BackgroundTask::Outcome::Failed)
                MyApp::ShowError(error);
            MyReg::WriteString(QStringLiteral("AutoData"), QStringLiteral("ReportUnit"), false, c.reportUnit);
        });
    pnlTask->follow(task, word ? QStringLiteral("正在生成Word文档……") : QStringLiteral("正在生成报表……"));
}

bool TfrmRptCheckStat::IsBusy() const
{
    return pnlTask->isBusy();
}
