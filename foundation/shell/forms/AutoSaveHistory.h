#pragma once
// The auto-saved results window ("自动保存的检测数据"): the pesticide results that instruments stored without the
// entry form, filtered by period and instrument type. Opening a row (修改 or a double click) completes it in the
// result entry, reached through the window registry; a row whose entry was saved leaves the list. One window at a
// time.
#include "foundation/query/forms/QueryForm.h"

class QComboBox;
class TcxDateEdit;

class TFrmAutoSaveHistory : public TFrmQueryForm
{
    Q_OBJECT
public:
    explicit TFrmAutoSaveHistory(QWidget *owner = nullptr);
    ~TFrmAutoSaveHistory() override;

    // The show routine: creates the window when none is open; provider index 0 or 1 sets both dates to today, 2
    // or 3 clears them, other values leave them; then selects that type (none for an index out of the list), runs
    // the query and shows the window maximised.
    static TFrmAutoSaveHistory *ShowAutoSaveHistory(QWidget *owner, int providerIndex);
    // The open window, or nullptr.
    static TFrmAutoSaveHistory *Instance();

    TcxDateEdit *deBegin = nullptr;
    TcxDateEdit *deEnd = nullptr;
    QComboBox *cmbProviderType = nullptr;

protected:
    void btnQueryClick() override;
    void tbEditClick() override;
    void GridDoubleClick() override { tbEditClick(); }
};
