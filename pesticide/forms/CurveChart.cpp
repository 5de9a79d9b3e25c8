#include "pesticide/forms/CurveChart.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

CurveChart CurveChart::Make(const QString &title, const QString &timeTitle, const QString &transmittanceTitle)
{
    CurveChart c;
    c.chart = new QChart;
    c.chart->setObjectName(QStringLiteral("Chart1"));
    c.chart->setTitle(title);
    c.series1 = new QLineSeries(c.chart);
    c.series1->setObjectName(QStringLiteral("Series1"));
    c.series2 = new QLineSeries(c.chart);
    c.series2->setObjectName(QStringLiteral("Series2"));
    c.chart->addSeries(c.series1);
    c.chart->addSeries(c.series2);
    c.axisX = new QValueAxis(c.chart);
    c.axisX->setTitleText(timeTitle);
    c.axisX->setRange(0, 180);
    c.axisY = new QValueAxis(c.chart);
    c.axisY->setTitleText(transmittanceTitle);
    c.axisY->setRange(-2, 102);
    c.chart->addAxis(c.axisX, Qt::AlignBottom);
    c.chart->addAxis(c.axisY, Qt::AlignLeft);
    for (QLineSeries *s : {c.series1, c.series2}) {
        s->attachAxis(c.axisX);
        s->attachAxis(c.axisY);
        s->setPointsVisible(false);
    }
    return c;
}
