#pragma once
// The summary-report dialog ("蔬菜农药残留检测结果汇总报表"): asks the report library for the summary by sample,
// by inspected company or by company type, as a report or a Word document, for a check unit, a reporting unit
// (remembered in [AutoData] ReportUnit) and a period. A modal dialog, one at a time. The library reads the period's
// results on a worker, with the progress and "取消" in the dialog; its preview opens when it is done.
#include <QDialog>
#include <QTime>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class TTaskPanel;
class TcxDateEdit;

class TfrmRptCheckStat : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRptCheckStat(QWidget *owner = nullptr);
    ~TfrmRptCheckStat() override;

    static void ShowRptCheckStat(QWidget *owner);
    static TfrmRptCheckStat *Instance();

    // The library's summary exports: type 0 by sample, 1 by inspected company, 2 by company type; word for the
    // Word variants; dates as day counts. Called on the worker; tests record it.
    struct ReportCall {
        int type = 0;
        bool word = false;
        QString checkUnit, reportUnit;
        double from = 0, to = 0, rate = 50;
    };
    static std::function<void(const ReportCall &)> callReport;

    void CheckUnitChanged();
    // Starts the report on the worker (nothing while one is being made).
    void Report(bool word);
    bool IsBusy() const;

    TcxDateEdit *deBegin = nullptr;
    TcxDateEdit *deEnd = nullptr;
    QComboBox *cmbType = nullptr;
    QComboBox *cmbCheckUnit = nullptr;
    QComboBox *cmbReportUnit = nullptr;
    QLabel *lblUnit = nullptr;
    QPushButton *btnExit = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnWord = nullptr;
    TTaskPanel *pnlTask = nullptr;

private:
    QTime pickerTime_;
};
