#pragma once
// The check-template dictionary "检测模板维护": the templates in the browse grid with their items as its detail level
// below, and on the edit page the template's rows with its item grid under "包括检测项目" ("添加", "删除"). The rules
// are CheckTemplates'; this window binds the grids, the item pickers and the messages' focus to them.
#include "foundation/dictionaries/CheckTemplates.h"
#include "foundation/dictionaries/forms/PublicEdit.h"

class QLabel;
class QPushButton;
class QTableView;
class TButtonCellDelegate;

class TFrmCheckModelDict : public TFrmPublicEdit
{
    Q_OBJECT
public:
    explicit TFrmCheckModelDict(QWidget *owner = nullptr);
    ~TFrmCheckModelDict() override;

    CheckTemplates &templates() { return templates_; }

    // The cell buttons of the item grid: the item name's picker (0) and the check-item maintenance (1); the item
    // type's picker.
    void CheckProjectButtonClick(int button);
    void CheckProjectTypeButtonClick();

    QLabel *lblItems = nullptr;
    QTableView *cxGridPrj = nullptr;     // the current template's items (edit page)
    QTableView *cxGridPrjlv = nullptr;   // the current template's items under the browse grid
    QPushButton *btnAddprj = nullptr;
    QPushButton *btnDelPrj = nullptr;

protected:
    void FormShow() override;
    void tbDeleteClick() override;
    void tbBrowseClick() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void btnAddprjClick();
    void showDetailOf(const QVariant &modelId);

    CheckTemplates templates_;
    QSortFilterProxyModel detail_;
    TButtonCellDelegate *itemEditors_ = nullptr;
};

// The template picker of the entry forms: the unlocked templates by name; true with the chosen ModelID.
bool ChooseCheckTemplate(QWidget *owner, QWidget *anchor, QString &modelId);
