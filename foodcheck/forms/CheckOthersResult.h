#pragma once
// The other-method record entry: the modal dialog in which one record of an other rapid method is entered, edited
// or completed from one instrument reading, with its items. Its rows and item grid show TCheckOthersEntry
// (foodcheck/CheckOthersEntry.h), which holds the rules and the save.
#include "foodcheck/CheckOthersEntry.h"
#include "foodcheck/forms/EntryItemGrid.h"
#include "foodcheck/forms/EntryPickers.h"
#include "foodcheck/forms/EntryRows.h"

#include <QDialog>
#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QTableView;
class TcxCustomRow;
class TcxRowEditor;
class TcxVerticalGrid;

class TFrmCheckOthersResult : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCheckOthersResult(QWidget *owner = nullptr);
    ~TFrmCheckOthersResult() override;

    // A new record (isEdit false, no key) or a stored one; resultEditable false keeps the verdicts and the measured
    // values as they are. True when the dialog closed by a save.
    static bool ShowCheckOthersResultForm(QWidget *owner, bool isEdit, const QString &foodCheckID,
                                          bool resultEditable);
    // A new record with one instrument reading; true when saved (the caller then drops the reading).
    static bool ShowCheckOthersResultFormPrefilled(QWidget *owner, const QString &sampleName, const QString &checkDate,
                                                   const QString &billNo, const QString &checkProject,
                                                   const QString &resultValue, const QString &unit,
                                                   const QString &standardValue, const QString &verdictText);
    // Runs before a dialog made by the show routines enters its modal loop (tests drive the dialog through it).
    static std::function<void(TFrmCheckOthersResult &)> beforeExec;
    // The template picker of "模板(&S)": true with the chosen template's modelid. Until the check-template
    // dictionary is part of the program nothing is chosen.
    static std::function<bool(QWidget *owner, QWidget *anchor, QString &modelId)> chooseTemplate;

    // Showing: lists, then the stored record or a new one; false when a stored record cannot be read.
    bool FormShow();

    TCheckOthersEntry &entry() { return entry_; }
    TCheckOthersItemModel &itemModel() { return *items_->model(); }
    TcxCustomRow *row(const QString &name) const;
    TcxRowEditor *editor(const QString &rowName, int index = 0) const;
    // The entry's values into every row.
    void WriteRows();

    // Handlers.
    void BtnOKClick();
    void BtnCancelClick();
    // Esc, 取消 and closing the dialog: asked first when something was entered.
    void reject() override;
    void pmiAddClick();
    void pmiDeleteClick();
    void btnSelModelClick();
    void cxGrid1Enter();
    // The pickers and maintenance buttons of the rows (row name, editor, button).
    void rowButtonClick(const QString &rowName, int editorIndex, int button);
    // The item grid's buttons on the current item: project picker (0) or project maintenance (1); standard picker.
    void cxGridDBDetailsCheckProjectPropertiesButtonClick(int button);
    void cxGridDBDetailsCheckStandardPropertiesButtonClick();

    TcxVerticalGrid *cxDBVGResult = nullptr;
    QTableView *cxGrid1 = nullptr;
    QMenu *pmOperate = nullptr;
    QAction *pmiAdd = nullptr;
    QAction *pmiDelete = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnSelModel = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

private:
    void buildRows();
    void buildItems();
    void fillLists();
    void fillKindLists();
    void readEditor(TcxRowEditor *editor);

    TCheckOthersEntry entry_;
    EntryRows rows_;
    EntryPickers pickers_;
    EntryItemGrid *items_ = nullptr;
};
