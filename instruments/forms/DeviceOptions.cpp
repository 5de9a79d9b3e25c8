/*
 * A modal dialog that picks the instrument, its port and the parameters of the chosen instrument
 * family, and writes them when confirmed. The widgets only show state: choice_ holds the chosen
 * radio, list row and checkbox. Every user change goes into choice_ and then through showChoice,
 * which redraws enablement, selection and the visible panels from it. showing_ is raised while
 * loadValues or showChoice set widgets, so the signals those changes raise are ignored. On OK,
 * values() collects the fields, and choice_.confirm decides what to warn about and what to write.
 */
#include "instruments/forms/DeviceOptions.h"

#include "foundation/shell/MainInstrument.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/widgets/RadioTabStop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <stdexcept>

using namespace DeviceOptionsRules;

namespace {

// Creates a named combo box filled with the given items; the first item is current until a caller
// sets another index.
QComboBox *list(QWidget *parent, const QString &name, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

// Creates a named plain widget that holds one parameter form; showChoice shows or hides it as a
// whole.
QWidget *panel(QWidget *parent, const QString &name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

// Digits only: the texts go into the instruments' commands as they stand.
QLineEdit *digits(QWidget *parent, const QString &name, int count)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The pattern allows from zero up to count digits. With count 3, 120 is accepted and 1200 is
    // refused. The edit owns the validator.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(count)), edit));
    return edit;
}

}  // namespace

bool TFrmDeviceOptions::ShowDeviceOptions(MainInstrument *checker, QWidget *owner)
{
    // The dialog lives on the stack for the exec call. The result is true only when OK passed
    // btnOKClick and called accept.
    TFrmDeviceOptions dialog(checker, SystemFacts::Current(), owner);
    return dialog.exec() == QDialog::Accepted;
}

TFrmDeviceOptions::TFrmDeviceOptions(MainInstrument *checker, const SystemFacts &facts, QWidget *parent)
    : QDialog(parent)
    , checker_(checker)
{
    setObjectName(QStringLiteral("FrmDeviceOptions"));
    setWindowTitle(QStringLiteral("设备选项"));
    auto *layout = new QVBoxLayout(this);
    // The dialog's height follows the parameter panel shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    lblSystem = new QLabel(facts.systemLabel, this);
    lblSystem->setObjectName(QStringLiteral("lblSystem"));
    lblVersion = new QLabel(facts.versionLabel, this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto *systemRow = new QHBoxLayout;
    systemRow->addWidget(lblSystem);
    systemRow->addWidget(lblVersion);
    systemRow->addStretch(1);
    layout->addLayout(systemRow);

    // The widgets must exist before choice_ and the stored values are applied below.
    buildInstrumentPart(layout);
    buildParameterPanels(layout);

    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Return confirms wherever it is not a button's own key (the port typed into 串口 too); without a default
    // button the dialog would take the first button of its chain, the series buttons, mostly disabled.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (btnOKClick())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // choice_ is set before loadValues, which asks it whether the port list falls back to COM1.
    // showChoice runs last, so the panels follow both the choice and the loaded port type.
    choice_ = DeviceChoice::Opened(MyReg::ReadSystemString(QStringLiteral("DeviceIndicator"), QString()),
                                   facts.adCardUsable);
    loadValues(facts);
    showChoice();
}

TFrmDeviceOptions::~TFrmDeviceOptions() = default;

void TFrmDeviceOptions::buildInstrumentPart(QVBoxLayout *outer)
{
    QWidget *host = this;
    gbTAVO = new QGroupBox(QStringLiteral("TAVO专业仪器"), host);
    gbTAVO->setObjectName(QStringLiteral("gbTAVO"));
    auto *grid = new QGridLayout(gbTAVO);
    // Radios sit two per row in index order. i is captured by value, so each click reports its own
    // radio.
    for (int i = 0; i < RadioCount; ++i) {
        const RadioRule &rule = RadioRuleOf(Radio(i));
        auto *button = new QRadioButton(rule.caption, gbTAVO);
        button->setObjectName(rule.objectName);
        grid->addWidget(button, i / 2, i % 2);
        radios_[size_t(i)] = button;
        connect(button, &QRadioButton::clicked, this, [this, i] {
            // Changes made in code while showing_ is set are not user choices and must not go back
            // into choice_.
            if (showing_)
                return;
            choice_.clickRadio(Radio(i));
            showChoice();
        });
    }
    // Only a stored value checks it; it still decides what OK writes.
    radio(Radio::MultiChannel)->setVisible(false);
    // Tab enters the instruments at the checked one; the arrow keys choose among them.
    RadioTabStop::Install(QList<QAbstractButton *>(radios_.begin(), radios_.end()));
    btnSeries1 = new QPushButton(QStringLiteral("设置1-4通道"), gbTAVO);
    btnSeries1->setObjectName(QStringLiteral("btnSeries1"));
    btnSeries2 = new QPushButton(QStringLiteral("设置5-8通道"), gbTAVO);
    btnSeries2->setObjectName(QStringLiteral("btnSeries2"));
    // The series buttons go on row RadioCount / 2, which is below the radios when their count is
    // even.
    grid->addWidget(btnSeries1, RadioCount / 2, 0);
    grid->addWidget(btnSeries2, RadioCount / 2, 1);
    // Each button passes its group number to btnSeriesClick: 1 for channels 1-4 and 2 for channels
    // 5-8.
    connect(btnSeries1, &QPushButton::clicked, this, [this] { btnSeriesClick(1); });
    connect(btnSeries2, &QPushButton::clicked, this, [this] { btnSeriesClick(2); });
    outer->addWidget(gbTAVO);

    chkOther = new QCheckBox(QStringLiteral("其他仪器设备"), host);
    chkOther->setObjectName(QStringLiteral("chkOther"));
    connect(chkOther, &QCheckBox::clicked, this, [this](bool checked) {
        if (showing_)
            return;
        choice_.setOther(checked);
        showChoice();
    });
    lbOther = new QListWidget(host);
    lbOther->setObjectName(QStringLiteral("lbOther"));
    lbOther->setSelectionMode(QAbstractItemView::SingleSelection);
    lbOther->addItems(OtherInstrumentNames());
    connect(lbOther, &QListWidget::itemSelectionChanged, this, [this] {
        if (showing_)
            return;
        const auto selected = lbOther->selectedItems();
        // An empty selection is passed as row -1.
        choice_.selectRow(selected.isEmpty() ? -1 : lbOther->row(selected.first()));
        showChoice();
    });
    outer->addWidget(chkOther);
    outer->addWidget(lbOther);

    auto *ports = new QFormLayout;
    cbPortType = list(host, QStringLiteral("cbPortType"), PortTypes());
    cbComport = list(host, QStringLiteral("cbComport"), {});
    // A port may also be typed: the stable name of a USB adapter under /dev/serial/by-id/ is no list entry.
    cbComport->setEditable(true);
    cbComport->setInsertPolicy(QComboBox::NoInsert);
    cbComport->setToolTip(QStringLiteral("选择COM1至COM8，或输入串口设备的路径，如/dev/ttyUSB0"));
    ports->addRow(QStringLiteral("端口类型"), cbPortType);
    ports->addRow(QStringLiteral("串口"), cbComport);
    outer->addLayout(ports);
    // A port type change alters no choice and only redraws, because the UDP port panel also
    // depends on the TCP/IP port type.
    connect(cbPortType, &QComboBox::currentIndexChanged, this, [this] {
        if (!showing_)
            showChoice();
    });

    pnlPort = panel(host, QStringLiteral("pnlPort"));
    auto *portForm = new QFormLayout(pnlPort);
    seSocketPort = new QSpinBox(pnlPort);
    seSocketPort->setObjectName(QStringLiteral("seSocketPort"));
    seSocketPort->setRange(1, 65535);
    portForm->addRow(QStringLiteral("UDP端口"), seSocketPort);
    outer->addWidget(pnlPort);
}

void TFrmDeviceOptions::buildParameterPanels(QVBoxLayout *outer)
{
    QWidget *host = this;
    pnlSPR = panel(host, QStringLiteral("pnlSPR"));
    auto *spr = new QFormLayout(pnlSPR);
    cbSPRWave1 = list(pnlSPR, QStringLiteral("cbSPRWave1"), SPRWaves());
    cbSPRWave2 = list(pnlSPR, QStringLiteral("cbSPRWave2"), SPRWaves());
    cbSPRShake = list(pnlSPR, QStringLiteral("cbSPRShake"), SPRShakeModes());
    edtSPRShakeTime = digits(pnlSPR, QStringLiteral("edtSPRShakeTime"), 3);
    seReactionMin = new QSpinBox(pnlSPR);
    seReactionMin->setObjectName(QStringLiteral("seReactionMin"));
    seReactionMin->setRange(1, MaxReactionMinutes);
    spr->addRow(QStringLiteral("主波长"), cbSPRWave1);
    spr->addRow(QStringLiteral("次波长"), cbSPRWave2);
    spr->addRow(QStringLiteral("振板选择"), cbSPRShake);
    spr->addRow(QStringLiteral("振板时间"), edtSPRShakeTime);
    spr->addRow(QStringLiteral("反应时间(分钟)"), seReactionMin);
    outer->addWidget(pnlSPR);

    pnlMK3 = panel(host, QStringLiteral("pnlMK3"));
    auto *mk3 = new QFormLayout(pnlMK3);
    cbMK3Speed = list(pnlMK3, QStringLiteral("cbMK3Speed"), MK3ShakeSpeeds());
    edtMK3ShakeTime = digits(pnlMK3, QStringLiteral("edtMK3ShakeTime"), 2);
    mk3->addRow(QStringLiteral("振板速度"), cbMK3Speed);
    mk3->addRow(QStringLiteral("振板时间"), edtMK3ShakeTime);
    outer->addWidget(pnlMK3);

    pnlMBY = panel(host, QStringLiteral("pnlMBY"));
    auto *mby = new QVBoxLayout(pnlMBY);
    mby->setContentsMargins(0, 0, 0, 0);
    auto *mbyForm = new QFormLayout;
    cbMBYStep = list(pnlMBY, QStringLiteral("cbMBYStep"), MBYStepModes());
    cbMBYShake = list(pnlMBY, QStringLiteral("cbMBYShake"), MBYShakeModes());
    cbMBYShakeTime = list(pnlMBY, QStringLiteral("cbMBYShakeTime"), MBYShakeTimes());
    mbyForm->addRow(QStringLiteral("步进方式"), cbMBYStep);
    mbyForm->addRow(QStringLiteral("振板选择"), cbMBYShake);
    mbyForm->addRow(QStringLiteral("振板时间"), cbMBYShakeTime);
    mby->addLayout(mbyForm);
    // The wavelengths sit on their own sub-panel so showChoice can hide them while the rest of the
    // MBY panel stays visible.
    pnlMBYWaves = panel(pnlMBY, QStringLiteral("pnlMBYWaves"));
    auto *waves = new QFormLayout(pnlMBYWaves);
    cbMBYWave1 = list(pnlMBYWaves, QStringLiteral("cbMBYWave1"), MBYWaves());
    cbMBYWave2 = list(pnlMBYWaves, QStringLiteral("cbMBYWave2"), MBYWaves());
    waves->addRow(QStringLiteral("主波长"), cbMBYWave1);
    waves->addRow(QStringLiteral("次波长"), cbMBYWave2);
    mby->addWidget(pnlMBYWaves);
    outer->addWidget(pnlMBY);
}

void TFrmDeviceOptions::loadValues(const SystemFacts &facts)
{
    const DeviceValues v = DeviceValues::Read();
    // Setting the combo boxes raises change signals; showing_ keeps those signals from redrawing
    // or changing choice_ during the load.
    showing_ = true;
    cbPortType->setCurrentIndex(v.portType);
    // When choice_ asks for the COM1 fallback, COM1 is offered instead of the stored port.
    // PortListFor returns the names and the index to select.
    const PortList ports = PortListFor(facts.serialPorts, choice_.com1Fallback() ? QStringLiteral("COM1") : v.comport);
    cbComport->addItems(ports.names);
    cbComport->setCurrentIndex(ports.selected);
    seSocketPort->setValue(v.socketPort);
    cbSPRWave1->setCurrentIndex(v.sprWave1);
    cbSPRWave2->setCurrentIndex(v.sprWave2);
    cbSPRShake->setCurrentIndex(v.sprShakeMode);
    edtSPRShakeTime->setText(v.sprShakeTime);
    seReactionMin->setValue(v.reactionMinutes);
    cbMK3Speed->setCurrentIndex(v.mk3ShakeSpeed);
    edtMK3ShakeTime->setText(v.mk3ShakeTime);
    cbMBYStep->setCurrentIndex(v.mbyStepMode);
    cbMBYShake->setCurrentIndex(v.mbyShakeMode);
    cbMBYShakeTime->setCurrentIndex(v.mbyShakeTime);
    cbMBYWave1->setCurrentIndex(v.mbyWave1);
    cbMBYWave2->setCurrentIndex(v.mbyWave2);
    showing_ = false;
}

DeviceValues TFrmDeviceOptions::values() const
{
    DeviceValues v;
    // currentIndex is -1 when nothing is chosen; the clamp then stores the first port type.
    v.portType = std::max(0, cbPortType->currentIndex());
    // The port box is editable, so a typed device path lives in its text, not its index; blanks
    // around it are dropped.
    v.comport = cbComport->currentText().trimmed();
    v.socketPort = seSocketPort->value();
    v.sprWave1 = cbSPRWave1->currentIndex();
    v.sprWave2 = cbSPRWave2->currentIndex();
    v.sprShakeMode = cbSPRShake->currentIndex();
    v.sprShakeTime = edtSPRShakeTime->text();
    v.reactionMinutes = seReactionMin->value();
    v.mk3ShakeSpeed = cbMK3Speed->currentIndex();
    v.mk3ShakeTime = edtMK3ShakeTime->text();
    v.mbyStepMode = cbMBYStep->currentIndex();
    v.mbyShakeMode = cbMBYShake->currentIndex();
    v.mbyShakeTime = cbMBYShakeTime->currentIndex();
    v.mbyWave1 = cbMBYWave1->currentIndex();
    v.mbyWave2 = cbMBYWave2->currentIndex();
    return v;
}

void TFrmDeviceOptions::showChoice()
{
    // Everything below is set from choice_ alone, so this can run after any change and gives the
    // same view for the same choice.
    showing_ = true;
    const bool other = choice_.other();
    chkOther->setChecked(other);
    gbTAVO->setEnabled(!other);
    for (int i = 0; i < RadioCount; ++i) {
        QRadioButton *button = radios_[size_t(i)];
        // Exclusive radios cannot all be unchecked, which "其他仪器设备" needs.
        button->setAutoExclusive(false);
        button->setChecked(choice_.radio() == Radio(i));
        button->setAutoExclusive(true);
        button->setEnabled(choice_.radioEnabled(Radio(i)));
    }
    lbOther->setEnabled(other);
    // Row -1 clears both the selection and the current row. Otherwise the row is set only when it
    // differs or nothing is selected, so a matching selection is left alone.
    if (choice_.listRow() < 0) {
        lbOther->clearSelection();
        lbOther->setCurrentRow(-1);
    } else if (lbOther->currentRow() != choice_.listRow() || lbOther->selectedItems().isEmpty()) {
        lbOther->setCurrentRow(choice_.listRow());
    }
    btnSeries1->setEnabled(choice_.seriesButtonsEnabled());
    btnSeries2->setEnabled(choice_.seriesButtonsEnabled());
    cbComport->setEnabled(choice_.portListEnabled());

    // At most one of the SPR, MK3 and MBY panels shows. The MBY panel appears for both MBY kinds,
    // and its wavelengths only for Panel::MBY.
    const Panel shown = choice_.panel();
    pnlSPR->setVisible(shown == Panel::SPR);
    pnlMK3->setVisible(shown == Panel::MK3);
    pnlMBY->setVisible(shown == Panel::MBY || shown == Panel::MBYWithoutWaves);
    pnlMBYWaves->setVisible(shown == Panel::MBY);
    // The UDP port panel shows for the socket-port instrument, or whenever the TCP/IP port type is
    // chosen.
    pnlPort->setVisible(shown == Panel::SocketPort || cbPortType->currentIndex() == TcpIpPortType);
    showing_ = false;
}

bool TFrmDeviceOptions::btnOKClick()
{
    // confirm decides from the current field values; nothing is written before the two checks
    // below pass.
    const DeviceChoice::Confirmed confirmed = choice_.confirm(values());
    // A refused port keeps the dialog open with focus in the port box so the port can be
    // corrected.
    if (confirmed.badPort) {
        MyApp::ShowWarning(PortRefusedText());
        cbComport->setFocus();
        return false;
    }
    if (confirmed.refused) {
        MyApp::ShowError(QStringLiteral("请选择其他仪器的类型!"));
        return false;
    }
    // A failed write also keeps the dialog open, so the user can try again or cancel.
    if (!WriteSystemSettings(confirmed.writes)) {
        MyApp::ShowError(SaveFailedText());
        return false;
    }
    // Shown only after the write succeeded; OK still closes the dialog afterwards.
    if (confirmed.restartNotice)
        MyApp::ShowInfo(QStringLiteral("设备类型已更改，请重新启动检测软件"));
    return true;
}

void TFrmDeviceOptions::btnSeriesClick(int number)
{
    try {
        // A missing component is thrown so it takes the same log-and-warning path as a failure
        // inside NumberSeriesTester.
        if (!checker_)
            throw std::runtime_error("no instrument component");
        checker_->NumberSeriesTester(number);
    } catch (const std::exception &e) {
        // The error text is logged quietly under SetSeriesNumber, and the user sees only a general
        // warning.
        Mylog::WriteQuietly(QString::fromUtf8(e.what()), QStringLiteral("SetSeriesNumber"));
        MyApp::ShowWarning(QStringLiteral("通道设置失败！"));
    }
}
