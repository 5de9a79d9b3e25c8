#include "pesticide/forms/CurveChart.h"

#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QValueAxis>
#include <cmath>

namespace {

// Space around the plot, in pixels: the chart's default leaves a tiled window too little room for its axes.
constexpr int ChartMargin = 2;
constexpr int MaxTimeLabels = 7;

// Picks the time labels for the plot's present width and the time axis' present range.
void fitTimeLabels(QChart *chart, QValueAxis *axis)
{
    const double width = chart->plotArea().width();
    if (width <= 0)
        return;
    const QFontMetricsF metrics(axis->labelsFont());
    // The widest label is the last one; a label takes its text and a gap of one digit on either side.
    const double room = metrics.horizontalAdvance(QString::number(axis->max(), 'f', 0))
                        + 2 * metrics.horizontalAdvance(QLatin1Char('0'));
    const double interval = CurveChart::TimeTickInterval(axis->max() - axis->min(), width, room);
    if (axis->tickInterval() != interval)
        axis->setTickInterval(interval);
}

// Labels the transmittance axis at round percentages as its height allows; the range stays −2 to 102.
void fitTransmittanceLabels(QChart *chart, QValueAxis *axis)
{
    const double height = chart->plotArea().height();
    if (height <= 0)
        return;
    // A label takes its line and a little air above and below.
    const double room = QFontMetricsF(axis->labelsFont()).height() * 1.2;
    const double interval = CurveChart::TransmittanceTickInterval(axis->max() - axis->min(), height, room);
    if (axis->tickInterval() != interval)
        axis->setTickInterval(interval);
}

}  // namespace

double CurveChart::TransmittanceTickInterval(double span, double plotHeight, double labelRoom)
{
    for (const double step : {25.0, 50.0}) {
        if (span > 0 && step * plotHeight / span >= labelRoom)
            return step;
    }
    return 100;
}

double CurveChart::TimeTickInterval(double span, double plotWidth, double labelRoom)
{
    static const double steps[] = {1, 2, 5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 300, 600, 900, 1200, 1800, 3600, 7200};
    for (const double step : steps) {
        const double labels = std::floor(span / step) + 1;
        if (labels <= MaxTimeLabels && labels * labelRoom <= plotWidth)
            return step;
    }
    // Nothing finer fits: the start alone.
    return std::max(1.0, std::ceil(span) + 1);
}

CurveChart CurveChart::Make(const QString &title, const QString &timeTitle, const QString &transmittanceTitle)
{
    CurveChart c;
    c.chart = new QChart;
    c.chart->setObjectName(QStringLiteral("Chart1"));
    c.chart->setTitle(title);
    c.chart->setMargins(QMargins(ChartMargin, ChartMargin, ChartMargin, ChartMargin));
    c.chart->layout()->setContentsMargins(0, 0, 0, 0);
    c.chart->setBackgroundRoundness(0);
    c.series1 = new QLineSeries(c.chart);
    c.series1->setObjectName(QStringLiteral("Series1"));
    c.series2 = new QLineSeries(c.chart);
    c.series2->setObjectName(QStringLiteral("Series2"));
    c.chart->addSeries(c.series1);
    c.chart->addSeries(c.series2);
    c.axisX = new QValueAxis(c.chart);
    c.axisX->setTitleText(timeTitle);
    c.axisX->setRange(0, 180);
    c.axisX->setLabelFormat(QStringLiteral("%.0f"));
    c.axisX->setTickType(QValueAxis::TicksDynamic);
    c.axisX->setTickAnchor(0);
    c.axisX->setTickInterval(30);
    c.axisY = new QValueAxis(c.chart);
    c.axisY->setTitleText(transmittanceTitle);
    c.axisY->setRange(-2, 102);
    c.axisY->setLabelFormat(QStringLiteral("%.0f"));
    c.axisY->setTickType(QValueAxis::TicksDynamic);
    c.axisY->setTickAnchor(0);
    c.axisY->setTickInterval(25);
    c.chart->addAxis(c.axisX, Qt::AlignBottom);
    c.chart->addAxis(c.axisY, Qt::AlignLeft);
    for (QLineSeries *s : {c.series1, c.series2}) {
        s->attachAxis(c.axisX);
        s->attachAxis(c.axisY);
        s->setPointsVisible(false);
    }
    QChart *chart = c.chart;
    QValueAxis *axis = c.axisX;
    QValueAxis *transmittance = c.axisY;
    QObject::connect(chart, &QChart::plotAreaChanged, axis, [chart, axis, transmittance] {
        fitTimeLabels(chart, axis);
        fitTransmittanceLabels(chart, transmittance);
    });
    QObject::connect(axis, &QValueAxis::rangeChanged, chart, [chart, axis] { fitTimeLabels(chart, axis); });
    return c;
}
