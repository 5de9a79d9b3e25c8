#pragma once
// The entrustment query "检验委托书查询": entrustments filtered by client, dates of receipt and delivery, kind,
// standard, delivery and urgency. New and opened entrustments are edited in the entrustment dialog; "委托书"
// prints the current one's entrustment document. One window at a time, an MDI child of the main window.
#include "foodcheck/CheckProxyEntry.h"
#include "foundation/query/forms/QueryForm.h"

class QComboBox;
class TcxDateEdit;

class TFrmQueryCheckProxy : public TFrmQueryForm
{
    Q_OBJECT
public:
    explicit TFrmQueryCheckProxy(QWidget *owner = nullptr);
    ~TFrmQueryCheckProxy() override;

    // Creates the window when none is open, fills the client list, runs the query and shows it.
    static TFrmQueryCheckProxy *ShowQueryCheckProxyForm(QWidget *owner);
    static TFrmQueryCheckProxy *Instance();

    // The entrustment document's call (replaced by tests).
    CheckProxyReports reports;

    QComboBox *cmbProxyCompany = nullptr;
    TcxDateEdit *deBeginGet = nullptr, *deEndGet = nullptr;
    QComboBox *cmbCheckType = nullptr, *cmbCheckStandard = nullptr, *cmbPayWay = nullptr, *cmbIsQuick = nullptr;
    TcxDateEdit *deBeginPay = nullptr, *deEndPay = nullptr;

protected:
    void btnQueryClick() override;
    void tbAddClick() override;
    void tbEditClick() override;
    void tbDeleteClick() override;
    void tbSavetoClick() override;
    void GridDoubleClick() override { tbEditClick(); }

private:
    void fillClients();
    QString currentKey() const;
    // After the dialog: the clients and the list again.
    void refresh();
};
