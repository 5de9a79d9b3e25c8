#pragma once
// "保存标准样品对照": stores a channel's control curve as a sample standard, described by species, region,
// season, enzyme source, temperature, control duration and date.
#include "pesticide/ContrastLibrary.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TFrmSaveStandardContrast : public QDialog
{
    Q_OBJECT
public:
    // Modal; refuses a channel without control points. True when a standard was stored.
    static bool ShowSaveStandardContrast(int channel, QWidget *owner = nullptr);

    TFrmSaveStandardContrast(int channel, int pointCount, QWidget *parent = nullptr);

    ContrastLibrary::StandardEntry Entry() const;
    // "保存(&S)": true when stored (the dialog then closes).
    bool btnSaveClick();

    QLabel *lblCount = nullptr;
    QLineEdit *edtSpecials = nullptr;
    QLineEdit *edtRegion = nullptr;
    QLineEdit *edtSeason = nullptr;
    QComboBox *cmbMeiyuan = nullptr;
    QSpinBox *spnTemperature = nullptr;
    QSpinBox *spnDuration = nullptr;
    QDateEdit *dtpDate = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    int channel_;
};
