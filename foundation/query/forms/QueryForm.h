#pragma once
// The base of the query windows: a maximised MDI child with a tool bar, a result grid with its record count and
// upload gauge, and a query panel on the right (optionally hidden by a splitter). Descendants add their filters to
// the query panel, give the grid its list (the SQL list ADOQuery1, or any item model such as an in-memory table)
// and override the handlers they use: one per tool button, btnQueryClick for the query and GridDoubleClick.
//
// The list's queries run beside the window (QueryListModel::setBackground): the window goes on answering while the
// select and its count run, its grid keeps the rows it showed, and the count label says that the query runs until
// the new rows land.
//
// Sending: a click on tbSend sets the sending flag, disables tbSend and calls tbSendClick, which starts the
// descendant's upload. The upload reports through UploadProgress and ends through UploadFinished, on the main
// thread; ProgressHandler() and ResultHandler() give the worker callbacks that do nothing once the window is gone.
// Every end of an upload, the early ones too (no rows, a refusal, an exception), must reach UploadFinished: while
// the flag is set the window refuses to close.
#include "foundation/data/BackgroundTask.h"
#include "foundation/query/QueryListModel.h"
#include "foundation/widgets/ColumnFit.h"

#include <QFont>
#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TTaskPanel;
class TcxButtonEdit;
class TcxDateEdit;

class TFrmQueryForm : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmQueryForm(QWidget *owner = nullptr);
    ~TFrmQueryForm() override;

    // Places the window in the main window's MDI area, maximised, and brings it to the front (on its own when
    // there is no MDI area).
    void ShowMdiChild();

    // The grid's list: ADOQuery1 until a descendant sets another model (not owned).
    void setListModel(QAbstractItemModel *model);
    QAbstractItemModel *listModel() const;
    // The grid's current row (-1 when the list is empty) and moving it.
    int currentRow() const;
    void setCurrentRow(int row);
    // The records of the list: the count of ADOQuery1's select, or the rows of another model.
    int RecordCount() const;
    // lblRecordNum := "共" + RecordCount() + "条记录"; runs after every (re)fill of the list.
    void ShowRecordCount();

    // Runs the query as the query button does (the show routines call it).
    void RunQuery();
    // The rows the grid shows at once.
    int ScreenRows() const;
    // Starts sending as tbSend does: sets the flag, disables tbSend and calls tbSendClick. Descendants with a send
    // menu call it from the menu's items. Nothing happens while a send or the list's query is running.
    void Send();
    bool IsSending() const { return sending_; }
    // The upload's progress: the gauge shows done * 100 / total (whole numbers); nothing when total is not above 0.
    void UploadProgress(int done, int total);
    // The upload's end: gauge to its maximum, flag cleared, tbSend enabled, gauge back to 0.
    void UploadFinished(int resultCode);
    // An upload that failed in the window: "上传失败，请检查系统设置！", the detail logged under "DataNetSendError",
    // then UploadFinished.
    void UploadFailed(const QString &detail);
    // Callbacks for an upload worker (they run on the main thread): UploadProgress of this window, and
    // UploadFinished followed by `then`; both do nothing once the window is gone.
    std::function<void(int done, int total)> ProgressHandler();
    std::function<void(int code)> ResultHandler(std::function<void(int code)> then = {});

    // Starts long work on a worker (BackgroundTask) with `caption` and its progress in the status line; `done`
    // runs on the main thread when it has ended, unless the window is gone (which cancels it). One at a time:
    // false, and nothing started, while another runs; the save and print buttons wait meanwhile (TaskBusy).
    bool RunTask(const QString &caption, BackgroundTask::Work work, BackgroundTask::Done done);
    bool IsTaskRunning() const;
    // RunTask as a runner for the exports of the core (which know no windows).
    TaskRunner Runner();

    // The send menu of windows with two send modes: tbSend drops down pmSend, whose items start sending in their
    // mode, pmiSendUnSendedData "发送所有未发送的数据" (0, every unsent row) and pmiSendQueryData "发送查询的数据"
    // (1, the listed rows). Made on first call.
    QMenu *AddSendMenu();
    // The mode of the running or last send (0 unless the send menu chose another).
    int SendMode() const { return sendMode_; }

    // Tool buttons are shown and hidden through the tool bar.
    void SetToolButtonVisible(QToolButton *button, bool visible);
    bool IsToolButtonVisible(QToolButton *button) const;
    // Adds a captioned filter control to the query panel, above btnQuery; returns the caption label.
    QLabel *AddQueryControl(const QString &caption, QWidget *control);
    // Filters of the query panel, each named (objectName) and captioned; `label` receives the caption's label.
    TcxDateEdit *AddDateFilter(const QString &name, const QString &caption);
    QLineEdit *AddTextFilter(const QString &name, const QString &caption, QLabel **label = nullptr);
    QComboBox *AddChoiceFilter(const QString &name, const QString &caption, const QStringList &items,
                               const QString &current, QLabel **label = nullptr);
    // A dictionary filter: a text with a button that runs `pick` on it.
    TcxButtonEdit *AddPickerFilter(const QString &name, const QString &caption,
                                   std::function<void(TcxButtonEdit *)> pick);
    // The text of a field in the grid's current row of ADOQuery1; empty without rows.
    QString CurrentText(const QString &field) const;
    // Reopens ADOQuery1 on its statement; once it has landed, the row whose `keyField` holds `key` (when given and
    // still listed) becomes current again.
    void ReopenList(const QString &keyField = {}, const QVariant &key = {});
    // The splitter bar between the list and the query panel that hides and shows the panel (made on first call).
    QToolButton *AddQuerySplitter();
    void SetQueryPanelShown(bool shown);
    bool IsQueryPanelShown() const { return queryPanelShown_; }
    // The row of list, splitter and query panel (a descendant adds a panel of its own there).
    QHBoxLayout *BodyLayout() const { return bodyLayout_; }

    // Components (objectNames as the fields).
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tbAdd = nullptr, *tbEdit = nullptr, *tbDelete = nullptr, *tbSend = nullptr, *tbPrint = nullptr,
                *tbPrintAll = nullptr, *tbSaveto = nullptr, *tbImport = nullptr, *tbExit = nullptr;
    QFrame *pnlQuery = nullptr;
    QWidget *pnlQueryContents = nullptr;  // inside the query panel's scroll area: the filters and btnQuery
    QVBoxLayout *queryLayout = nullptr;   // the filters of the query panel
    QPushButton *btnQuery = nullptr;
    QFrame *pnlList = nullptr;
    QTableView *cxGrid1 = nullptr;
    QTableView *cxGrid1DBTVResult = nullptr;  // the same grid, under the name its view has in the descendants
    QFrame *pnlStatus = nullptr;
    QLabel *lblRecordNum = nullptr;
    QProgressBar *gauge = nullptr;
    TTaskPanel *pnlTask = nullptr;
    QToolButton *cxSplitter1 = nullptr;
    QueryListModel *ADOQuery1 = nullptr;
    QMenu *pmSend = nullptr;
    QAction *pmiSendUnSendedData = nullptr;
    QAction *pmiSendQueryData = nullptr;

protected:
    virtual void tbAddClick() {}
    virtual void tbEditClick() {}
    virtual void tbDeleteClick() {}
    // Starts the upload (the flag is already set); every early end calls UploadFinished.
    virtual void tbSendClick() {}
    virtual void tbPrintClick() {}
    virtual void tbPrintAllClick() {}
    virtual void tbSavetoClick() {}
    virtual void tbImportClick() {}
    // Closes the window; its MDI frame goes with it.
    virtual void tbExitClick();
    // Builds the condition and (re)opens the list.
    virtual void btnQueryClick() {}
    virtual void GridDoubleClick() {}
    // A long work or the list's query started (busy), or both ended: the buttons that start a long work are
    // disabled meanwhile. Descendants with buttons of their own add them.
    virtual void TaskBusy(bool busy);

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    QToolButton *addToolButton(const QString &name, const QString &caption, void (TFrmQueryForm::*handler)());
    // Runs a handler so that no exception leaves it: an AppError is shown, anything else logged under `name`.
    void guarded(const QString &name, const std::function<void()> &handler);
    void connectModel(QAbstractItemModel *model);
    void fitColumns();
    void widenColumns(int first, int last);
    void selectFirstRowIfNone();
    // The list's query runs (busy) or has landed.
    void showQueryBusy(bool busy);

    bool sending_ = false;
    bool listBusy_ = false;  // the list's query runs
    int sendMode_ = 0;
    bool queryPanelShown_ = true;
    bool listOpened_ = false;
    bool tabOrdered_ = false;
    QHBoxLayout *bodyLayout_ = nullptr;
    QHash<QToolButton *, QAction *> toolActions_;
    QAbstractItemModel *model_ = nullptr;
    ColumnFit columnFit_{nullptr};
    QString countText_;  // the count label's text before a query ran
    QStringList fittedCaptions_;  // of the columns last fitted, in the font they were fitted in
    QFont fittedFont_;
    QList<QMetaObject::Connection> modelConnections_;
};
