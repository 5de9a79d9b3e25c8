#pragma once
// The transmittance chart of the pesticide windows: a control and a sample (or standard) line against time, the
// transmittance axis fixed from −2 to 102 and the time axis from 0 to 180 s until the caller widens it.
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
};
