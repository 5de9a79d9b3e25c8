#pragma once
// The Optizen photometer panel "pnlMecasys" of the other-methods query: the item choice of the model configured in
// [System] DeviceIndicator (8 the 2120 with rgCheckItem; any other value the 2120A with the pages of
// pgctlCheckItem), the channel boxes, the start button and the progress with Timer1 (1 s) and the link watchdog
// Timer2 (3 s, 2120A). The rules (items, channel groups, lists, durations, the [Optizen2120] memory) are
// foodcheck/OptizenPanel; the instrument is the main window's component (MainInstrument::attached()).
//
// The query window that hosts the panel is the main window's counterpart: it forwards what the main window hands
// it as its OptizenReceiver (foundation/shell/InstrumentReceivers.h) to the panel, which is its child.
#include "foodcheck/OptizenPanel.h"

#include <QWidget>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;

class OptizenPanelWidget : public QWidget
{
    Q_OBJECT
public:
    explicit OptizenPanelWidget(QWidget *parent = nullptr);

    // Reads [System] DeviceIndicator, shows the controls of its model and restores the choice kept in
    // [Optizen2120] (the show routine's work).
    void Prepare();
    int deviceKind() const { return deviceKind_; }
    const OptizenPanel &rules() const { return rules_; }

    QString OptizenItemName() const { return itemName_; }
    void setOptizenItemName(const QString &name) { itemName_ = name; }
    QString OptizenUnit() const { return unit_; }
    void setOptizenUnit(const QString &unit) { unit_ = unit; }

    // The main window calls these on the instrument's replies: the 2120A's link asks for the unit of the item,
    // the 2120's link and the 2120A's unit start the measurement.
    void StartOptizenMeasurement();
    void QueryOptizenItemUnit();
    // The start button "btnBeginCheck" enabled again (a failed link, a silent photometer); nothing else changes.
    void EnableBeginCheck();

    // Handlers (public so that tests drive the timers tick by tick).
    void btnBeginCheckClick();
    void Timer1Timer();
    void Timer2Timer();

    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

private:
    QGroupBox *makeItemGroup(const QString &name, const QString &title, const QVector<OptizenPanel::Item> &items,
                             QButtonGroup *&buttons);
    void itemChosen();
    void showBoxes();
    // The start button and, with it, the main window's history action: the panel is idle again.
    void becomeIdle(bool history);
    void setHistoryEnabled(bool enabled);

    OptizenPanel rules_{OptizenPanel::Model::Optizen2120A};
    int deviceKind_ = 0;
    QString itemName_;
    QString unit_;

    QGroupBox *rgCheckItem = nullptr;
    QButtonGroup *items2120_ = nullptr;
    QTabWidget *pgctlCheckItem = nullptr;
    QButtonGroup *standardItems_ = nullptr;
    QButtonGroup *specialItems_ = nullptr;
    std::array<QCheckBox *, OptizenPanel::BoxCount> boxes_{};
    QPushButton *btnBeginCheck = nullptr;
    QSlider *TrackBar1 = nullptr;
    QLabel *lblSecond = nullptr;
};
