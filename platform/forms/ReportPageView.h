#pragma once
// The pages of a prepared report one below the other, as the preview shows them. Only the pages in sight are
// painted, straight from the report's items as the printer paints them (a long report lays them out as they are
// asked for), so a report of a hundred thousand pages opens and scrolls as one of a single page does and holds
// nothing per page but its place.
//
// PageUp and PageDown go to the previous and the next page, Home and End to the first and the last one; the arrows
// and the wheel scroll.
#include <QAbstractScrollArea>
#include <vector>

class PreparedReport;
class QTimer;

class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit ReportPageView(const PreparedReport &report, QWidget *parent = nullptr);

    // The report's pages changed (laid out again for another paper): places them anew.
    void reload();

    // The pages placed: a long report's pages as far as they are counted, more as its count goes on.
    int pageCount() const;
    // From 1; 0 when the report has no page.
    int currentPage() const { return current_; }
    // Scrolls the page's top into sight; a page outside the report goes to the nearest one.
    void setCurrentPage(int page);

    void zoomIn();
    void zoomOut();
    // The widest page fills the width; the current page fits the window whole.
    void fitToWidth();
    void fitInView();

signals:
    // The current page or the number of pages changed.
    void pageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Fit { None, Width, Page };

    // Places the pages counted since the last look; stops looking once the count has ended.
    void takeCountedPages();
    void setZoom(double pixelsPerMm, Fit fit);
    void applyFit();
    void updateScrollBars();
    // The page (from 0) under the viewport's middle, the last one when scrolled to the end.
    int pageInSight() const;
    void setCurrent(int page);
    int toPixels(double mm) const;

    const PreparedReport &report_;
    QTimer *counting_ = nullptr;  // looks for more pages while the report counts them
    std::vector<double> tops_;  // each page's top in mm from the top of the first gap; one more: the whole height
    double widestMm_ = 0;
    double zoom_ = 1;           // pixels per mm
    Fit fit_ = Fit::Width;
    int current_ = 0;
    bool navigating_ = false;   // a scroll made by setCurrentPage keeps the page it went to
};
