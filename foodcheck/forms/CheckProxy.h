#pragma once
// The entrustment dialog "检验业务委托书": the client block, the main grid of the entrustment, its samples
// ("样品信息") and check items ("检测项目"), and the buttons that make, save, delete and print entrustments. Every
// rule is TCheckProxyEntry's; the dialog binds its rows and grids to the entrustment's three data sets.
#include "foodcheck/CheckProxyEntry.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;
class TButtonCellDelegate;
class TcxRowEditor;
class TcxVerticalGrid;

class TFrmCheckProxy : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmCheckProxy(QWidget *owner = nullptr);
    ~TFrmCheckProxy() override;

    // Mode 1: a new entrustment "A"; mode 2: the entrustment of the key (an empty dialog for an unknown key).
    static void ShowCheckProxyForm(QWidget *owner, int mode, const QString &checkProxyID);
    // Runs before the dialog made by the show routine is shown (tests drive the modal window through it).
    static std::function<void(TFrmCheckProxy &)> beforeExec;

    TCheckProxyEntry &entry() { return entry_; }
    // A row's editor by row name and editor index.
    TcxRowEditor *editor(const QString &row, int index = 0) const;

    // The pickers of the sample name and the item project.
    void SampleNameButtonClick();
    void CheckProjectButtonClick();

    QLineEdit *edtProxyNo = nullptr;
    TcxVerticalGrid *cxvgProxy1 = nullptr, *cxvgProxy2 = nullptr, *cxvgMain = nullptr;
    QTableView *cxGridSample = nullptr, *cxGridProject = nullptr;
    QPushButton *btnAddSample = nullptr, *btnDelSample = nullptr, *btnSaveSample = nullptr;
    QPushButton *btnAddItem = nullptr, *btnDelItem = nullptr, *btnSelModel = nullptr, *btnSaveProject = nullptr;
    QPushButton *btnNew1 = nullptr, *btnNew2 = nullptr, *btnSave = nullptr, *btnDelete = nullptr, *btnWord = nullptr,
                *btnNoticeBill = nullptr, *btnClose = nullptr;

    // Esc, 关闭 and closing the window: a pending edit is saved first, and one that cannot be keeps the window open.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildRows();
    void buildGrids();
    void FormShow();
    void btnSelModelClick();
    void print(const std::function<bool()> &document);
    void showProxyNo();

    TCheckProxyEntry entry_;
    TButtonCellDelegate *sampleEditors_ = nullptr;
    TButtonCellDelegate *itemEditors_ = nullptr;
};
