#pragma once
// "永旭YXXPR-8T检测": the MDI window of the eight-channel YXXPR-8T tester. Its actions link the tester, initialise
// it, run a control and samples (pesticide/Yxxpr8tRun.h holds the run); a chosen channel's result is completed
// and saved through the result entry (provider "YXXPR8T"). One instance at a time, kept open under
// WindowKind::YXXPR8TCheck; the main window hands it the tester's frames and link replies as the interfaces of
// that kind.
#include "foundation/shell/InstrumentReceivers.h"
#include "pesticide/Yxxpr8tRun.h"

#include <QVector>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QToolBar;
class TStatusPanels;

class TfrmYXXPR8TCheck : public QWidget, public YXXPR8TReceiver, public CommandResultReceiver
{
    Q_OBJECT
public:
    explicit TfrmYXXPR8TCheck(QWidget *parent = nullptr);
    ~TfrmYXXPR8TCheck() override;

    // Creates the window once as an MDI child and shows it; an open one is brought to the front.
    static TfrmYXXPR8TCheck *ShowYXXPR8TCheck(QWidget *owner);
    static TfrmYXXPR8TCheck *Instance();

    // One frame of eight intensities (value i for channel i + 1).
    void ReceiveYXXPR8TData(const QVector<double> &values) override;
    // The tester's link reply.
    void HandleCommandSuccess() override;

    void actLinkExecute();
    void actInitExecute();
    void actControlExecute();
    void actSampleExecute();
    void actSaveExecute();
    void btnDeviationClick();
    void btnModifyClick();
    void btnCancelClick();
    // What the two timers do when they fire.
    void Timer1Timer();
    void timeOutTimer();

    Yxxpr8tRun &run() { return run_; }
    // Tests fire the timers themselves: the window then keeps its QTimers stopped and only mirrors their state.
    bool TimersByHand = false;

    QToolBar *ToolBar1 = nullptr;
    QAction *actLink = nullptr, *actInit = nullptr, *actControl = nullptr, *actSample = nullptr, *actSave = nullptr,
            *actExit = nullptr;
    QPushButton *btnDeviation = nullptr;
    QLabel *lblTime = nullptr;
    QTableView *cxGrid1 = nullptr;
    TStatusPanels *StatusBar1 = nullptr;  // panel 0: the state texts
    QFrame *pnlDeviation = nullptr;
    QLineEdit *edtDeviation = nullptr;
    QLabel *lblHint = nullptr;
    QLabel *lblExplain = nullptr;
    QPushButton *btnModify = nullptr;
    QPushButton *btnCancel = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *timeOut = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    // The run's state onto the widgets and timers.
    void sync();
    void resultsChanged();
    void rowChosen();
    const Yxxpr8tChannelResult *currentResult() const;

    Yxxpr8tRun run_;
    Yxxpr8tResultModel *model_ = nullptr;
};
