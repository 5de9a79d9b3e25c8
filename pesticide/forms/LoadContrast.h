#pragma once
// "装入对照": the curve browser. Page "本地对照库" lists the ten newest stored controls, page "标准对照库" the same list
// above the sample standards; the chart shows the current control (divided by the factor it would be loaded with)
// and on the standard page the standard itself. "读取(&R)" loads the current control into the channel windows
// whose boxes are ticked, "删除" removes the current control or standard. One modal instance at a time.
#include "pesticide/ContrastBrowser.h"

#include <QDialog>
#include <QList>

class QChart;
class QCheckBox;
class QLineSeries;
class QPushButton;
class QTabWidget;
class QTableView;
class QValueAxis;
class TFrmCheckPesticideChild;

class TFrmLoadContrast : public QDialog
{
    Q_OBJECT
public:
    // place: the calling window's place on its page, 1..8 (0: no window). caller: that window, whose channel is
    // the active one on testers with separate channel windows and whose page stands in for the main window's
    // visible page when there is no main window.
    static void ShowLoadContrast(int place, TFrmCheckPesticideChild *caller = nullptr);
    static TFrmLoadContrast *Instance();
    // The open channel windows of the window registry.
    static ContrastBrowser::Channels WindowChannels();

    TFrmLoadContrast(int driverType, int visiblePage, ContrastBrowser::Channels channels, QWidget *parent = nullptr);
    ~TFrmLoadContrast() override;

    // The opening: the "LoadContrast" prompt, the channel boxes (a beep when none can be ticked), the auto-load
    // box, the revise factors and both lists, the first page drawn.
    void Prepare(int place, int activeChannel);
    QList<int> TickedBoxes() const;
    // "读取(&R)": closes the browser when the control was loaded.
    void btnReadClick();
    void btnDeleteClick();

    ContrastBrowser &Browser() { return browser_; }
    QCheckBox *Box(int box) const { return box >= 1 && box <= ContrastBrowser::Boxes ? boxes_[box - 1] : nullptr; }

    QTabWidget *PageControl1 = nullptr;
    QTableView *grdContrast = nullptr;      // local page
    QTableView *grdContrastStd = nullptr;   // standard page, the same list
    QTableView *grdStandard = nullptr;
    QChart *Chart1 = nullptr;
    QLineSeries *Series1 = nullptr;
    QLineSeries *Series2 = nullptr;
    QCheckBox *chkAutoLoad = nullptr;
    QPushButton *btnRead = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void bindGrid(QTableView *view, TDataSet *dataSet, int shownColumns);
    void redraw();

    ContrastBrowser browser_;
    QList<QCheckBox *> boxes_;
    QValueAxis *axisX_ = nullptr;
};
