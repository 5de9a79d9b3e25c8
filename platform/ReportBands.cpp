/*
 * Lays out report pages from bands. A Band collects items placed relative to its own top-left
 * corner, and its height is the largest bottom among them. BandWriter moves each band to the left
 * margin and the current position on the last page, and starts a page first when the band does not
 * fit. It adds the page footers only in finish. LabelGrid instead tiles label bands in a fixed
 * grid. A cell only records its index, and its height is set when items() is read, after every
 * item is in.
 */
#include "platform/ReportBands.h"

#include <algorithm>

namespace {
// A little more than the measured text so that descenders never touch a frame.
constexpr double TextPadding = 1.2;

ReportItem shifted(ReportItem item, double dx, double dy)
{
    item.rect.translate(dx, dy);
    return item;
}
}  // namespace

void Band::grow(const QRectF &r)
{
    // The height never shrinks: a band made with a minimum of 10 stays 10 even when all its items
    // end at 6.
    height_ = std::max(height_, r.bottom());
}

int Band::text(double x, double y, double w, double h, const QString &text, const ReportFont &font, int align,
               int frame, bool wrap)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Text;
    item.text = text;
    item.font = font;
    item.align = align;
    item.frame = frame;
    item.wrap = wrap;
    // Wrapped text is measured 1.2 narrower than the item (at least 1) and padded, so with h 7 and
    // a measured 9.1 the rect gets 10.3 and the band grows; unwrapped text keeps h.
    const double need = wrap ? ReportPaint::textHeight(text, font, std::max(1.0, w - 1.2), true) + TextPadding : 0;
    item.rect = QRectF(x, y, w, std::max(h, need));
    grow(item.rect);
    items_.append(item);
    return int(items_.size()) - 1;
}

int Band::cell(double x, double w, const QString &text, const ReportFont &font, int align, int frame,
               double minHeight)
{
    const int index = this->text(x, 0, w, minHeight, text, font, align, frame, true);
    stretched_.append(index);
    return index;
}

void Band::line(double x1, double y1, double x2, double y2, double pen)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Line;
    item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    item.pen = pen;
    // The rect of a line may run upwards (y2 < y1), so both ends are compared directly instead of
    // going through grow.
    height_ = std::max({height_, y1, y2});
    items_.append(item);
}

void Band::rect(double x, double y, double w, double h, bool filled, double pen)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Rect;
    item.rect = QRectF(x, y, w, h);
    item.filled = filled;
    item.pen = pen;
    grow(item.rect);
    items_.append(item);
}

void Band::picture(double x, double y, double w, double h, const QImage &image)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Picture;
    item.rect = QRectF(x, y, w, h);
    item.picture = image;
    grow(item.rect);
    items_.append(item);
}

void Band::chart(double x, double y, double w, double h, const ReportChart &chart)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Chart;
    item.rect = QRectF(x, y, w, h);
    item.chart = chart;
    item.picture = ChartRenderer::draw(chart, QSizeF(w, h));
    grow(item.rect);
    items_.append(item);
}

void Band::add(const QList<ReportItem> &items)
{
    for (const ReportItem &item : items) {
        // Normalized so that an item whose rect runs upwards still counts its lower end.
        grow(item.rect.normalized());
        items_.append(item);
    }
}

QList<ReportItem> Band::items() const
{
    QList<ReportItem> out = items_;
    // With a band height of 12, a cell whose top is 0 gets height 12, so every framed cell of the
    // row closes on the same bottom line.
    for (int index : stretched_)
        out[index].rect.setHeight(height_ - out[index].rect.top());
    return out;
}

BandWriter::BandWriter(PreparedReport &report)
    : report_(report)
{
    // Earlier pages are discarded; the first page starts only with the first band, so the headers
    // can be set afterwards.
    report_.pages.clear();
}

double BandWriter::width() const
{
    return report_.printableArea().width();
}

void BandWriter::startPage()
{
    ReportPage page;
    page.size = report_.pageSize;
    report_.pages.append(page);
    y_ = report_.margins.top();
    const int number = int(report_.pages.size());
    // Only the footer's height is taken here, to keep free space above it; its items are placed in
    // finish.
    footerHeight_ = pageFooter ? pageFooter(number).height() : 0;
    if (pageHeader)
        place(pageHeader(number));
    if (columnHeader)
        place(columnHeader());
    // Set after the headers, so that the next band goes on this page even when it is taller than
    // the space left, instead of opening page after page.
    pageFresh_ = true;
}

double BandWriter::freeSpace() const
{
    if (report_.pages.isEmpty()) {
        // Before any page exists, the space is what page 1 would have left after its header,
        // column header and footer.
        const double header = (pageHeader ? pageHeader(1).height() : 0) + (columnHeader ? columnHeader().height() : 0);
        const double footer = pageFooter ? pageFooter(1).height() : 0;
        return report_.pageSize.height() - report_.margins.bottom() - footer - report_.margins.top() - header;
    }
    return report_.pageSize.height() - report_.margins.bottom() - footerHeight_ - y_;
}

void BandWriter::place(const Band &band)
{
    ReportPage &page = report_.pages.last();
    QList<ReportItem> items = band.items();
    for (ReportItem &item : items) {
        item.rect.translate(report_.margins.left(), y_);
        page.items.append(std::move(item));
    }
    y_ += band.height();
}

void BandWriter::add(const Band &band)
{
    if (report_.pages.isEmpty())
        startPage();
    // The 1e-6 tolerance keeps a band that fits exactly from being pushed to the next page by
    // rounding.
    if (band.height() > freeSpace() + 1e-6 && !pageFresh_)
        newPage();
    place(band);
    pageFresh_ = false;
}

void BandWriter::newPage()
{
    startPage();
}

void BandWriter::fillPage(const Band &blank, double keepFree)
{
    // A zero-height blank would never reduce the free space, and the loop below would not end.
    if (blank.height() <= 0)
        return;
    if (report_.pages.isEmpty())
        startPage();
    // Stops once no more than keepFree remains or the blank no longer fits.
    while (freeSpace() > keepFree && freeSpace() >= blank.height())
        place(blank);
}

void BandWriter::finish()
{
    // Even a report with no bands gets one page carrying its footer.
    if (report_.pages.isEmpty())
        startPage();
    const int total = int(report_.pages.size());
    for (int i = 0; i < total; ++i) {
        if (!pageFooter)
            break;
        Band footer = pageFooter(i + 1);
        // Footers sit on the bottom margin whatever the last band's position, because the total
        // page count is known only now.
        const double top = report_.pageSize.height() - report_.margins.bottom() - footer.height();
        for (ReportItem item : footer.items()) {
            item.text.replace(QLatin1String("[PAGE#]"), QString::number(i + 1));
            item.text.replace(QLatin1String("[TOTALPAGES]"), QString::number(total));
            report_.pages[i].items.append(shifted(item, report_.margins.left(), top));
        }
    }
}

LabelGrid::LabelGrid(PreparedReport &report, QSizeF label, int columns, double gapX, double gapY)
    : report_(report)
    , label_(label)
    , columns_(std::max(1, columns))
    , gapX_(gapX)
    , gapY_(gapY)
{
    report_.pages.clear();
    const QRectF area = report_.printableArea();
    // With an area 277 high, labels 30 high and a gap of 2, (277+2)/(30+2) gives 8 rows; at least
    // 1.
    const int rows = std::max(1, int((area.height() + gapY_) / (label_.height() + gapY_)));
    perPage_ = rows * columns_;
}

void LabelGrid::add(const Band &label)
{
    // Slot 0 opens a page; with 3 columns, slot 7 lands in column 1 of row 2.
    const int slot = index_ % perPage_;
    if (slot == 0) {
        ReportPage page;
        page.size = report_.pageSize;
        report_.pages.append(page);
    }
    const double x = report_.margins.left() + (slot % columns_) * (label_.width() + gapX_);
    const double y = report_.margins.top() + (slot / columns_) * (label_.height() + gapY_);
    for (const ReportItem &item : label.items())
        report_.pages.last().items.append(shifted(item, x, y));
    ++index_;
}
