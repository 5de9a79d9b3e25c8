#pragma once
// What the curve browser ("装入对照") decides: the ten newest stored controls and the sample standards, the factor
// a stored control is loaded with (1 from the local page, the current standard's revise factor from the standard
// page), which of its eight channel boxes stand for which channel window, the refusals and questions of "读取" and
// what "删除" removes. The dialog only binds widgets to it.
//
// Curves are matched to channels by their whole number: "C12" is channel 12. On the 32-channel testers the boxes
// stand for the eight windows of the main window's visible page (box b of page p is channel 8p + b); on the others
// box b is channel b.
#include "foundation/data/DataSet.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>
#include <functional>

class ContrastBrowser
{
public:
    // The channel windows, by channel number.
    struct Channels {
        std::function<bool(int channel)> isOpen;
        std::function<bool(int channel)> isRunning;  // an analysis is running
        // LoadContrastCurve(id, false, rf) of that window.
        std::function<void(int channel, const QString &id, double rf)> load;
    };
    enum Page { LocalPage = 0, StandardPage = 1 };
    static constexpr int Boxes = 8;
    // The shown columns come first in each list: date, channel, remark, checker; species, region, season, enzyme
    // source, temperature, duration, date.
    static constexpr int ControlColumns = 4;
    static constexpr int StandardColumns = 7;

    ContrastBrowser(int driverType, int visiblePage, Channels channels);

    static bool IsThirtyTwoChannel(int driverType);
    // The whole number after the "C" of an INDICATOR; 0 when there is none.
    static int CurveChannel(const QString &indicator);
    static int BoxChannel(int driverType, int visiblePage, int box);
    int BoxChannel(int box) const { return BoxChannel(driverType_, visiblePage_, box); }

    bool BoxEnabled(int box) const;
    // The box ticked at opening: on the 32-channel testers the calling window's place on its page (0 from the
    // main window's menu), on the others the active channel window's; 0 when none can be ticked.
    int InitialBox(int place, int activeChannel) const;

    // Recomputes the revise factors, then reads both lists. False when a list cannot be read.
    bool Open();
    TDataSet &Controls() { return controls_; }
    TDataSet &Standards() { return standards_; }
    int page() const { return page_; }
    void SetPage(int page) { page_ = page == StandardPage ? StandardPage : LocalPage; }

    QString CurrentControl() const;
    QString CurrentStandard() const;
    // 1 on the local page; on the standard page the current standard's factor, 1 when it is not above 0 or there
    // is no standard.
    double CurrentFactor() const;
    // The current control with YI divided by the current factor; the current standard's own points (standard
    // page only).
    QVector<QPointF> DrawnControl() const;
    QVector<QPointF> DrawnStandard() const;

    // "读取(&R)" with these boxes ticked: true when the current control was loaded into their windows (the browser
    // then closes); false when refused or not confirmed.
    bool Read(const QList<int> &tickedBoxes);
    // "删除": the current stored control, or on the standard page with CanEditSTDContrast "Y" the current standard,
    // after the question; true when deleted (the list is read again).
    bool DeleteCurrent();

private:
    int driverType_;
    int visiblePage_;
    Channels channels_;
    int page_ = LocalPage;
    TDataSet controls_;
    TDataSet standards_;
};
