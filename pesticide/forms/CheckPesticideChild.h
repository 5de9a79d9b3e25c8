#pragma once
// The test window of one channel of a pesticide-residue tester ("第%d检测仪"). The operator runs a control analysis
// (a reagent blank) and then one or more sample analyses on the same channel; each reading of the channel becomes
// a transmittance, a point of the chart and a row of T_MIN2PLUS. When a sample has run its time the window computes
// the inhibition rate and hands it to the result entry, the auto-save or, in a calibration run, the calibration
// form. An MDI child of the main window, or one of the 32 windows on the 32-channel page.
#include "foundation/shell/ChannelWindow.h"
#include "pesticide/ChannelReadings.h"

#include <QDate>
#include <QHash>
#include <QPen>
#include <QPointF>
#include <QVector>
#include <QWidget>
#include <functional>

class QAction;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QMenuBar;
class QTimer;
class QToolBar;
class QValueAxis;

class TFrmCheckPesticideChild : public QWidget, public ChannelWindow
{
    Q_OBJECT
public:
    // Creates (or finds) the window of a channel. A parent that is a flow panel of the 32-channel page
    // ("FlowPanel...") gets the window as a plain child of half the screen's height less 88 and a quarter of its
    // width less 4, which the caller places; any other parent makes it an MDI child.
    static TFrmCheckPesticideChild *ShowCheckPesticideChild(QWidget *parent, int channelNo);

    TFrmCheckPesticideChild(int channelNo, QWidget *parent = nullptr);
    ~TFrmCheckPesticideChild() override;

    // ChannelWindow
    int ChannelNo() const override { return channelNo_; }
    bool IsAnalysing() const override;
    void BeginContrast() override;
    void BeginSample() override;
    void AdjustQuietly(const QString &text) override;
    void EndAnalysis() override;
    void StopAnalysis() override;
    void ReceiveCheckdata(double &x, double &y) override;
    void ShowStopNotice(const QString &text) override;

    int GetChannelNo() const { return channelNo_; }
    int GetAnalysisState() const { return analysisState_; }
    double GetValue0() const { return value0_; }
    double GetValue100() const { return value100_; }
    bool QuietAdjust = false;

    // 0 idle, 1 control analysis, 2 sample analysis.
    void SetAnalysisState(int state);
    void FinishAnalysis();
    void StoreCurvePoint(int kind);
    void ClearCurvePoints(int kind);

    // The rate of the last sample against the control; −1 when the control failed.
    double CalcInhibitionRate();
    void GetContrastWindow(double &xFrom, double &xTo) const;
    double CalcSlopeFromTable(const QString &indicator, double xFrom, double xTo) const;
    double CalcSlopeFromSeries(const QString &indicator, double xFrom, double xTo) const;
    // "0", "100", or anything else for both (the 32-channel panel's "0100").
    void Adjust(const QString &which);
    void actCheckResultExecute();

    // The curve library's side of the window. SaveContrastCurve stores the channel's control points by date
    // (byDate) or under the name; true when stored.
    bool SaveContrastCurve(bool byDate, const QString &name, bool silent, const QDate &date);
    // Copies a stored control (isStandard false) or a standard, YI divided by rf, into the channel: both curves and
    // the channel's rows are replaced, the control counts as done when the copy succeeded, and the window is left
    // idle. A curve that cannot be read or has no points changes nothing.
    void LoadContrastCurve(const QString &id, bool isStandard, double rf);
    // At creation: the channel's last curve when AutoLoadContrast is on. True when a control was loaded.
    bool AutoLoadLastContrast();
    QVector<QPointF> ControlPoints() const;
    QVector<QPointF> SamplePoints() const;

    // One tick of StatusTimer (every 300 ms while a phase runs).
    void StatusTimerTimer();

    bool ControlDone() const { return controlDone_; }
    bool SampleDone() const { return sampleDone_; }
    bool CalibrationMode() const { return calibrationMode_; }
    double Rate() const { return rate_; }
    double FirstControlT() const { return firstControlT_; }
    double FirstSampleT() const { return firstSampleT_; }
    qint64 AnalysisTime() const { return analysisTime_; }
    qint64 Elapsed() const { return elapsed_; }
    int AnimationFrame() const { return animationFrame_; }
    QString PanelText(int panel) const;
    QString StatusHint() const;
    // Why the last analysis was stopped without the operator, or ran its time without a reading; empty once
    // another analysis has started.
    QString StopNotice() const;
    QAction *action(const QString &name) const { return actions_.value(name); }

    QChart *Chart1 = nullptr;
    QChartView *ChartView1 = nullptr;
    QLineSeries *Series1 = nullptr;
    QLineSeries *Series2 = nullptr;
    // The status panels 0..7 ("StatusPanel<n>"): the state, its animation and the point counts (0, 1, 6, 7) in the
    // corner of the menu bar (StatusHead), the control's and the sample's label and values (2, 3 and 4, 5) in the
    // status lines beneath the chart (StatusBar1), over them the notice of a stopped analysis ("StatusNotice").
    QWidget *StatusHead = nullptr;
    QWidget *StatusBar1 = nullptr;
    QLabel *StatusNotice = nullptr;
    QTimer *StatusTimer = nullptr;

    // Voice prompts go through here (TfrmPlayAudio::PlayAudioPrompt unless replaced, as tests do).
    using PromptPlayer = std::function<void(QWidget *owner, const QString &name)>;
    static void SetPromptPlayer(PromptPlayer player);
    // A voice prompt when prompts are on (the channel windows' dialogs play theirs here too).
    static void PlayPrompt(QWidget *owner, const QString &name);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    QAction *addAction(const QString &name, const QString &caption, const QString &shortcut,
                       void (TFrmCheckPesticideChild::*handler)());
    void enableActions(bool running);
    void updateIdleActions();
    bool openChannel();
    void closeChannel();
    void playPrompt(const QString &name);
    void setPanel(int panel, const QString &text);
    void repaintStatus();
    void updateLegend(QLineSeries *series);
    void showMainStatus();
    bool isActiveChannelWindow() const;
    // The chart's border in the highlight colour while the window has the focus.
    void showFocus(bool focused);
    void warnPigmentLater();
    // The running phase ran its time without a reading: it ends not done, and the channel says why.
    void endWithoutReadings();
    // The sample's result was handed over: no result until the next sample has run its time.
    void takeResult();

    void actBeginContrastExecute();
    void actBeginSampleExecute();
    void actBeginMarkExecute();
    void actEndExecute();
    void actSavePictureExecute();
    void actPrintPictureExecute();
    void actSaveContrastExecute();
    void actSaveSTDContrastExecute();
    void actLoadContrastExecute();
    void actSetTimerExecute();
    void actAdjust0Execute();
    void actAdjust100Execute();

    int channelNo_;
    int analysisState_ = 0;
    qint64 analysisTime_ = 180000;
    qint64 startTick_ = 0;
    qint64 elapsed_ = 0;
    double value0_ = 0;
    double value100_ = 100;
    bool controlDone_ = false;
    bool sampleDone_ = false;
    bool resultTaken_ = false;  // the last sample's result was handed over; cleared when the next phase starts
    double rate_ = 0;
    bool firstPoint_ = false;
    double firstControlT_ = 0;
    double firstSampleT_ = 0;
    bool calibrationMode_ = false;
    int animationFrame_ = 0;
    ChannelReadings::Averager averager_;

    QHash<QString, QAction *> actions_;
    QMenuBar *menuBar_ = nullptr;
    QPen unfocusedBorder_;
    QToolBar *toolBar_ = nullptr;
    QValueAxis *axisX_ = nullptr;
    QValueAxis *axisY_ = nullptr;
    QList<QLabel *> panels_;
};
