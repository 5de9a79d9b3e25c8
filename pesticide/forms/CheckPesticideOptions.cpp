/*
 * Builds the modal dialog of test options and moves the stored PesticideSettings into and out of
 * its widgets. The constructor lays out the environment spin boxes, the unit combo, the reagent
 * list and three standard radios. The radios sit in a button group with ids 0 to 2, each beside
 * its threshold editor. The reagent list is filled from PesticideSettings::ReadReagents before
 * loadValues runs, so loadValues can select a row by the stored reagent index. OK calls
 * btnOKClick, which reads every widget into a fresh Options and writes it with the reagent list,
 * then accepts; Cancel rejects without writing.
 */
#include "pesticide/forms/CheckPesticideOptions.h"

#include "foundation/text/NumberText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The dialog being shown; as a QPointer it reads null once that dialog is destroyed, which is what
// Instance then returns.
QPointer<TfrmCheckPesticideOptions> g_instance;

// A spin box named for lookup by object name, owned by the parent so that Qt deletes it with it.
QSpinBox *spin(QWidget *parent, const QString &name, int min, int max)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    return s;
}
}  // namespace

void TfrmCheckPesticideOptions::ShowCheckPesticideOptions(QWidget *owner)
{
    // The dialog lives on the stack only for the length of exec, and g_instance clears itself when
    // the dialog is destroyed.
    TfrmCheckPesticideOptions dialog(owner);
    g_instance = &dialog;
    dialog.exec();
}

TfrmCheckPesticideOptions *TfrmCheckPesticideOptions::Instance()
{
    return g_instance.data();
}

TfrmCheckPesticideOptions::TfrmCheckPesticideOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCheckPesticideOptions"));
    setWindowTitle(QStringLiteral("检测环境及标准设置"));
    auto *layout = new QVBoxLayout(this);

    auto *environment = new QGroupBox(QStringLiteral("检测环境"), this);
    auto *grid = new QGridLayout(environment);
    seTemperature = spin(environment, QStringLiteral("seTemperature"), -50, 100);
    seHumidity = spin(environment, QStringLiteral("seHumidity"), 0, 100);
    seCheckTime = spin(environment, QStringLiteral("seCheckTime"), PesticideSettings::MinAnalysisMinutes,
                       PesticideSettings::LongestAnalysisMinutes);
    cbBaseNumUnit = new QComboBox(environment);
    cbBaseNumUnit->setObjectName(QStringLiteral("cbBaseNumUnit"));
    cbBaseNumUnit->addItems({QStringLiteral("公斤"), QStringLiteral("亩")});
    grid->addWidget(new QLabel(QStringLiteral("温度"), environment), 0, 0);
    grid->addWidget(seTemperature, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("摄氏度"), environment), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("湿度"), environment), 1, 0);
    grid->addWidget(seHumidity, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), environment), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("检测时长"), environment), 2, 0);
    grid->addWidget(seCheckTime, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("分钟"), environment), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("样品单位"), environment), 3, 0);
    grid->addWidget(cbBaseNumUnit, 3, 1);
    layout->addWidget(environment);

    auto *reagentBox = new QGroupBox(QStringLiteral("使用试剂"), this);
    auto *reagentLayout = new QVBoxLayout(reagentBox);
    lbReagent = new QListWidget(reagentBox);
    lbReagent->setObjectName(QStringLiteral("lbReagent"));
    reagentLayout->addWidget(lbReagent);
    layout->addWidget(reagentBox);

    auto *standardBox = new QGroupBox(QStringLiteral("合格标准设置"), this);
    standardBox->setObjectName(QStringLiteral("rgStandard"));
    auto *standardGrid = new QGridLayout(standardBox);
    rbNational = new QRadioButton(QStringLiteral("国家标准 抑制率<"), standardBox);
    rbNational->setObjectName(QStringLiteral("rbNational"));
    rbIndustry = new QRadioButton(QStringLiteral("行业标准 抑制率<"), standardBox);
    rbIndustry->setObjectName(QStringLiteral("rbIndustry"));
    rbLocal = new QRadioButton(QStringLiteral("地方标准 抑制率<"), standardBox);
    rbLocal->setObjectName(QStringLiteral("rbLocal"));
    standards_ = new QButtonGroup(this);
    standards_->addButton(rbNational, 0);
    standards_->addButton(rbIndustry, 1);
    standards_->addButton(rbLocal, 2);
    // The national threshold is fixed text and read-only; btnOKClick stores "50" for it whatever
    // the field shows.
    edNational = new QLineEdit(QStringLiteral("50"), standardBox);
    edNational->setObjectName(QStringLiteral("edNational"));
    edNational->setReadOnly(true);
    seIndustry = spin(standardBox, QStringLiteral("seIndustry"), 0, 100);
    seLocal = spin(standardBox, QStringLiteral("seLocal"), 0, 100);
    // Row i of the grid pairs radios[i] with editors[i] and a percent label, in the same order as
    // the button ids 0..2.
    QWidget *editors[3] = {edNational, seIndustry, seLocal};
    QRadioButton *radios[3] = {rbNational, rbIndustry, rbLocal};
    for (int i = 0; i < 3; ++i) {
        standardGrid->addWidget(radios[i], i, 0);
        standardGrid->addWidget(editors[i], i, 1);
        standardGrid->addWidget(new QLabel(QStringLiteral("%"), standardBox), i, 2);
    }
    layout->addWidget(standardBox);

    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The options are written before accept, so the dialog closes as Accepted only after
    // WriteOptions has run.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        btnOKClick();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The built-in reagent, then the reagents of Reagent.ini, each carrying its position, name and factor.
    reagents_ = PesticideSettings::ReadReagents();
    for (const PesticideSettings::Reagent &r : reagents_) {
        // Each item carries its reagent's index in UserRole and its factor in UserRole + 1; list
        // rows follow the order of reagents_.
        auto *item = new QListWidgetItem(r.name, lbReagent);
        item->setData(Qt::UserRole, r.index);
        item->setData(Qt::UserRole + 1, r.factor);
    }
    loadValues();
}

TfrmCheckPesticideOptions::~TfrmCheckPesticideOptions() = default;

void TfrmCheckPesticideOptions::loadValues()
{
    const PesticideSettings::Options o = PesticideSettings::ReadOptions();
    // Text that is not an integer falls back to 25 degrees and 40 percent.
    seTemperature->setValue(NumberText::toIntOr(o.temperature, 25));
    seHumidity->setValue(NumberText::toIntOr(o.humidity, 40));
    // An analysis time that does not parse takes PesticideSettings::DefaultAnalysisMinutes.
    seCheckTime->setValue(PesticideSettings::ParseAnalysisMinutes(o.analysisMinutes)
                              .value_or(PesticideSettings::DefaultAnalysisMinutes));
    // findText gives -1 for a stored unit that is neither of the two items.
    const int unit = cbBaseNumUnit->findText(o.baseNumUnit);
    if (unit >= 0)
        cbBaseNumUnit->setCurrentIndex(unit);
    else
        cbBaseNumUnit->setEditText(o.baseNumUnit);
    // An index outside the list, for example 5 when the list has three rows, selects row 0.
    lbReagent->setCurrentRow(o.reagentIndex >= 0 && o.reagentIndex < lbReagent->count() ? o.reagentIndex : 0);
    // Checks the radio whose button-group id equals the stored standard index, one of the ids 0..2
    // added in the constructor.
    standards_->button(o.rateIndex)->setChecked(true);
    // Only the chosen standard shows the stored threshold; the other keeps its own default.
    seIndustry->setValue(o.rateIndex == 1 ? NumberText::toIntOr(o.rateNow, 50) : 50);
    seLocal->setValue(o.rateIndex == 2 ? NumberText::toIntOr(o.rateNow, 70) : 70);
}

int TfrmCheckPesticideOptions::rateIndex() const
{
    const int id = standards_->checkedId();
    // checkedId is -1 when no radio is checked; that case counts as the national standard, id 0.
    return id >= 0 ? id : 0;
}

void TfrmCheckPesticideOptions::btnOKClick()
{
    PesticideSettings::Options o;
    o.temperature = seTemperature->text();
    o.humidity = seHumidity->text();
    o.analysisMinutes = seCheckTime->text();
    o.baseNumUnit = cbBaseNumUnit->currentText();
    // With no row selected, currentRow is -1, which is stored as reagent 0.
    o.reagentIndex = std::max(0, lbReagent->currentRow());
    o.rateIndex = rateIndex();
    // Example: with the industry radio checked and seIndustry at 60, rateNow is "60"; with the
    // national radio it is always "50".
    o.rateNow = o.rateIndex == 1 ? seIndustry->text() : o.rateIndex == 2 ? seLocal->text() : QStringLiteral("50");
    PesticideSettings::WriteOptions(o, reagents_);
}
