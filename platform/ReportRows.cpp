/*
 * Builds bands for layouts: a line of text, an empty gap, and framed rows of cells side by side.
 */
#include "platform/ReportRows.h"

namespace ReportRows {

Band textLine(double width, const QString &text, const ReportFont &font, int align, double height)
{
    Band b;
    b.text(0, 0, width, height, text, font, align);
    return b;
}

Band spacer(double height)
{
    return Band(height);
}

Band tableRow(const QList<double> &widths, const QStringList &texts, const ReportFont &font, double minHeight)
{
    Band b;
    double x = 0;
    // A width without a text gets an empty cell, and texts beyond the widths are dropped.
    for (int i = 0; i < widths.size(); ++i) {
        b.cell(x, widths[i], i < texts.size() ? texts[i] : QString(), font, AlignCenter, ReportFrame::All, minHeight);
        x += widths[i];
    }
    return b;
}

QList<double> scaled(QList<double> widths, double total)
{
    double sum = 0;
    for (double w : widths)
        sum += w;
    for (double &w : widths)
        w = w * total / sum;
    return widths;
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

}  // namespace ReportRows
