#pragma once
// "酶联免疫检测": the scheme-driven plate test. The user loads a scheme, starts a test, assigns samples to wells,
// reads the plate once or twice, sees every well's OD and each sample's result and verdict in words and colours
// (and which samples got no value, and why), the fitted curve over the standards, and saves the test; the print
// goes to the preview. Closing with a read not saved asks first. One instance, a maximised MDI child of the main
// window; its logic is MBYCheckSession (microplate/MBYCheckSession.h).
//
// What the main window (as the interfaces of WindowKind::MBYCheck, under which it is marked open) and the record
// query hand it:
//   ReceivePlateData(values, count)  a plate of the readers; the MK-3 reader's plates come row by row, every
//                                    other reader's column by column
//   HandleCommandSuccess()           the MK-3 reader acknowledged a command
//   HandleReadError(text)            a plate the KHB ST-360 reader sent could not be read
//   ShowStoredTest(test)             a stored test shown as it was saved (nothing calculated), every well a
//                                    sample well and "保存" disabled; it is looked at, never read into: the mouse
//                                    assigns nothing on it, "指定样品", "读取数据" and a plate arriving first ask to
//                                    start a new test from the scheme, and the print carries the test's own date
//                                    and time
//   ConfirmDropRead(question)        asks the question before an unsaved read is dropped
//   MayClose()                       (UnsavedWork) before the window or the program closes with a read not saved:
//                                    "保存" saves (a refused save keeps the window), "不保存" lets it go, "取消"
//                                    keeps it
#include "foundation/shell/InstrumentReceivers.h"
#include "foundation/shell/UnsavedWork.h"
#include "microplate/MBYCheckSession.h"
#include "platform/ReportDocument.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QVector>
#include <QWidget>
#include <functional>

class PlateGridView;
class QAction;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QMenu;
class QMenuBar;
class QScatterSeries;
class QPlainTextEdit;
class TStatusPanels;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class MainInstrument;

class TfrmMBYCheck : public QWidget,
                     public PlateReceiver,
                     public CommandResultReceiver,
                     public ReadErrorReceiver,
                     public UnsavedWork
{
    Q_OBJECT
public:
    explicit TfrmMBYCheck(QWidget *parent = nullptr);
    ~TfrmMBYCheck() override;

    // Creates the window when none is open, as a maximised MDI child, and shows it.
    static TfrmMBYCheck *ShowMBYCheckForm(QWidget *owner);
    // The open window, if any.
    static TfrmMBYCheck *Instance();

    void ReceivePlateData(const QVector<double> &values, int count) override;
    void HandleCommandSuccess() override;
    void HandleReadError(const QString &text) override;
    void ShowStoredTest(const MBYRecordQuery::StoredTest &test);
    // A read of numbered samples that was calculated (or is waiting for its second reading) and not saved.
    bool HasUnsavedRead() const;
    bool HasUnsavedWork() const override;
    bool MayClose() override;
    // True when there is no unsaved read, or the user lets it go.
    bool ConfirmDropRead(const QString &question);

    MBYCheckSession &session() { return session_; }

    void ToolButton8Click();  // 连接仪器
    void ToolButton4Click();  // 断开联机
    void ToolButton1Click();  // 新试验
    void ToolButton6Click();  // 指定样品
    void ToolButton7Click();  // 振板
    void ToolButton2Click();  // 读取数据
    void ToolButton3Click();  // 保存
    void ToolButton5Click();  // 打印
    void lblTimerClick();
    void Timer1Timer();
    void Timer2Timer();
    void LoadSchemeClick(const QString &name);
    void EditSchemesClick();
    void ImportSchemeClick();
    void RecordsClick();
    // A mouse button released over a cell of the plate grid.
    void GridMouseUp(int gridRow, int gridColumn, Qt::MouseButton button);
    // The printed plate as the preview shows it.
    PreparedReport PlateReport() const;

    QString PanelText(int panel) const;
    QColor LegendColor(int index) const;
    int SecondsWaited() const { return seconds_; }
    // The counter of the wait for the second reading is shown.
    bool CounterShown() const;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton3 = nullptr, *ToolButton4 = nullptr,
                *ToolButton5 = nullptr, *ToolButton6 = nullptr, *ToolButton7 = nullptr, *ToolButton8 = nullptr;
    QLabel *lblTimer = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *mnuSolutions = nullptr;
    QMenu *mnuLoadSolution = nullptr;
    QAction *actEditSolution = nullptr, *actImportSolution = nullptr, *actMBYRecords = nullptr;
    QTabWidget *PageControl1 = nullptr;
    PlateGridView *strgrdData = nullptr;
    QList<QLabel *> legend;
    QChartView *OrigenChart = nullptr;
    QChartView *FittingChart = nullptr;
    QLineSeries *OrigenSeries = nullptr;
    QLineSeries *FittingSeries = nullptr;
    QScatterSeries *FittingPoints = nullptr;  // the standards under the fitted curve
    QLabel *lblUnit = nullptr;  // the unit of the concentrations, beside the legend
    QPlainTextEdit *memoCalInfo = nullptr;
    TStatusPanels *StatusBar1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    QChartView *buildChart(const char *name, QLineSeries *&series);
    void fillSchemeMenu();
    void formShow();
    void resetGrid();
    void setPanel(int panel, const QString &text);
    void stopWaiting();
    // Takes a plate of the readers (the MK-3 reader sends row by row, the others column by column); false when it
    // was refused or could not be calculated.
    bool takeReading(const QVector<double> &values, int count, bool rowByRow);
    void drawCharts();
    // The memo and the print's information of the read as the session holds it.
    void showInformation();
    // After samples were assigned or freed: "保存" as the read allows, and a stale read said so.
    void afterLayoutChange();
    // "保存": true when the test was stored.
    bool saveTest();
    // The plate shows every row whole where the window leaves room: the memo gives up its height (down to three
    // lines) while the rows need it, and takes it back up to MemoHeight when they do not.
    void schedulePlateFit();
    void fitPlate();
    void showUnit();
    // True when no stored test is shown, or the user lets a new test of the scheme take its place.
    bool leaveStoredTest();
    int driverType() const;
    // Runs a command of the reader; a refusal is logged under `operation` and told to the user.
    bool command(const QString &operation, const std::function<void(MainInstrument &)> &call);

    static constexpr int MemoHeight = 130;

    MBYCheckSession session_;
    bool fitPending_ = false;
    QString printedInformation_;  // what the print shows under the plate
    QDateTime storedDate_;        // the shown stored test's date; invalid for a test of this window
    QAction *timerAction_ = nullptr;
    bool shown_ = false;
    int seconds_ = 0;
    int analysisMinutes_ = 3;
};
