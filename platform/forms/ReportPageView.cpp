/*
 * Lays a prepared report's pages out as one vertical strip measured in millimetres. tops_ holds
 * each page's top plus the total height, and zoom_ turns millimetres into pixels for the scroll
 * bars and painting. reload rebuilds the strip from scratch. While the report is still counting
 * its pages, a timer calls takeCountedPages every 100 ms to append the new ones. User scrolling
 * makes the page under the viewport's middle current, except during scrolls that setCurrentPage or
 * setZoom make themselves; these raise navigating_ so the page they chose is not overwritten.
 */
#include "platform/forms/ReportPageView.h"

#include "platform/ReportDocument.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr double PageGapMm = 5;        // around and between the pages
constexpr double MinZoom = 0.2;        // pixels per mm
constexpr double MaxZoom = 16;
constexpr double ZoomStep = 1.25;
constexpr double MmPerInchOfView = 25.4;
constexpr int CountLookEvery = 100;  // ms between two looks at a count that goes on
}  // namespace

ReportPageView::ReportPageView(const PreparedReport &report, QWidget *parent)
    : QAbstractScrollArea(parent)
    , report_(report)
{
    setFocusPolicy(Qt::StrongFocus);
    // A bar that comes and goes would change the width a fitted page takes, and so the need for the bar.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    counting_ = new QTimer(this);
    counting_->setInterval(CountLookEvery);
    connect(counting_, &QTimer::timeout, this, &ReportPageView::takeCountedPages);
    reload();
}

int ReportPageView::pageCount() const
{
    return int(tops_.size()) - 1;
}

int ReportPageView::toPixels(double mm) const
{
    return int(std::lround(mm * zoom_));
}

void ReportPageView::reload()
{
    // With two 297 mm pages, tops_ becomes 5, 307, 609; the last entry is the strip's full height,
    // hence pageCount() is size minus one.
    tops_.assign(1, PageGapMm);
    widestMm_ = 0;
    if (report_.pagesCounted())
        counting_->stop();
    else
        counting_->start();
    const int n = report_.pageCount();
    for (int i = 0; i < n; ++i) {
        const QSizeF size = report_.pageSizeAt(i);
        tops_.push_back(tops_.back() + size.height() + PageGapMm);
        widestMm_ = std::max(widestMm_, size.width());
    }
    // The current page survives a reload, clamped to the new count; e.g. page 12 of a report now
    // laid out on 8 pages becomes page 8.
    const int page = n == 0 ? 0 : std::clamp(current_, 1, n);
    current_ = page;
    applyFit();
    updateScrollBars();
    if (page > 0)
        setCurrentPage(page);
    viewport()->update();
    emit pageChanged();
}

void ReportPageView::takeCountedPages()
{
    if (report_.pagesCounted())
        counting_->stop();
    const int n = report_.pageCount();
    if (n == pageCount())
        return;
    // The fit zoom is recomputed only when a new page is wider, so pages arriving below leave the
    // view unchanged.
    const double widest = widestMm_;
    for (int i = pageCount(); i < n; ++i) {
        const QSizeF size = report_.pageSizeAt(i);
        tops_.push_back(tops_.back() + size.height() + PageGapMm);
        widestMm_ = std::max(widestMm_, size.width());
    }
    {
        // The pages in sight stay where they are: the new ones come below them.
        const QScopedValueRollback keep(navigating_, true);
        if (widestMm_ != widest)
            applyFit();
        updateScrollBars();
    }
    // The first pages to arrive in an empty view make page 1 current. setCurrentPage repaints and
    // signals by itself, hence the early return.
    if (current_ == 0) {
        setCurrentPage(1);
        return;
    }
    viewport()->update();
    emit pageChanged();
}

void ReportPageView::setCurrentPage(int page)
{
    const int n = pageCount();
    if (n == 0)
        return;
    page = std::clamp(page, 1, n);
    const QScopedValueRollback keep(navigating_, true);
    current_ = page;
    if (fit_ == Fit::Page)
        applyFit();
    // Scrolling to the page's top minus one gap shows the gap above it; page 1 lands at scroll
    // position 0.
    const double top = (tops_[size_t(page) - 1] - PageGapMm) * zoom_;
    // A long report at high zoom can exceed int pixels, so the position is capped at INT_MAX.
    verticalScrollBar()->setValue(int(std::min<double>(INT_MAX, std::lround(top))));
    viewport()->update();
    emit pageChanged();
}

void ReportPageView::setCurrent(int page)
{
    if (page == current_)
        return;
    current_ = page;
    emit pageChanged();
}

int ReportPageView::pageInSight() const
{
    const int n = pageCount();
    if (n == 0)
        return -1;
    const QScrollBar *bar = verticalScrollBar();
    // At the bottom, a short last page may never reach the middle of the view, yet it counts as
    // the one in sight.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        return n - 1;
    const double middleMm = (bar->value() + viewport()->height() / 2.0) / zoom_;
    const auto end = tops_.begin() + n;
    // upper_bound finds the first top below the middle, and the page before it holds the middle;
    // with tops 5, 307, 609 and a middle at 400 mm it gives the second page (index 1).
    const auto after = std::upper_bound(tops_.begin(), end, middleMm);
    return std::clamp(int(after - tops_.begin()) - 1, 0, n - 1);
}

void ReportPageView::setZoom(double pixelsPerMm, Fit fit)
{
    fit_ = fit;
    const double zoom = std::clamp(pixelsPerMm, MinZoom, MaxZoom);
    // fit_ is stored before this return, so choosing a fit mode takes effect even when the zoom
    // already matches.
    if (zoom == zoom_)
        return;
    // The point at the top left stays where it is in the pages.
    const double topMm = verticalScrollBar()->value() / zoom_;
    const double leftMm = horizontalScrollBar()->value() / zoom_;
    zoom_ = zoom;
    const QScopedValueRollback keep(navigating_, true);
    updateScrollBars();
    verticalScrollBar()->setValue(int(std::min<double>(INT_MAX, std::lround(topMm * zoom_))));
    horizontalScrollBar()->setValue(int(std::lround(leftMm * zoom_)));
    viewport()->update();
}

void ReportPageView::applyFit()
{
    const QSize area = viewport()->size();
    // The widest page plus both side gaps fills the viewport width minus one pixel; e.g. 845 px
    // for a 210 mm page gives 844 / 220 ≈ 3.84 px/mm.
    const double widthZoom = (area.width() - 1) / (widestMm_ + 2 * PageGapMm);
    if (fit_ == Fit::Width && widestMm_ > 0) {
        setZoom(widthZoom, Fit::Width);
    } else if (fit_ == Fit::Page && current_ > 0) {
        const double pageMm = report_.pageSizeAt(current_ - 1).height();
        // The smaller of the width and height zooms lets the whole current page fit.
        setZoom(std::min(widthZoom, (area.height() - 1) / (pageMm + 2 * PageGapMm)), Fit::Page);
    }
}

void ReportPageView::zoomIn()
{
    setZoom(zoom_ * ZoomStep, Fit::None);
}

void ReportPageView::zoomOut()
{
    setZoom(zoom_ / ZoomStep, Fit::None);
}

void ReportPageView::fitToWidth()
{
    fit_ = Fit::Width;
    applyFit();
}

void ReportPageView::fitInView()
{
    fit_ = Fit::Page;
    setCurrentPage(current_);
}

void ReportPageView::updateScrollBars()
{
    const QSize area = viewport()->size();
    const double height = tops_.back() * zoom_;
    const int width = toPixels(widestMm_ + 2 * PageGapMm);
    QScrollBar *v = verticalScrollBar();
    // The vertical range is the strip height minus the viewport, kept between 0 and INT_MAX.
    v->setRange(0, int(std::clamp<double>(std::ceil(height) - area.height(), 0, INT_MAX)));
    v->setPageStep(area.height());
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, std::max(0, width - area.width()));
    h->setPageStep(area.width());
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The page is taken before applyFit, whose zoom change can scroll the view.
    const int page = current_;
    applyFit();
    updateScrollBars();
    // Another size keeps the page the operator was on.
    if (page > 0 && pageInSight() + 1 != page) {
        setCurrentPage(page);
    }
}

void ReportPageView::scrollContentsBy(int, int)
{
    viewport()->update();
    // Only scrolls the operator makes move the current page.
    if (!navigating_)
        setCurrent(pageInSight() + 1);
}

void ReportPageView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(current_ + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(current_ - 1);
        return;
    case Qt::Key_Home:
        setCurrentPage(1);
        return;
    case Qt::Key_End:
        setCurrentPage(pageCount());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, palette().color(QPalette::Dark));
    const int n = pageCount();
    if (n == 0)
        return;
    const int contentWidth = toPixels(widestMm_ + 2 * PageGapMm);
    // A strip narrower than the view is centred; a wider one follows the horizontal scroll bar.
    const int left = contentWidth < area.width() ? (area.width() - contentWidth) / 2 : -horizontalScrollBar()->value();
    const double scrolled = verticalScrollBar()->value();
    // The first page whose bottom lies below the top of the view; pages are painted until one starts below it.
    const double topMm = scrolled / zoom_;
    int i = std::clamp(int(std::upper_bound(tops_.begin(), tops_.begin() + n, topMm) - tops_.begin()) - 1, 0, n - 1);
    for (; i < n; ++i) {
        const double y = tops_[size_t(i)] * zoom_ - scrolled;
        if (y >= area.height())
            break;
        const ReportPage page = report_.page(i);
        // Narrower pages are centred within the widest page's column.
        const QRect paper(left + toPixels(PageGapMm + (widestMm_ - page.size.width()) / 2), int(std::lround(y)),
                          toPixels(page.size.width()), toPixels(page.size.height()));
        painter.fillRect(paper.translated(2, 2), palette().color(QPalette::Shadow));
        painter.fillRect(paper, Qt::white);
        painter.save();
        painter.setClipRect(paper);
        painter.translate(paper.topLeft());
        // zoom_ in pixels per mm times 25.4 gives the dots per inch that paintPage takes.
        ReportPaint::paintPage(painter, page, zoom_ * MmPerInchOfView);
        painter.restore();
    }
}
