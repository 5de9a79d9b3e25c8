#pragma once
// The other-methods query ("其它速测法检测数据查询"): the MDI window listing the records of CheckType 1 one row per
// item. In clenbuterol mode ("瘦肉精检测结果查询", fixed when the window is made) it lists only the clenbuterol
// records, with the ear-tag, certificate and method filters. It opens the entry dialogs for new and stored records,
// deletes a record with its items, prints through the report library, writes the Word document, the export file
// and a workbook, imports a workbook behind the hidden import button and uploads to the servers. The logic is in
// foodcheck/queries/OthersCheckQuery. One window at a time: opening it for a query frees the open one.
//
// What the main window hands it, as the interfaces of WindowKind::QueryCheckOthers: ReopenQuery (the list on the
// records just stored from an instrument), and, in Optizen mode (ShowOptizen2120Form), the calls of the photometer
// panel pnlMecasys on the left of the list, which does the work. The panel is hidden while the window runs without
// a photometer, and the Optizen calls then do nothing.
#include "foodcheck/forms/FoodCheckQueryForm.h"
#include "foodcheck/queries/OthersCheckQuery.h"
#include "foundation/shell/InstrumentReceivers.h"

#include <QStringList>
#include <functional>

class OptizenPanelWidget;
class QAction;
class QComboBox;
class QLineEdit;

class TFrmQueryCheckOthers : public TFoodCheckQueryForm, public OptizenReceiver, public ReopenableQuery
{
    Q_OBJECT
public:
    explicit TFrmQueryCheckOthers(bool clenbuterolMode, QWidget *owner = nullptr);
    ~TFrmQueryCheckOthers() override;

    // Frees the open window of this class, makes a new one in the given mode, runs its query and shows it.
    static TFrmQueryCheckOthers *ShowQueryCheckOthersForm(QWidget *owner, bool clenbuterolMode);
    // The Optizen photometer panel: the open window (else a new one, its query run) in Optizen mode with the filters
    // collapsed and the 2120 choice restored.
    static TFrmQueryCheckOthers *ShowOptizen2120Form(QWidget *owner);
    static TFrmQueryCheckOthers *Instance();
    // The report of the printed records (default: TShowReport::ShowRpUniversalCheckResult): called on the main
    // thread for "打印", on the worker for "打印所有"; tests record it.
    static std::function<void(const QStringList &ids, const QString &title)> printReport;

    // Reopens the list on another selection of this window's columns (the records just stored).
    void ReopenQuery(const QString &select, const QVariantList &values) override;

    bool ClenbuterolMode() const { return clenbuterol_; }
    // The window was opened as the Optizen photometer panel.
    bool OptizenMode() const override { return optizen_; }
    QString OptizenItemName() const override;
    void setOptizenItemName(const QString &name);
    QString OptizenUnit() const override;
    void setOptizenUnit(const QString &unit) override;
    // The main window calls these on the photometer's replies (the panel does the work).
    void StartOptizenMeasurement() override;
    void QueryOptizenItemUnit() override;
    void EnableBeginCheck() override;

    OthersCheckQuery::Filter CurrentFilter() const;
    QueryCondition CurrentCondition() const override { return OthersCheckQuery::Condition(CurrentFilter()); }

    // Handlers of the save menu.
    void Word1Click();
    void TAV1Click() override;

    QLineEdit *edtSampleAddress = nullptr;
    QComboBox *cmbCheckVerdict = nullptr;
    QComboBox *cmbSampleNo = nullptr;
    QLineEdit *edtEarCode = nullptr;
    QLineEdit *edtCheckCardNo = nullptr;
    QComboBox *cmbCheckMethod = nullptr;
    OptizenPanelWidget *pnlMecasys = nullptr;
    QAction *Word1 = nullptr;

protected:
    void tbAddClick() override;
    void tbEditClick() override;
    void tbPrintClick() override;
    void tbPrintAllClick() override;

private:
    void buildPanel();

    const bool clenbuterol_;
    bool optizen_ = false;
};
