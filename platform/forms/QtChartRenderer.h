#pragma once
// Draws report charts offscreen with QtCharts. Needs a QApplication (charts are graphics widgets); the report
// library installs it at its start beside the preview, the program at its own start.
#include "platform/ReportChart.h"

class QtChartRenderer : public ChartRenderer
{
public:
    QImage render(const ReportChart &chart, const QSize &pixels) override;
};
