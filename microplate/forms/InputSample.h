#pragma once
// "检测样品": the number and kit data of one sample of the enzyme-immunoassay test. Shown modally by the test window
// with the current entry as prefill; the caller always receives the dialog's record, whose number is empty when
// the dialog was cancelled.
#include "microplate/MBYModel.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

class TfrmInputSample : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInputSample(const sample &prefill, QWidget *parent = nullptr);

    static void ShowInputSample(QWidget *owner, const sample &prefill, sample &result);
    // Runs before the dialog is shown modally (tests drive it through it).
    static std::function<void(TfrmInputSample &)> beforeExec;

    const sample &record() const { return record_; }
    void btnOKClick();

    QLineEdit *edtSampleNo = nullptr;
    QLineEdit *edtReagent = nullptr;
    QLineEdit *edtRgtPoduce = nullptr;
    QLineEdit *edtRgtBatch = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    // Cancel (also the close box and Esc): the record keeps no number.
    void reject() override;

private:
    sample record_;
};
