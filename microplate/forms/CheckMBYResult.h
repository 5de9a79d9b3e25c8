#pragma once
// "检测结果": the modal dialog in which one sample of the DNM-9602 window is completed and stored as a food-check
// record with one item. Its rows show the texts of TCheckMBYEntry (microplate/CheckMBYEntry.h), which holds the
// lists, the checks and the save.
#include "microplate/CheckMBYEntry.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QPushButton;
class TcxCustomRow;
class TcxRowEditor;
class TcxVerticalGrid;

class TfrmCheckMBYResult : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCheckMBYResult(QWidget *owner = nullptr);
    ~TfrmCheckMBYResult() override;

    // One sample of the reader's plate: the concentration goes into "检测结果" as "%.2f", the standards and sample
    // texts into their hidden rows, the slope into "斜率" and the intercept into "截距". True when the record was
    // saved; false at once while another entry of this kind is open.
    static bool ShowCheckMBYResult(QWidget *owner, const QString &standardsText, const QString &sampleText,
                                   double concentration, double slope, double intercept);
    // Runs before a dialog made by the show routine enters its modal loop (tests drive the dialog through it).
    static std::function<void(TfrmCheckMBYResult &)> beforeExec;

    // Showing: the new record's defaults, the remembered rows, then the fixed values and the lists.
    void FormShow();

    TCheckMBYEntry &entry() { return entry_; }
    TcxCustomRow *row(const QString &name) const;
    TcxRowEditor *editor(const QString &rowName, int index = 0) const;
    // The rows into the entry's values and back.
    void ReadRows();
    void WriteRows();

    void btnSaveClick();
    void btnExitClick();
    // Esc, 退出 and closing the dialog: asked first when something was entered.
    void reject() override;
    // The check project's button: the project picker.
    void cxvgCheckMBYCheckProjectEditPropertiesButtonClick();

    TcxVerticalGrid *cxvgCheckMBY = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;

private:
    void buildRows();
    void fillLists();

    TCheckMBYEntry entry_;
    QStringList marked_;  // the rows' texts as shown, before anything was entered
};
