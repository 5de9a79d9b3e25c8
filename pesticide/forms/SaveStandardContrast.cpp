/*
 * Saves a channel's standard-sample control together with its description.
 * ShowSaveStandardContrast first checks that the channel has control points; with none it shows an
 * error and opens no dialog. Otherwise the modal dialog collects species, region, season, enzyme,
 * temperature, duration and date. Save builds a StandardEntry from the widgets and passes it to
 * ContrastLibrary::SaveStandard, and the dialog closes only when the outcome is Saved. Cancel
 * saves nothing.
 */
#include "pesticide/forms/SaveStandardContrast.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/widgets/DateBox.h"
#include "pesticide/PesticideSettings.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

bool TFrmSaveStandardContrast::ShowSaveStandardContrast(int channel, QWidget *owner)
{
    const int points = ContrastLibrary::ControlPointCount(channel);
    // For example, channel 3 with no points shows "通道 3 没有可保存的标准对照数据!" and returns false.
    if (points == 0) {
        MyApp::ShowError(QStringLiteral("通道 %1 没有可保存的标准对照数据!").arg(channel));
        return false;
    }
    TFrmSaveStandardContrast form(channel, points, owner);
    return form.exec() == QDialog::Accepted;
}

TFrmSaveStandardContrast::TFrmSaveStandardContrast(int channel, int pointCount, QWidget *parent)
    : QDialog(parent)
    , channel_(channel)
{
    setObjectName(QStringLiteral("FrmSaveStandardContrast"));
    setWindowTitle(QStringLiteral("保存标准样品对照"));

    // The point count is read once when the dialog is built and is shown only as a label.
    lblCount = new QLabel(QStringLiteral("对照数据量:%1").arg(pointCount), this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    edtSpecials = new QLineEdit(this);
    edtSpecials->setObjectName(QStringLiteral("edtSpecials"));
    edtSpecials->setMaxLength(50);
    edtRegion = new QLineEdit(QStringLiteral("上海"), this);
    edtRegion->setObjectName(QStringLiteral("edtRegion"));
    edtRegion->setMaxLength(50);
    edtSeason = new QLineEdit(this);
    edtSeason->setObjectName(QStringLiteral("edtSeason"));
    // The season field takes at most 4 characters. Species and region take 50, and the editable
    // enzyme box takes 60.
    edtSeason->setMaxLength(4);
    cmbMeiyuan = new QComboBox(this);
    cmbMeiyuan->setObjectName(QStringLiteral("cmbMeiyuan"));
    cmbMeiyuan->setEditable(true);
    cmbMeiyuan->addItems({QStringLiteral("乙酰胆碱酯酶"), QStringLiteral("丁酰胆碱酯酶")});
    cmbMeiyuan->setCurrentIndex(0);
    cmbMeiyuan->lineEdit()->setMaxLength(60);
    spnTemperature = new QSpinBox(this);
    spnTemperature->setObjectName(QStringLiteral("spnTemperature"));
    // The range is set before the value, so 25 falls inside −50 to 100.
    spnTemperature->setRange(-50, 100);
    spnTemperature->setValue(25);
    spnDuration = new QSpinBox(this);
    spnDuration->setObjectName(QStringLiteral("spnDuration"));
    spnDuration->setRange(0, 999);
    // The duration starts from the analysis-minutes setting. QSpinBox limits a setting outside
    // 0–999 to that range.
    spnDuration->setValue(PesticideSettings::ReadAnalysisMinutes());
    spnDuration->setSuffix(QStringLiteral("分钟"));
    dtpDate = new DateBox(Clock::now().date(), this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));

    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *form = new QFormLayout;
    form->addRow(lblCount);
    form->addRow(QStringLiteral("品种"), edtSpecials);
    form->addRow(QStringLiteral("地域"), edtRegion);
    form->addRow(QStringLiteral("时季"), edtSeason);
    form->addRow(QStringLiteral("酶源"), cmbMeiyuan);
    form->addRow(QStringLiteral("温度"), spnTemperature);
    form->addRow(QStringLiteral("对照时长"), spnDuration);
    form->addRow(QStringLiteral("日期"), dtpDate);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Any outcome other than Saved keeps the dialog open with the entered values. No message is
    // shown here.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (btnSaveClick())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the widgets' current values on each call, so the entry always matches what is on screen at
// save time.
ContrastLibrary::StandardEntry TFrmSaveStandardContrast::Entry() const
{
    ContrastLibrary::StandardEntry e;
    e.species = edtSpecials->text();
    e.region = edtRegion->text();
    e.season = edtSeason->text();
    e.enzyme = cmbMeiyuan->currentText();
    e.temperature = spnTemperature->value();
    e.duration = spnDuration->value();
    e.date = dtpDate->date();
    return e;
}

bool TFrmSaveStandardContrast::btnSaveClick()
{
    // Only the Saved outcome counts as success. Every other outcome returns false, and the dialog
    // stays open.
    return ContrastLibrary::SaveStandard(channel_, Entry()) == ContrastLibrary::StandardOutcome::Saved;
}
