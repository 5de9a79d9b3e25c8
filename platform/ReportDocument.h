#pragma once
// A prepared report: the pages a report produces, each a list of positioned items (texts, lines, rectangles,
// pictures) in millimetres from the paper's top-left corner. The preview paints it, the exports write it, and a
// test reads its texts page by page. A long report holds no pages but lays each out when it is asked for
// (ReportPageSource).
#include "platform/ReportChart.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QFont;
class QPainter;
class ReportPageSource;

struct ReportFont {
    double size = 10.5;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString family;      // empty: the report's CJK-capable default

    static ReportFont of(double size, bool bold = false)
    {
        ReportFont f;
        f.size = size;
        f.bold = bold;
        return f;
    }
    friend bool operator==(const ReportFont &, const ReportFont &) = default;
};

// Frame sides of a text or rectangle.
namespace ReportFrame {
enum : int { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
}

struct ReportItem {
    enum class Kind { Text, Line, Rect, Picture, Chart };
    Kind kind = Kind::Text;
    QRectF rect;             // mm; a line runs from rect.topLeft() to rect.bottomRight()
    QString text;
    ReportFont font;
    int align = 0x0001 | 0x0080;  // Qt::AlignLeft | Qt::AlignVCenter
    bool wrap = true;
    int frame = ReportFrame::None;
    double pen = 0.2;        // mm, for lines and frames
    bool filled = false;     // rectangles: filled black (bar code modules)
    QColor background;       // texts: fill behind the text when valid
    QImage picture;          // pictures, and the drawn picture of a chart
    ReportChart chart;       // charts: what the picture shows
    friend bool operator==(const ReportItem &, const ReportItem &) = default;
};

struct ReportPage {
    QSizeF size{210, 297};   // mm
    QList<ReportItem> items;

    // The texts of the page in reading order (top to bottom, then left to right).
    QStringList texts() const;
    friend bool operator==(const ReportPage &, const ReportPage &) = default;
};

class PreparedReport
{
public:
    QString name;            // the report's name, e.g. "frVresult"
    QString caption;         // shown as the preview's title
    // The name of its print job and of a PDF made of it (the title a print queue or a PDF printer shows): the
    // report and what it is of, see ReportJob::Name. The caption when empty.
    QString documentName;
    QSizeF pageSize{210, 297};
    QMarginsF margins{15, 12, 15, 12};
    bool pageSetupAllowed = false;
    // Lays the report out again after the page size or margins changed (page setup); empty when not offered.
    std::function<void(PreparedReport &)> rebuild;
    QList<ReportPage> pages;
    // The pages of a long report, laid out when they are asked for; pages stays empty then.
    std::shared_ptr<ReportPageSource> source;

    // The pages known so far: a long report goes on counting its pages after it is shown (ReportPageSource).
    int pageCount() const;
    // Whether pageCount() is the whole report's.
    bool pagesCounted() const;
    // Whether the report has page `index`, waiting for a long report's count to reach it.
    bool hasPage(int index) const;
    // Page `index` (from 0), laid out now where the report has a source.
    ReportPage page(int index) const;
    QSizeF pageSizeAt(int index) const;
    // documentName, else the caption, else the name.
    QString jobName() const;
    QStringList pageTexts(int page) const;
    QString allText() const;
    QRectF printableArea() const;
};

namespace ReportJob {
// The name of a report's print job: the report, then what it is of where that is known, the record's number or
// the period: "检测结果报表 2512001", "蔬菜农药残留检测结果汇总表 2026-12-01 至 2026-12-14". Several records name the
// first and their count: "检测结果报表 2512001等5份". Blank subjects are left out.
QString Name(const QString &report, const QStringList &subjects);
}  // namespace ReportJob

namespace ReportPaint {
// The font used for an item, sized in pixels for a device of the given resolution (dots per inch).
QFont font(const ReportFont &font, double dpi);
// Paints one page; the painter's device origin is the paper's top-left corner.
void paintPage(QPainter &painter, const ReportPage &page, double dpi);
// Height in mm that a text needs in the given width (wrapped when wrap is set).
double textHeight(const QString &text, const ReportFont &font, double widthMm, bool wrap = true);
double textWidth(const QString &text, const ReportFont &font);
// The report's font families, first choice first: CJK faces whose glyphs all draw, then the fallbacks.
QStringList families();
}  // namespace ReportPaint
