#pragma once
// "天迈八合一检测仪(808G)": the list of the records read from the 808G tester, a maximised MDI child made anew each
// time it is shown. Its logic is TMYQ808GRecordList (instruments/TMYQ808GRecordList.h); the window binds the grid
// to the list's model and forwards its buttons, and a row goes to the editor TFrmTMYQ808GCheckEdit.
#include "instruments/TMYQ808GRecordList.h"

#include <QWidget>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolBar;
class QToolButton;
class WindowRegistry;

class TFrmTMYQ808GCheck : public QWidget
{
    Q_OBJECT
public:
    // Without a transport the tester is reached through libusb.
    explicit TFrmTMYQ808GCheck(std::shared_ptr<UsbBulkTransport> transport = {}, QWidget *parent = nullptr);
    ~TFrmTMYQ808GCheck() override;

    // Frees a list window that is open and shows a new one, maximised.
    static TFrmTMYQ808GCheck *ShowTMYQ808GCheckForm(QWidget *owner,
                                                   std::shared_ptr<UsbBulkTransport> transport = {});

    TMYQ808GRecordList &list() { return list_; }
    // The current row of the grid; the first when the grid has rows but no current one; -1 when it is empty.
    int currentRow() const;

    void tbEditClick();
    void tbDeleteClick();
    void btnGetAllClick();
    void btnGetNewestClick();
    void btnSynTimeClick();
    void btnSetCompanyClick();

    QToolBar *ToolBar1 = nullptr;
    QToolButton *tbEdit = nullptr, *tbDelete = nullptr, *tbExit = nullptr;
    QTableView *cxGrid1DBTableView1 = nullptr;
    QPushButton *btnGetAll = nullptr, *btnGetNewest = nullptr, *btnSynTime = nullptr, *btnSetCompany = nullptr;
    QLineEdit *cxDateEdit1 = nullptr, *txtCompany = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

private:
    void buildWindow();

    TMYQ808GRecordList list_;
};

// Registers ShowTMYQ808GCheckForm under its kind.
void RegisterTMYQ808GWindows(WindowRegistry &registry);
