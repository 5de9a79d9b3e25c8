/*
 * Encodes text as Code 128 with libzint, has zint lay the symbol out as vectors, and turns each
 * bar rectangle into a filled report rectangle stretched to the area's width. When showText is
 * set, a text item is added as a caption below the bars.
 */
#include "platform/Barcode.h"

#include <zint.h>

#include <memory>

QList<ReportItem> Barcode::code128(const QString &text, const QRectF &area, bool showText, QString *error)
{
    QList<ReportItem> items;
    if (text.isEmpty())
        return items;
    // The symbol is handed to ZBarcode_Delete on every return, the error returns below included.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return items;
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    const QByteArray data = text.toUtf8();
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                   int(data.size()));
    // An error from the encoding, or from the vector layout, at ZINT_ERROR or above gives an empty
    // list with zint's text. Warnings below that level still draw.
    if (rc >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) {
        if (error)
            *error = QString::fromUtf8(symbol->errtxt);
        return items;
    }
    // The font is 90% of the area's height, kept within 5 to 9: a 4 mm area gives 5, a 20 mm area
    // gives 9.
    const ReportFont font = ReportFont::of(std::max(5.0, std::min(9.0, area.height() * 0.9)));
    const double textH = showText ? ReportPaint::textHeight(text, font, area.width(), false) : 0;
    // Bars keep at least 1 mm even when the caption takes the whole height.
    const double barH = std::max(1.0, area.height() - textH);
    const zint_vector *v = symbol->vector;
    // Only x is scaled. Every bar starts at the area's top and is barH tall, whatever zint's own
    // heights. A symbol 100 units wide in a 50 mm area gives sx 0.5.
    const double sx = v->width > 0 ? area.width() / v->width : 1;
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next) {
        ReportItem bar;
        bar.kind = ReportItem::Kind::Rect;
        bar.filled = true;
        bar.pen = 0;
        bar.rect = QRectF(area.left() + r->x * sx, area.top(), r->width * sx, barH);
        items.append(bar);
    }
    if (showText) {
        ReportItem caption;
        caption.kind = ReportItem::Kind::Text;
        caption.text = text;
        caption.font = font;
        caption.align = 0x0004 | 0x0020;  // centred, top
        caption.wrap = false;
        caption.rect = QRectF(area.left(), area.top() + barH, area.width(), textH);
        items.append(caption);
    }
    return items;
}
