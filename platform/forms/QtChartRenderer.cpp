/*
 * Renders one ReportChart offscreen into an image of the requested size. A QChart is placed in a
 * local QGraphicsScene and filled in one of two ways: bar charts get a single bar series with one
 * set per data series, and other charts get one line series per data series. The value axis starts
 * at zero. The scene is then painted onto a white ARGB image, with fonts scaled to the image
 * height so that labels keep their proportion at any resolution.
 */
#include "platform/forms/QtChartRenderer.h"

#include "platform/ReportDocument.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>

QImage QtChartRenderer::render(const ReportChart &data, const QSize &pixels)
{
    // An empty size yields a null QImage rather than a chart.
    if (pixels.isEmpty())
        return {};
    QFont font;
    font.setFamilies(ReportPaint::families());
    // Body text is a fortieth of the height with at least 10 px, and the title a twenty-eighth
    // with at least 12 px; e.g. 800 px high gives 20 px labels and a 28 px title.
    font.setPixelSize(std::max(10, pixels.height() / 40));
    QFont titleFont = font;
    titleFont.setPixelSize(std::max(12, pixels.height() / 28));
    titleFont.setBold(true);

    QGraphicsScene scene;
    auto *chart = new QChart;
    scene.addItem(chart);  // the scene owns it
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setTitle(data.title);
    chart->setTitleFont(titleFont);
    chart->legend()->setFont(font);
    // A single series needs no legend; its name would only repeat the title's role.
    chart->legend()->setVisible(data.series.size() > 1);
    chart->legend()->setAlignment(Qt::AlignBottom);

    auto *axisX = new QBarCategoryAxis;
    axisX->append(data.categories);
    axisX->setLabelsFont(font);
    auto *axisY = new QValueAxis;
    axisY->setLabelsFont(font);
    axisY->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    double top = 0;
    if (data.type == ReportChart::Type::Bar) {
        auto *bars = new QBarSeries;
        for (const ReportChartSeries &s : data.series) {
            auto *set = new QBarSet(s.name);
            for (double v : s.values) {
                set->append(v);
                top = std::max(top, v);
            }
            bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(axisX);
        bars->attachAxis(axisY);
    } else {
        for (const ReportChartSeries &s : data.series) {
            auto *line = new QLineSeries;
            line->setName(s.name);
            for (int i = 0; i < s.values.size(); ++i) {
                // Point i sits at x = i, the position of the i-th category on the category axis.
                line->append(i, s.values[i]);
                top = std::max(top, s.values[i]);
            }
            chart->addSeries(line);
            line->attachAxis(axisX);
            line->attachAxis(axisY);
        }
    }
    // The axis runs from zero to 10% above the highest value, e.g. 50 gives 0..55 before nice
    // numbers round it. Without any positive value (no series, all zero or negative) it falls back
    // to 0..1 so the axis still has a span.
    axisY->setRange(0, top > 0 ? top * 1.1 : 1);
    axisY->applyNiceNumbers();

    const QRectF area(0, 0, pixels.width(), pixels.height());
    chart->setGeometry(area);
    scene.setSceneRect(area);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, area, area);
    painter.end();
    return image;
}
