#pragma once
// "设备选项": the instrument type, its port and its parameters, stored in [System] of SysSetup.ini; the main window
// applies them to its component after OK. The two series buttons number a four-channel tester of a series on the
// live component at once, whether the dialog ends with OK or not.
#include "instruments/DeviceOptionsRules.h"

#include <QDialog>
#include <array>

class MainInstrument;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;

class TFrmDeviceOptions : public QDialog
{
    Q_OBJECT
public:
    // Modal; true when it ended with OK. checker: the component the series buttons number (none: they report
    // the failure).
    static bool ShowDeviceOptions(MainInstrument *checker, QWidget *owner = nullptr);

    TFrmDeviceOptions(MainInstrument *checker, const DeviceOptionsRules::SystemFacts &facts,
                      QWidget *parent = nullptr);
    ~TFrmDeviceOptions() override;

    // "确定(&O)": writes the choice and closes with OK; false (the dialog stays) when it was refused.
    bool btnOKClick();
    // "设置1-4通道" (1) and "设置5-8通道" (2).
    void btnSeriesClick(int number);

    const DeviceOptionsRules::DeviceChoice &choice() const { return choice_; }
    QRadioButton *radio(DeviceOptionsRules::Radio which) const { return radios_[size_t(which)]; }

    QLabel *lblSystem = nullptr;
    QLabel *lblVersion = nullptr;
    QGroupBox *gbTAVO = nullptr;
    QPushButton *btnSeries1 = nullptr;
    QPushButton *btnSeries2 = nullptr;
    QCheckBox *chkOther = nullptr;
    QListWidget *lbOther = nullptr;
    QComboBox *cbPortType = nullptr;
    QComboBox *cbComport = nullptr;
    QWidget *pnlPort = nullptr;
    QSpinBox *seSocketPort = nullptr;
    QWidget *pnlSPR = nullptr;
    QComboBox *cbSPRWave1 = nullptr;
    QComboBox *cbSPRWave2 = nullptr;
    QComboBox *cbSPRShake = nullptr;
    QLineEdit *edtSPRShakeTime = nullptr;
    QSpinBox *seReactionMin = nullptr;
    QWidget *pnlMK3 = nullptr;
    QComboBox *cbMK3Speed = nullptr;
    QLineEdit *edtMK3ShakeTime = nullptr;
    QWidget *pnlMBY = nullptr;
    QComboBox *cbMBYStep = nullptr;
    QComboBox *cbMBYShake = nullptr;
    QComboBox *cbMBYShakeTime = nullptr;
    QWidget *pnlMBYWaves = nullptr;
    QComboBox *cbMBYWave1 = nullptr;
    QComboBox *cbMBYWave2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void buildInstrumentPart(QVBoxLayout *outer);
    void buildParameterPanels(QVBoxLayout *outer);
    void loadValues(const DeviceOptionsRules::SystemFacts &facts);
    DeviceOptionsRules::DeviceValues values() const;
    // Shows the choice on the widgets: group, radios, list, series buttons, port list and panels.
    void showChoice();

    MainInstrument *checker_;
    DeviceOptionsRules::DeviceChoice choice_;
    std::array<QRadioButton *, DeviceOptionsRules::RadioCount> radios_{};
    bool showing_ = false;  // widget changes made by showChoice are no user choices
};
