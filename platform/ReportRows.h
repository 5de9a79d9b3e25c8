#pragma once
// Building blocks of report layouts shared by the report library and the program's own prints: lines of text,
// gaps, framed table rows, and report expressions of texts.
#include "platform/ReportBands.h"

#include <QList>
#include <QStringList>

namespace ReportRows {

constexpr int AlignLeft = 0x0001 | 0x0080;    // Qt::AlignLeft | Qt::AlignVCenter
constexpr int AlignCenter = 0x0004 | 0x0080;  // Qt::AlignHCenter | Qt::AlignVCenter
constexpr int AlignRight = 0x0002 | 0x0080;   // Qt::AlignRight | Qt::AlignVCenter

// A line of text across the given width.
Band textLine(double width, const QString &text, const ReportFont &font, int align = AlignCenter, double height = 8);
Band spacer(double height);
// A framed row of cells of the given widths.
Band tableRow(const QList<double> &widths, const QStringList &texts, const ReportFont &font = ReportFont::of(10),
              double minHeight = 7);
// The widths in proportion, adding up to total.
QList<double> scaled(QList<double> widths, double total);
// A text as a report expression: the text as a quoted literal.
QString quoted(const QString &text);

}  // namespace ReportRows
