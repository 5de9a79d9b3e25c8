#pragma once
// "96通道速测仪检测": the enzyme-inhibition rapid test on a 96-well reader (MK-3, HZTM96H, SF-510). The user picks the
// blank and the channel wells, starts the check, the plate is read twice the check time apart, and every channel's
// rate is shown, judged and stored in T_VRESULT. One instance, a maximised MDI child of the main window; its logic
// is MK3Session (microplate/MK3Plate.h).
//
// What the main window hands it (marked open under WindowKind::MK3Check, as the interfaces of that kind):
//   ReceivePlateData(values, count)  a plate reading, row by row
//   HandleCommandSuccess()           the MK-3 acknowledged a command
//   HandleDataError()                the MK-3 reading could not be read
//   HandleNoData()                   the reader sent nothing for five seconds
// Closing it (or the program) while rows of a finished plate are not stored asks first: "保存" stores them (a
// refused row keeps the window), "不保存" lets them go, "取消" keeps the window.
#include "foundation/shell/InstrumentReceivers.h"
#include "foundation/shell/UnsavedWork.h"
#include "microplate/MK3Plate.h"

#include <QColor>
#include <QVector>
#include <QWidget>

class QAction;
class QActionGroup;
class QLabel;
class TStatusPanels;
class QTableWidget;
class QTimer;
class QToolBar;

class TfrmMK3Check : public QWidget,
                     public PlateReceiver,
                     public CommandResultReceiver,
                     public DataErrorReceiver,
                     public SilenceReceiver,
                     public UnsavedWork
{
    Q_OBJECT
public:
    explicit TfrmMK3Check(QWidget *parent = nullptr);
    ~TfrmMK3Check() override;

    // Creates the window when none is open, as a maximised MDI child, and shows it.
    static TfrmMK3Check *ShowMK3Check(QWidget *owner);
    static TfrmMK3Check *Instance();

    void ReceivePlateData(const QVector<double> &values, int count) override;
    void HandleCommandSuccess() override;
    void HandleDataError() override;
    void HandleNoData() override;
    bool HasUnsavedWork() const override;
    bool MayClose() override;

    void actLinkExecute();
    void actTremorExecute();
    void actCheckExecute();
    void actClearExecute();
    void actSaveAllExecute();
    void actPrintExecute();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    // A rectangle of plate cells chosen with the mouse (grid rows and columns; the headers are left out).
    void SelectCells(int row1, int column1, int row2, int column2);

    MK3Session &session() { return session_; }
    double Threshold() const { return threshold_; }
    QString PanelText(int panel) const;
    QString ClockText() const;
    QString CellText(int gridRow, int gridColumn) const;
    // The cell's background (invalid: the grid's own) and its text colour, as drawn.
    QColor CellBackground(int gridRow, int gridColumn) const;
    QColor CellTextColor(int gridRow, int gridColumn) const;
    // The channel number drawn at the lower right of a plate cell ("C" for the blank).
    QString CellNumber(int gridRow, int gridColumn) const;

    QToolBar *ToolBar1 = nullptr;
    QAction *actLink = nullptr, *actSelBlank = nullptr, *actSel = nullptr, *actUnSel = nullptr, *actTremor = nullptr,
            *actCheck = nullptr, *actClear = nullptr, *actSaveAll = nullptr, *actPrint = nullptr, *actExit = nullptr;
    QActionGroup *selectionGroup = nullptr;
    QTableWidget *strgrdData = nullptr;
    QLabel *Panel1 = nullptr;
    TStatusPanels *StatusBar1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void formShow();
    void writeHeaders();
    void refreshCells();
    void setPanel(int panel, const QString &text);
    void stopClock();
    void enableChoosing();
    // The reading command of the reader; false when it was refused.
    bool requestReading(bool first);
    // The plate could not be taken: logged under "ErrorLog" and told in the status bar.
    void plateFailed(const QString &text);
    void openEntry(int column, int row);
    QString providerType() const;

    MK3Session session_;
    double threshold_ = 50;
    int minutes_ = 3;
    int seconds_ = 0;
    bool shown_ = false;
    bool dragging_ = false;
    int dragRow_ = -1, dragColumn_ = -1;
};
