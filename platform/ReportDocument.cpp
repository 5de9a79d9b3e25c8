/*
 * Answers questions about a prepared report's pages, whether they are held in its page list or
 * laid out on demand by its page source, and paints pages with QPainter. Text items give a page's
 * reading-order text for tests and exports. Job names come from the document name, else the
 * caption, else the report name. Text heights are measured at 720 dpi and cached per thread, keyed
 * by every input that affects them, so captions repeated on the pages of a long report skip the
 * font metrics.
 */
#include "platform/ReportDocument.h"

#include "platform/ReportPageSource.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace {
constexpr double MmPerInch = 25.4;
// Texts are measured at a high resolution so that rounding to whole pixels does not change line breaks.
constexpr double MeasureDpi = 720;

int textFlags(const ReportItem &item)
{
    return item.align | (item.wrap ? Qt::TextWordWrap : 0);
}

// What a text's height depends on.
struct Measure {
    QString text;
    ReportFont font;
    // Available width in mm; it is part of the key because a narrower box may wrap into more
    // lines.
    double width;
    bool wrap;
    friend bool operator==(const Measure &, const Measure &) = default;
};

// Hashes the same fields that operator== compares, so equal keys always land in the same bucket;
// the font is hashed field by field.
size_t qHash(const Measure &m, size_t seed = 0)
{
    return qHashMulti(seed, m.text, m.font.size, m.font.bold, m.font.italic, m.font.underline, m.font.family, m.width,
                      m.wrap);
}

// The heights measured last on this thread: every page of a long report measures the same captions, names, places
// and days again, and a text's measure is most of a page's layout.
constexpr qsizetype KeptMeasures = 16384;
// thread_local, so layouts running on several threads each keep their own cache without locking.
thread_local QHash<Measure, double> measured;
}  // namespace

QStringList ReportPage::texts() const
{
    // Only non-empty text items take part; lines, rectangles, pictures and charts add nothing.
    QList<const ReportItem *> order;
    for (const ReportItem &item : items)
        if (item.kind == ReportItem::Kind::Text && !item.text.isEmpty())
            order.append(&item);
    std::stable_sort(order.begin(), order.end(), [](const ReportItem *a, const ReportItem *b) {
        // Tops within 0.5 mm count as one line and are ordered left to right: tops 20.0 and 20.3
        // sort by left, while 20.0 and 21.0 sort by top.
        if (std::abs(a->rect.top() - b->rect.top()) > 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const ReportItem *item : order)
        out.append(item->text);
    return out;
}

int PreparedReport::pageCount() const
{
    // With a source, the source decides the count, which may still be growing; otherwise it is the
    // size of pages.
    return source ? source->pageCount() : int(pages.size());
}

bool PreparedReport::pagesCounted() const
{
    // A report without a source holds all its pages, so its count is final.
    return !source || source->counted();
}

bool PreparedReport::hasPage(int index) const
{
    return source ? source->hasPage(index) : index >= 0 && index < pages.size();
}

ReportPage PreparedReport::page(int index) const
{
    if (source)
        return source->page(index);
    // An index out of range gives an empty page of the report's page size rather than failing.
    return index >= 0 && index < pages.size() ? pages[index] : ReportPage{pageSize, {}};
}

QSizeF PreparedReport::pageSizeAt(int index) const
{
    // A source has one page size for all its pages, so index is not used there.
    if (source)
        return source->pageSize();
    return index >= 0 && index < pages.size() ? pages[index].size : pageSize;
}

QStringList PreparedReport::pageTexts(int index) const
{
    return hasPage(index) ? page(index).texts() : QStringList();
}

QString PreparedReport::allText() const
{
    QStringList all;
    // Walks pages until hasPage fails rather than up to pageCount(), so a source that is still
    // counting is followed to its end. Lines are joined with newlines, and pages with form feeds.
    for (int i = 0; hasPage(i); ++i)
        all.append(page(i).texts().join(QLatin1Char('\n')));
    return all.join(QLatin1Char('\f'));
}

QString PreparedReport::jobName() const
{
    // The trimmed document name wins; a name of only spaces falls through to the caption, then to
    // the name.
    if (!documentName.trimmed().isEmpty())
        return documentName.trimmed();
    return caption.isEmpty() ? name : caption;
}

QString ReportJob::Name(const QString &report, const QStringList &subjects)
{
    QStringList named;
    // Blank subjects are dropped and the rest have their whitespace collapsed, so {" 2512001 ",
    // "", "2512002"} gives two subjects.
    for (const QString &s : subjects)
        if (!s.trimmed().isEmpty())
            named << s.simplified();
    if (named.isEmpty())
        return report;
    if (named.size() == 1)
        return report + QLatin1Char(' ') + named.first();
    // Several subjects give the report, the first subject, then the count: report R with subjects
    // A, B and C gives "R A等3份".
    return QStringLiteral("%1 %2等%3份").arg(report, named.first()).arg(named.size());
}

QRectF PreparedReport::printableArea() const
{
    // The paper minus the margins, in mm from the top-left corner; with the default margins on
    // 210×297 paper that is (15,12) to (195,285).
    return QRectF(QPointF(margins.left(), margins.top()),
                  QPointF(pageSize.width() - margins.right(), pageSize.height() - margins.bottom()));
}

QStringList ReportPaint::families()
{
    // Zen Hei draws every GBK character; Micro Hei claims "℃", "Ⅴ" and the pinyin vowels with blank glyphs, so
    // it only comes second, for the few compatibility ideographs Zen Hei lacks (a font is left only for a character
    // it does not claim).
    return {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")};
}

QFont ReportPaint::font(const ReportFont &f, double dpi)
{
    QFont font;
    // The item's own family, when set, is tried before the report's list, which stays as the
    // fallback.
    QStringList list = families();
    if (!f.family.isEmpty())
        list.prepend(f.family);
    font.setFamilies(list);
    // Points to pixels at dpi, rounded and at least 1: 10.5 pt at 720 dpi is 105 px.
    font.setPixelSize(std::max(1, int(f.size * dpi / 72.0 + 0.5)));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // No hinting, so glyphs are not fitted to the pixel grid of one resolution and a text measured
    // at 720 dpi keeps its proportions when painted at another.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double ReportPaint::textHeight(const QString &text, const ReportFont &f, double widthMm, bool wrap)
{
    Measure m{text, f, widthMm, wrap};
    if (const auto known = measured.constFind(m); known != measured.constEnd())
        return *known;
    const QFontMetricsF fm(font(f, MeasureDpi));
    const double widthPx = widthMm * MeasureDpi / MmPerInch;
    // A box 1e7 px tall lets the text take as many lines as it needs, so only the width constrains
    // wrapping; an empty text is measured as a space so it still gets one line's height.
    const QRectF r = fm.boundingRect(QRectF(0, 0, widthPx, 1e7),
                                     Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0),
                                     text.isEmpty() ? QStringLiteral(" ") : text);
    // Back to mm: a 150 px bounding height at 720 dpi is 150*25.4/720 ≈ 5.29 mm.
    const double height = r.height() * MmPerInch / MeasureDpi;
    // When the cache is full it is emptied whole rather than trimmed, so measuring starts over
    // after 16384 distinct texts.
    if (measured.size() >= KeptMeasures)
        measured.clear();
    measured.insert(std::move(m), height);
    return height;
}

double ReportPaint::textWidth(const QString &text, const ReportFont &f)
{
    const QFontMetricsF fm(font(f, MeasureDpi));
    // The text's width as one line at 720 dpi, converted to mm; no wrapping is applied.
    return fm.horizontalAdvance(text) * MmPerInch / MeasureDpi;
}

void ReportPaint::paintPage(QPainter &painter, const ReportPage &page, double dpi)
{
    // k converts mm to device pixels; at 600 dpi one mm is about 23.6 px.
    const double k = dpi / MmPerInch;
    auto px = [k](const QRectF &r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    // The painter's state is saved and restored around the page, so the caller's pen, brush and
    // font are left as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ReportItem &item : page.items) {
        QPen pen(Qt::black);
        // The pen width is in pixels but never under one pixel, so a 0.2 mm line at 72 dpi (about
        // 0.57 px) still shows.
        pen.setWidthF(std::max(1.0, item.pen * k));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF r = px(item.rect);
        switch (item.kind) {
        case ReportItem::Kind::Line:
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ReportItem::Kind::Rect:
            // Filled rectangles drop the outline, so the fill alone gives the shape's extent.
            if (item.filled) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::black);
            }
            painter.drawRect(r);
            break;
        case ReportItem::Kind::Picture:
            if (!item.picture.isNull())
                painter.drawImage(r, item.picture);
            break;
        case ReportItem::Kind::Chart:
            // Without a renderer the chart still shows where it stands and what it is.
            if (!item.picture.isNull()) {
                painter.drawImage(r, item.picture);
            } else {
                painter.drawRect(r);
                painter.setFont(font(ReportFont::of(10), dpi));
                painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, item.chart.title);
            }
            break;
        case ReportItem::Kind::Text: {
            if (item.background.isValid())
                painter.fillRect(r, item.background);
            if (!item.text.isEmpty()) {
                painter.setFont(font(item.font, dpi));
                // 0.6 mm of padding on the left and right keeps text off frame lines; the top and
                // bottom are not padded.
                const double pad = 0.6 * k;
                painter.drawText(r.adjusted(pad, 0, -pad, 0), textFlags(item), item.text);
            }
            break;
        }
        }
        // Frames are drawn after the content with the item's pen set again, because a filled
        // rectangle left NoPen and a black brush.
        if (item.frame != ReportFrame::None && item.kind != ReportItem::Kind::Line) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(pen);
            if (item.frame & ReportFrame::Left)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (item.frame & ReportFrame::Top)
                painter.drawLine(r.topLeft(), r.topRight());
            if (item.frame & ReportFrame::Right)
                painter.drawLine(r.topRight(), r.bottomRight());
            if (item.frame & ReportFrame::Bottom)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
    painter.restore();
}
