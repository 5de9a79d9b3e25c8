#pragma once
// The per-species summary of a period ("蔬菜检测结果汇总"): results, amounts, quick-card and instrument counts,
// failed batches and amounts per species at a fixed 50 %, printed as a report form with the reporting unit (kept
// in the registry) and date. A modal dialog, one at a time. The counts of the period are made on a worker, with their
// progress and "取消" in the dialog.
#include "pesticide/StatTable.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class TTaskPanel;

class TfrmAllVreStat : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAllVreStat(QWidget *owner = nullptr);
    ~TfrmAllVreStat() override;

    // Creates the dialog (the query runs), shows it modally and frees it.
    static void ShowAllVreStat(QWidget *owner);
    static TfrmAllVreStat *Instance();

    // Makes the counts of the period on the worker; the grid changes when they are done.
    void RunQuery();
    bool IsBusy() const;
    void PrintClick();
    const StatTable &summary() const { return model->table(); }

    QDateEdit *dtpBegin = nullptr;
    QDateEdit *dtpEnd = nullptr;
    QPushButton *btnQuery = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnExit = nullptr;
    QTableView *grdVresult = nullptr;
    QLineEdit *edtUnitName = nullptr;
    QDateEdit *dtpPrintDate = nullptr;
    StatTableModel *model = nullptr;  // dstVresult
    TTaskPanel *pnlTask = nullptr;
};
