#pragma once
// The daily check reports' query ("检测日报数据查询"): the MDI window that lists the reports, adds, edits and
// deletes them through the report dialog, uploads the reports of its last query and saves them into the result
// export file. The logic is in foodcheck/queries/StatDailyQuery; one window, shown again by a second call.
#include "foodcheck/queries/StatDailyQuery.h"
#include "foundation/query/forms/QueryForm.h"

class QComboBox;
class QLineEdit;
class TcxButtonEdit;
class TcxDateEdit;
class TSendColorSwatch;

class TfrmQueryStatDaily : public TFrmQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryStatDaily(QWidget *owner = nullptr);
    ~TfrmQueryStatDaily() override;

    // Creates the window when none is open (its query runs once) and shows it.
    static TfrmQueryStatDaily *ShowQueryStatDailyForm(QWidget *owner);
    static TfrmQueryStatDaily *Instance();

    StatDailyQuery::Filter CurrentFilter() const;
    // The condition of the last query: what the list shows, and what an upload packs and marks.
    const QueryCondition &LastCondition() const { return lastCondition_; }

    TcxDateEdit *deBegin = nullptr;
    TcxDateEdit *deEnd = nullptr;
    TcxButtonEdit *beGreatKind = nullptr;
    TcxButtonEdit *beLittleKind = nullptr;
    TcxButtonEdit *beSampleName = nullptr;
    TcxButtonEdit *beChecker = nullptr;
    QLineEdit *txtGreatKindID = nullptr;
    QComboBox *cmbIsSend = nullptr;
    TSendColorSwatch *lblSendColor = nullptr;

protected:
    void btnQueryClick() override;
    void tbAddClick() override;
    void tbEditClick() override;
    void tbDeleteClick() override;
    void tbSendClick() override;
    void tbSavetoClick() override;
    void GridDoubleClick() override { tbEditClick(); }

private:
    void buildPanel();
    void pick(TcxButtonEdit *edit);

    QueryCondition lastCondition_;
};
