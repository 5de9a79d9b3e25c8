#pragma once
// The qualitative/quantitative query ("定性定量检测查询"): the MDI window listing the records of CheckType 2. It
// filters them, opens the entry window for new and stored records, deletes a record with its items, prints through
// the report library, uploads to the servers, saves the list into the result export file or a workbook, and (behind
// the hidden import button) imports records and items from a workbook. The logic is in
// foodcheck/queries/GCCheckQuery; one window at a time.
#include "foodcheck/queries/GCCheckQuery.h"
#include "foundation/forms/QueryForm.h"

#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class TcxButtonEdit;
class TcxDateEdit;
class TSendColorSwatch;

class TFrmQueryGCCheck : public TFrmQueryForm
{
    Q_OBJECT
public:
    explicit TFrmQueryGCCheck(QWidget *owner = nullptr);
    ~TFrmQueryGCCheck() override;

    // Creates the window when none is open (the query runs once) and shows it maximised.
    static TFrmQueryGCCheck *ShowQueryGCCheckForm(QWidget *owner);
    static TFrmQueryGCCheck *Instance();
    // The report of the printed records (default: TShowReport::ShowRpGCCheckResult); tests record it.
    static std::function<void(const QStringList &ids)> printReport;

    // The query panel's values and the condition they give.
    GCCheckQuery::Filter CurrentFilter() const;
    QueryCondition CurrentCondition() const { return GCCheckQuery::Condition(CurrentFilter()); }
    // The sent rows' colour, as stored ([System] SendColor).
    int SendColor() const;

    // Handlers of the menus.
    void TAV1Click();
    void EXECL1Click();
    // The import behind the hidden import button: a workbook of records and items, then the query again.
    void ImportWorkbook();

    TcxDateEdit *deBegin = nullptr;
    TcxDateEdit *deEnd = nullptr;
    TcxButtonEdit *beGreatKind = nullptr;
    TcxButtonEdit *beLittleKind = nullptr;
    TcxButtonEdit *beCompany = nullptr;
    TcxButtonEdit *beChecker = nullptr;
    TcxButtonEdit *beProducer = nullptr;
    TcxButtonEdit *beFarmer = nullptr;
    QLineEdit *txtGreatKindID = nullptr;
    QComboBox *cmbIsSend = nullptr;
    QLineEdit *edtCheckPrj = nullptr;
    QLineEdit *edtProxyNo = nullptr;
    QLineEdit *edtSampleNo = nullptr;
    QComboBox *cmbCheckResult = nullptr;
    QComboBox *cmbCompanyType = nullptr;
    QComboBox *cmbIsCheckOut = nullptr;
    TSendColorSwatch *lblSendColor = nullptr;
    QMenu *pmSave = nullptr;
    QAction *TAV1 = nullptr;
    QAction *EXECL1 = nullptr;

protected:
    void btnQueryClick() override;
    void tbAddClick() override;
    void tbEditClick() override;
    void tbDeleteClick() override;
    void tbSendClick() override;
    void tbPrintClick() override;
    void tbPrintAllClick() override;
    void tbImportClick() override { ImportWorkbook(); }
    void GridDoubleClick() override { tbEditClick(); }

private:
    void buildPanel();
    void buildMenus();
    void setUpList();
    void fillCompanyTypes();
    void pick(TcxButtonEdit *edit);
    // Reopens the list (the grid disabled meanwhile) and goes back to the record `key` when it is still listed.
    void reopenList(const QString &key = {});

};
