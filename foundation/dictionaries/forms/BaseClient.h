#pragma once
// The market's sellers "经营户": the dictionary window with its "姓名" search, and the identity-card row that fills
// sex and age. Saving a seller registers him as an inspected company (MarketClients).
#include "foundation/dictionaries/forms/PublicEdit.h"

class QLineEdit;
class QPushButton;

class TfrmBaseClient : public TFrmPublicEdit
{
    Q_OBJECT
public:
    explicit TfrmBaseClient(QWidget *owner = nullptr);

    // "查询": the sellers whose name contains the typed name.
    void btnQueryClick();
    // The identity-card row's changed value (the row was left or Enter pressed).
    void ResidentCardChanged();

    QLineEdit *edtName = nullptr;
    QPushButton *btnQuery = nullptr;

private:
    bool cardEdited_ = false;
};
