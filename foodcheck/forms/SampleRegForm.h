#pragma once
// The sample registration sheet "样品登记表": the type ("A", "B") and a range of sample numbers, offered as the
// seven after the last one printed; printing remembers the range's end as the last number.
#include "foodcheck/CheckProxyEntry.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

class TFrmSampleReg : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSampleReg(QWidget *owner = nullptr);

    // Shows the dialog modally (the main window's action).
    static void ShowSampleReg(QWidget *owner);
    static std::function<void(TFrmSampleReg &)> beforeExec;

    // The sheet's report call (replaced by tests).
    CheckProxyReports reports;

    QComboBox *cmbType = nullptr;
    QLineEdit *edtBeginNo = nullptr, *edtEndNo = nullptr;
    QPushButton *btnPrint = nullptr, *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillNumbers();
    void btnPrintClick();
};
