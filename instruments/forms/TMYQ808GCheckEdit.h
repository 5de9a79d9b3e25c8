#pragma once
// "数据修改": the modal editor in which one 808G record is completed and saved as a food-check record. Its rows
// mirror TMYQ808GEditValues of TTMYQ808GEntry (instruments/TMYQ808GEntry.h), which holds the lists, the checks and
// the save.
#include "instruments/TMYQ808GEntry.h"

#include <QDialog>
#include <functional>

class QPushButton;
class TcxCustomRow;
class TcxRowEditor;
class TcxVerticalGrid;

class TFrmTMYQ808GCheckEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmTMYQ808GCheckEdit(QWidget *owner = nullptr);
    ~TFrmTMYQ808GCheckEdit() override;

    // Shows the editor modally with the record; true when it closed after a save.
    static bool ShowTMYQ808GCheckEditForm(QWidget *owner, const TTMYQ808GData &data);
    // Runs before a form made by the show routine enters its modal loop (tests drive the dialog through it).
    static std::function<void(TFrmTMYQ808GCheckEdit &)> beforeExec;

    void Prepare(const TTMYQ808GData &data);
    TTMYQ808GEntry &entry() { return entry_; }
    TcxCustomRow *row(const QString &name) const;
    TcxRowEditor *editor(const QString &rowName, int index = 0) const;
    // The rows into the entry's values and back.
    void ReadRows();
    void WriteRows();

    void btnSaveClick();

    TcxVerticalGrid *cxVerticalGrid1 = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void buildRows();
    void fillLists();
    void pick(const QString &rowName, int button);

    TTMYQ808GEntry entry_;
};
