#pragma once
// "检测环境及标准设置": the test environment (temperature, humidity), the analysis time, the sample unit, the reagent
// and the pass standard of the pesticide test.
#include "pesticide/PesticideSettings.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TfrmCheckPesticideOptions : public QDialog
{
    Q_OBJECT
public:
    // Modal; the one instance while shown.
    static void ShowCheckPesticideOptions(QWidget *owner = nullptr);
    static TfrmCheckPesticideOptions *Instance();

    explicit TfrmCheckPesticideOptions(QWidget *parent = nullptr);
    ~TfrmCheckPesticideOptions() override;

    // "确定(&O)": writes every value.
    void btnOKClick();
    const QVector<PesticideSettings::Reagent> &reagents() const { return reagents_; }

    QSpinBox *seTemperature = nullptr;
    QSpinBox *seHumidity = nullptr;
    QSpinBox *seCheckTime = nullptr;
    QComboBox *cbBaseNumUnit = nullptr;
    QListWidget *lbReagent = nullptr;
    QRadioButton *rbNational = nullptr;
    QRadioButton *rbIndustry = nullptr;
    QRadioButton *rbLocal = nullptr;
    QLineEdit *edNational = nullptr;
    QSpinBox *seIndustry = nullptr;
    QSpinBox *seLocal = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void loadValues();
    int rateIndex() const;
    QVector<PesticideSettings::Reagent> reagents_;
    QButtonGroup *standards_ = nullptr;
};
