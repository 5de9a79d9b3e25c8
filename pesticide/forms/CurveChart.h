#pragma once
// The transmittance chart of the pesticide windows: a control and a sample (or standard) line against time, the
// transmittance axis fixed from −2 to 102 and the time axis from 0 to 180 s until the caller widens it. The chart
// keeps to small windows (eight channel windows tiled on a small screen): narrow margins, whole-number labels, as
// many time labels, at round seconds, as fit the plot's width, and transmittance labels at round percentages
// (0, 25, 50, 75, 100 where they fit the plot's height, else every 50 or only 0 and 100).
#include <QString>

class QChart;
class QLineSeries;
class QValueAxis;

struct CurveChart {
    QChart *chart = nullptr;
    QLineSeries *series1 = nullptr;
    QLineSeries *series2 = nullptr;
    QValueAxis *axisX = nullptr;
    QValueAxis *axisY = nullptr;

    // Object names "Chart1", "Series1", "Series2"; the caller owns the chart (usually through its chart view).
    static CurveChart Make(const QString &title, const QString &timeTitle, const QString &transmittanceTitle);

    // The step of the time labels, in whole seconds, for a time span shown over plotWidth pixels when each label
    // needs labelRoom pixels: the smallest round step whose labels fit, at most seven labels.
    static double TimeTickInterval(double span, double plotWidth, double labelRoom);
    // The step of the transmittance labels, counted from 0, for an axis of the given span shown over plotHeight
    // pixels when each label needs labelRoom pixels: 25 where the labels fit, else 50, else 100.
    static double TransmittanceTickInterval(double span, double plotHeight, double labelRoom);
};
