#pragma once
// A chart of a prepared report: its data (title, categories, series) stays with the report, so a test or an
// export can read what it shows, and its picture is drawn by the renderer the running program installs. The
// renderer lives with the windows (charts need the widget library); without one a chart keeps its data and an
// empty picture.
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct ReportChartSeries {
    QString name;
    QList<double> values;  // one per category

    bool operator==(const ReportChartSeries &) const = default;
};

struct ReportChart {
    enum class Type { Bar, Line };
    Type type = Type::Bar;
    QString title;
    QStringList categories;
    QList<ReportChartSeries> series;

    bool operator==(const ReportChart &) const = default;
};

class ChartRenderer
{
public:
    virtual ~ChartRenderer();
    // Draws the chart into a picture of the given size in pixels.
    virtual QImage render(const ReportChart &chart, const QSize &pixels) = 0;

    static ChartRenderer *installed();
    static void install(ChartRenderer *renderer);  // not owned; nullptr removes it
    // The chart's picture for a place of the given size in millimetres; a null picture without a renderer.
    static QImage draw(const ReportChart &chart, const QSizeF &mm, double dpi = 200);
};
