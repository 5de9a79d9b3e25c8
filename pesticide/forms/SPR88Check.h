#pragma once
// "安鑫宝SPR-88C检测" / "安鑫宝SPR-88检测": the query window of the two SPR-88 testers. With the SPR-88C the operator
// ticks the sample channels (each entered in the result entry), chooses the control channel and starts the
// measurement: the tester's absorbances are read twice, a reaction time apart, and each sample's rate is stored
// (pesticide/Spr88Batch.h). The SPR-88 sends finished result lines, which are stored as they come. One instance at
// a time, kept open under WindowKind::SPR88Check; the main window hands it the tester's events as its SPR88Receiver.
#include "foundation/query/forms/QueryForm.h"
#include "foundation/shell/InstrumentReceivers.h"
#include "pesticide/Spr88Batch.h"

#include <QHash>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QTimer;

class TfrmSPR88Check : public TFrmQueryForm, public SPR88Receiver
{
    Q_OBJECT
public:
    explicit TfrmSPR88Check(QWidget *owner = nullptr);
    ~TfrmSPR88Check() override;

    // Creates the window once as an MDI child, clears the active batch, applies the tester's mode and shows it.
    static TfrmSPR88Check *ShowSPR88Check(QWidget *owner);
    static TfrmSPR88Check *Instance();

    // The SPR-88C acknowledged the control command: Timer1, which waits for it, stops.
    void ReceiveSPR88CControl() override;
    // One absorbance per channel (value n - 1 for channel n).
    void ReceiveSPR88CData(const QVector<double> &checkData) override;
    // Result lines of the SPR-88.
    void ReceiveSPR88Data(const QStringList &checkData, int checkDataLength) override;

    // Box n ticked or unticked by the operator.
    void ChooseChannel(int channel, bool checked);
    void btnDeleteChannelClick();
    void btnControlClick();
    void btnShakeClick();
    void btnStartClick();
    void btnNewClick();
    void Timer1Timer();
    void Timer2Timer();
    void RefreshBatchList();

    bool IsSpr88C() const { return spr88C_; }
    Spr88Batch &batch() { return batch_; }
    QCheckBox *channelBox(int channel) const { return boxes_.value(channel - 1); }

    QFrame *pnlTop = nullptr;
    QFrame *pnlChannels = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLabel *pnlWait = nullptr;
    QToolButton *btnDeleteChannel = nullptr, *btnControl = nullptr, *btnShake = nullptr, *btnStart = nullptr,
                *btnNew = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

protected:
    void btnQueryClick() override { RefreshBatchList(); }
    void GridDoubleClick() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    QToolButton *addButton(const char *name, const QString &caption, void (TfrmSPR88Check::*handler)());
    void setButtonShown(QToolButton *button, bool shown);
    // The tester's mode: captions, shown controls, the reaction time.
    void ApplyMode();
    QList<Spr88Row> listRows() const;
    std::optional<QString> BuildReadCommand(Spr88Rules::CommandKind kind);
    bool sendCommand(const QString &command);
    void setMeasuring(bool measuring);
    void clearBox(int channel);

    Spr88Batch batch_;
    bool spr88C_ = true;
    QList<QCheckBox *> boxes_;
    QHash<QToolButton *, QAction *> buttonActions_;
    QHash<QString, QString> speciesNames_;
};
