#pragma once
// The qualitative/quantitative query ("定性定量检测查询"): the MDI window listing the records of CheckType 2. It
// filters them, opens the entry window for new and stored records, deletes a record with its items, prints through
// the report library, uploads to the servers, saves the list into the result export file or a workbook, and (behind
// the hidden import button) imports records and items from a workbook. The logic is in
// foodcheck/queries/GCCheckQuery; one window at a time.
#include "foodcheck/forms/FoodCheckQueryForm.h"
#include "foodcheck/queries/GCCheckQuery.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class TcxButtonEdit;

class TFrmQueryGCCheck : public TFoodCheckQueryForm
{
    Q_OBJECT
public:
    explicit TFrmQueryGCCheck(QWidget *owner = nullptr);
    ~TFrmQueryGCCheck() override;

    // Creates the window when none is open (the query runs once) and shows it maximised.
    static TFrmQueryGCCheck *ShowQueryGCCheckForm(QWidget *owner);
    static TFrmQueryGCCheck *Instance();
    // The report of the printed records (default: TShowReport::ShowRpGCCheckResult): called on the main thread for
    // "打印", on the worker for "打印所有"; tests record it.
    static std::function<void(const QStringList &ids)> printReport;

    // The query panel's values and the condition they give.
    GCCheckQuery::Filter CurrentFilter() const;
    QueryCondition CurrentCondition() const override { return GCCheckQuery::Condition(CurrentFilter()); }
    // The sent rows' colour, as stored ([System] SendColor).
    int SendColor() const;

    // The save menu's export file.
    void TAV1Click() override;

    TcxButtonEdit *beFarmer = nullptr;
    QLineEdit *edtCheckPrj = nullptr;
    QLineEdit *edtProxyNo = nullptr;
    QLineEdit *edtSampleNo = nullptr;
    QComboBox *cmbCheckResult = nullptr;
    QComboBox *cmbCompanyType = nullptr;
    QComboBox *cmbIsCheckOut = nullptr;

protected:
    void tbAddClick() override;
    void tbEditClick() override;
    void tbPrintClick() override;
    void tbPrintAllClick() override;
    // A cancelled picker leaves its filter as it was.
    void pick(TcxButtonEdit *edit) override;

private:
    void buildPanel();
    void fillCompanyTypes();
};
