#pragma once
// The pages of a long report (a year's certificates, a sheet of labels for every result), laid out when they are
// asked for. The report is made of parts (a row's certificate, a sheet of labels), each of which begins a page of
// its own and is laid out alone, so that page N is its part laid out from the report's data. Made once, the source
// lays every part out to count its pages and keeps only where each part begins; the pages of the parts asked for
// last are kept, never more than KeptPages of them but for one part longer than that. Painting, printing and saving
// a report of a hundred thousand pages so hold the report's data and a few pages.
#include "platform/ReportDocument.h"

#include <QMutex>
#include <functional>
#include <memory>
#include <vector>

class ReportPageSource
{
public:
    // Lays part `part` out alone into `report`: pages empty, the page size and margins of the report.
    using LayoutPart = std::function<void(PreparedReport &report, qsizetype part)>;
    // Told after each part counted (how many of how many); false stops the count.
    using Progress = std::function<bool(qsizetype counted, qsizetype parts)>;

    static constexpr int KeptPages = 64;

    // Counts the pages of the parts of a report of `frame`'s paper; nothing when `progress` stopped the count. The
    // pages of the first parts are kept as they are laid out: the preview shows them first.
    static std::shared_ptr<ReportPageSource> Count(const PreparedReport &frame, qsizetype parts, LayoutPart layout,
                                                   const Progress &progress = {});

    int pageCount() const;
    QSizeF pageSize() const { return size_; }
    // A page outside the report is a blank one.
    ReportPage page(int index) const;
    // The pages held now.
    int keptPages() const;

private:
    struct Kept {
        qsizetype part;
        QList<ReportPage> pages;
        quint64 used;
    };

    ReportPageSource(const PreparedReport &frame, LayoutPart layout);
    QList<ReportPage> layOut(qsizetype part) const;
    void keep(qsizetype part, QList<ReportPage> pages) const;

    QSizeF size_;
    QMarginsF margins_;
    LayoutPart layout_;
    std::vector<int> firstPage_{0};  // of each part; one more: the number of pages
    mutable QMutex mutex_;
    mutable std::vector<Kept> kept_;
    mutable int keptPages_ = 0;
    mutable quint64 uses_ = 0;
};
