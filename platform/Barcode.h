#pragma once
// Bar codes for reports, drawn by libzint as vector bars so that every export keeps them sharp.
#include "platform/ReportDocument.h"

namespace Barcode {
// The Code 128 symbol of text fitted into area (mm): filled rectangles for the bars and, when showText is set, the
// text centred below them. An empty list (and the reason in error) when the text cannot be encoded.
QList<ReportItem> code128(const QString &text, const QRectF &area, bool showText = true, QString *error = nullptr);
}  // namespace Barcode
