#pragma once
// The statistics of the listed history rows ("统计分析"): pass and fail counts and rates by inspected company
// (upper grid), by species (page "总表") and, for the company clicked while page "明细" shows, by that company's
// species; printed with a chart of the pass rates by company, or written as a Word document. Shown modally by
// the history. The counts over the listed rows (a year, or every result) are made on a worker, with the rows counted
// as their progress and "取消" in the dialog, which opens at once and fills its grids when they are done; the print's
// layout and the Word document are made there too, the preview and the document opened once they are.
#include "foundation/query/QueryCondition.h"
#include "pesticide/StatTable.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class TTaskPanel;

class TfrmStat : public QDialog
{
    Q_OBJECT
public:
    // parameters: the history's seven (start, end, species, check unit, company, rate filter, checker); rows: the
    // listed results as a condition on T_VRESULT, `rowCount` of them (counted on the worker when not given).
    TfrmStat(QWidget *owner, const QStringList &parameters, double threshold, const QueryCondition &rows,
             qint64 rowCount = -1);

    // Recomputes the company and species tables and the footer (on the worker; the grids change when done).
    void Summarise();
    // The detail of a row of the company table (page "明细" only), on the worker as well.
    void CompanyClicked(int row);
    // Whether counts, a print or a document are being made.
    bool IsBusy() const;
    // On the worker; the preview opens, or the document, when it is made, and the tables are counted again.
    void PrintClick();
    void WordClick();

    const StatTable &companies() const { return companyModel->table(); }
    const StatTable &species() const { return speciesModel->table(); }
    const StatTable &detail() const { return detailModel->table(); }

    StatTableModel *companyModel = nullptr;   // statds
    StatTableModel *speciesModel = nullptr;   // dstCollectivity
    StatTableModel *detailModel = nullptr;    // ADODataSet1
    QTableView *grdCompany = nullptr;
    QTabWidget *pcStat = nullptr;
    QTableView *grdTotal = nullptr;
    QTableView *grdDetail = nullptr;
    QLabel *lblTotalFooter = nullptr;
    QLabel *lblDetailFooter = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnExit = nullptr;
    QPushButton *btnWord = nullptr;
    TTaskPanel *pnlTask = nullptr;

private:
    static QString footerText(const StatTable &table);

    QStringList parameters_;
    double threshold_;
    QueryCondition rows_;
    qint64 rowCount_;
};
