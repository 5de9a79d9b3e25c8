#pragma once
// "KHB ST-360检测": the measurement of the KHB ST-360 reader, stored in [KHBSTOption] just before each measurement;
// the component sends the measurement when the dialog ends with OK.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TimeBox;

class TfrmKHBST360 : public QDialog
{
    Q_OBJECT
public:
    // Modal; the dialog's result (QDialog::Accepted after "确 定"). owner: the instrument component.
    static int Execute(QObject *owner);

    explicit TfrmKHBST360(QWidget *parent = nullptr);
    ~TfrmKHBST360() override;

    // "确 定": writes the settings; false (the dialog stays) when they could not be written.
    bool btnOKClick();

    QComboBox *cbMeasurement = nullptr;
    QComboBox *cbFilter1 = nullptr;
    QLabel *lblFilter2 = nullptr;
    QComboBox *cbFilter2 = nullptr;
    QLabel *lblInterval = nullptr;
    TimeBox *dtpInterval = nullptr;
    QLabel *lblDelay = nullptr;
    TimeBox *dtpDelay = nullptr;
    QLabel *lblWhole = nullptr;
    TimeBox *dtpWhole = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    // Shows the filters and times the chosen measurement sends.
    void showMeasurement();
};
