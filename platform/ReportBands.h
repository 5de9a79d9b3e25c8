#pragma once
// Bands in the manner of a report designer: a band is a strip of items as wide as the printable area; the writer
// stacks bands down the page, starts a new page when the next band does not fit and repeats the page and column
// headers there. Texts that wrap make their band taller; cells marked to stretch take the height of their band, so
// a framed table row stays closed. Groups and summaries are bands the caller adds where its data changes.
#include "platform/ReportDocument.h"

#include <functional>

class Band
{
public:
    explicit Band(double minHeight = 0)
        : height_(minHeight)
    {
    }

    // A text at (x, y) inside the band, w wide and at least h high; grows with wrapped text. Returns the item's
    // index for later adjustments.
    int text(double x, double y, double w, double h, const QString &text, const ReportFont &font = {},
             int align = 0x0001 | 0x0080, int frame = ReportFrame::None, bool wrap = true);
    // A table cell on the band's top: stretched to the band's final height, framed on all sides by default.
    int cell(double x, double w, const QString &text, const ReportFont &font = {}, int align = 0x0004 | 0x0080,
             int frame = ReportFrame::All, double minHeight = 7);
    void line(double x1, double y1, double x2, double y2, double pen = 0.2);
    void rect(double x, double y, double w, double h, bool filled = false, double pen = 0.2);
    void picture(double x, double y, double w, double h, const QImage &image);
    // A chart with its data, its picture drawn by the installed renderer.
    void chart(double x, double y, double w, double h, const ReportChart &chart);
    // Adds items already positioned relative to the band (bar codes).
    void add(const QList<ReportItem> &items);

    double height() const { return height_; }
    void setHeight(double h) { height_ = h; }
    // Items with the band's final height applied to stretched cells.
    QList<ReportItem> items() const;
    ReportItem &item(int index) { return items_[index]; }

private:
    void grow(const QRectF &r);
    QList<ReportItem> items_;
    QList<int> stretched_;
    double height_;
};

class BandWriter
{
public:
    // The first page starts with the first band, so the headers may be set after construction.
    explicit BandWriter(PreparedReport &report);

    // Repeated on every page. The page footer's texts may hold "[PAGE#]" and "[TOTALPAGES]".
    std::function<Band(int pageNumber)> pageHeader;
    std::function<Band(int pageNumber)> pageFooter;
    std::function<Band()> columnHeader;

    // Adds a band at the current position; a band that does not fit starts a new page first (a band taller than
    // a whole page is placed anyway).
    void add(const Band &band);
    void newPage();
    // Space left above the page footer, in mm.
    double freeSpace() const;
    double width() const;
    // Repeats a blank band while more than keepFree mm remain, so that a table fills its page.
    void fillPage(const Band &blank, double keepFree);
    // Places the page footers and replaces the page-number marks. Call once at the end.
    void finish();

private:
    void startPage();
    void place(const Band &band);
    PreparedReport &report_;
    double y_ = 0;
    double footerHeight_ = 0;
    bool pageFresh_ = true;
    bool headerOpen_ = false;
};

// Labels of one size placed in a grid across and down the page, page after page.
class LabelGrid
{
public:
    LabelGrid(PreparedReport &report, QSizeF label, int columns, double gapX = 2, double gapY = 2);
    void add(const Band &label);
    // The labels a page holds.
    int perPage() const { return perPage_; }

private:
    PreparedReport &report_;
    QSizeF label_;
    int columns_;
    double gapX_, gapY_;
    int index_ = 0;
    int perPage_ = 1;
};
