#pragma once
// "酶标仪检测数据查询": the stored microplate tests of a period, scheme and validity with the food-check records of
// the current test, their results with the unit and their verdicts in words. A test is shown again as it was saved
// in the enzyme-immunoassay window (asking first when a read there is not saved), printed from "MBYCheckRpt.RTF",
// and records are sent as a package to the first server. A test saved in the enzyme-immunoassay window is listed as
// soon as it is stored. One instance, an MDI child of the main window, opened
// from the enzyme-immunoassay window's "酶免检测记录"; the statements and send steps are MBYRecordQuery's.
#include "foundation/query/forms/QueryForm.h"
#include "foundation/widgets/ColumnFit.h"
#include "microplate/MBYRecordQuery.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class TcxDateEdit;

class TFrmMBYCheckQuery : public TFrmQueryForm
{
    Q_OBJECT
public:
    explicit TFrmMBYCheckQuery(QWidget *owner = nullptr);
    ~TFrmMBYCheckQuery() override;

    // Creates the window once (dates: 30 days ago to today), runs the query and shows it.
    static TFrmMBYCheckQuery *ShowMBYCheckQuery(QWidget *owner);
    static TFrmMBYCheckQuery *Instance();

    // The send menu's items.
    void SendAllUnsent();
    void SendQueried();
    // A double click on the current detail row.
    void DetailDoubleClick();

    QLineEdit *edtCaseName = nullptr;
    TcxDateEdit *deBegin = nullptr;
    TcxDateEdit *deEnd = nullptr;
    QComboBox *cxComboBox1 = nullptr;
    QueryListModel *qryCheckRecord = nullptr;
    QTableView *cxGrid2 = nullptr;
    QMenu *pmSend = nullptr;
    QAction *miSendAll = nullptr, *miSendQueried = nullptr;

protected:
    void btnQueryClick() override;
    void tbAddClick() override;
    void tbPrintClick() override;
    void tbSendClick() override;

private:
    void openDetails();
    // The tests are listed again: the current test's records follow once they have landed.
    void followDetails();
    void fitDetails(int first, int last);
    void upload(const QueryCondition &selection);

    bool sendQueried_ = false;
    bool detailsFollowed_ = false;  // the details were opened for the current test since the tests were listed
    ColumnFit detailFit_{nullptr};
    bool detailsFitted_ = false;
};
