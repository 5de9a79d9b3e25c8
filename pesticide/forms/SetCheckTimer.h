#pragma once
// "定时设置": changes only the analysis time of the pesticide test, a whole number of minutes; the arrows run from 1
// to 20, a longer time may be typed. A running analysis keeps its time; the new one applies from the next start.
#include <QDialog>

class QPushButton;
class QSpinBox;

class TFrmSetCheckTimer : public QDialog
{
    Q_OBJECT
public:
    // Modal.
    static void ShowSetCheckTimer(QWidget *owner = nullptr);

    explicit TFrmSetCheckTimer(QWidget *parent = nullptr);

    // "设置(&S)": false (and the dialog stays) when the text is empty.
    bool btnSetClick();

    QSpinBox *edtTime = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnCancel = nullptr;
};
