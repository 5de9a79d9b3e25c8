#pragma once
// The daily check report dialog ("统计日报"): one report of a day's testing, new or edited. Its rows show
// TStatDailyEntry (foodcheck/StatDailyEntry.h), which holds the checks and the save; the rows with tag 9 (kinds,
// sample, disposal) are remembered for the next new report.
#include "foodcheck/StatDailyEntry.h"
#include "foodcheck/forms/EntryPickers.h"

#include <QDialog>
#include <functional>

class QPushButton;
class TcxCustomRow;
class TcxRowEditor;
class TcxVerticalGrid;

class TfrmStatDaily : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmStatDaily(QWidget *owner = nullptr);

    // A new report (isEdit false) or the stored one; true when the dialog closed by a save.
    static bool ShowStatDailyForm(QWidget *owner, bool isEdit, const QString &statDailyID);
    // Runs before a dialog made by the show routine enters its modal loop (tests drive the dialog through it).
    static std::function<void(TfrmStatDaily &)> beforeExec;

    // Lists, then the stored report or a new one; false when the stored report is gone.
    bool FormShow();

    TStatDailyEntry &entry() { return entry_; }
    TcxCustomRow *row(const QString &name) const;
    TcxRowEditor *editor(const QString &rowName, int index = 0) const;
    // The entry's values into every row.
    void WriteRows();

    void BtnOKClick();
    void BtnCancelClick();
    // Esc, 取消 and closing the dialog: asked first when something was entered.
    void reject() override;
    // The pickers and maintenance buttons of the rows.
    void rowButtonClick(const QString &rowName, int editorIndex, int button);

    TcxVerticalGrid *cxDBVGResult = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;

private:
    void buildRows();
    void fillLists();
    void fillKindLists();
    void readEditor(TcxRowEditor *editor);
    void readKeptRows();

    TStatDailyEntry entry_;
    EntryPickers pickers_;
};
