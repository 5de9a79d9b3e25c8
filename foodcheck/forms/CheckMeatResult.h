#pragma once
// The clenbuterol record entry: the modal dialog in which one clenbuterol test of livestock is entered or edited.
// Its unbound rows show the texts of TCheckMeatEntry (foodcheck/CheckMeatEntry.h), which holds the rules, the data
// module and the save.
#include "foodcheck/CheckMeatEntry.h"
#include "foodcheck/forms/EntryPickers.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QPushButton;
class TcxCustomRow;
class TcxRowEditor;
class TcxVerticalGrid;

class TFrmCheckMeatResult : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCheckMeatResult(QWidget *owner = nullptr);
    ~TFrmCheckMeatResult() override;

    // A new record (isEdit false, no key) or a stored one; valueEditable false keeps the verdict of a stored record.
    // True when the dialog was closed after a save.
    static bool ShowCheckMeatResultForm(QWidget *owner, bool isEdit, const QString &foodCheckID, bool valueEditable);
    // Runs before a dialog made by the show routine enters its modal loop (tests drive the dialog through it).
    static std::function<void(TFrmCheckMeatResult &)> beforeExec;

    // Showing: the lists, then the stored record or a new one; false when a stored record cannot be read.
    bool FormShow();

    TCheckMeatEntry &entry() { return entry_; }
    TcxCustomRow *row(const QString &name) const;
    TcxRowEditor *editor(const QString &rowName, int index = 0) const;
    // The rows into the entry's values and back.
    void ReadRows();
    void WriteRows();

    void btnSaveClick();
    void btnExitClick();
    // Esc, 退出 and closing the dialog: asked first when something was entered.
    void reject() override;

    TcxVerticalGrid *cxvgCheckMeat = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;

private:
    void buildRows();
    // The editor that shows a column of the record; nullptr for one no row shows.
    TcxRowEditor *columnEditor(const QString &column) const;
    void fillUnitLists();
    void newRecord();
    // What the rows show now counts as nothing entered.
    void markUnchanged();

    TCheckMeatEntry entry_;
    EntryPickers pickers_;
    QStringList marked_;
};
