#pragma once
// The pages of a long report (a year's certificates, a sheet of labels for every result), laid out when they are
// asked for. The report is made of parts (a row's certificate, a record, a sheet of labels), each of which begins a
// page of its own and is laid out alone, so that page N is its part laid out from the report's data. The source
// lays the first parts out at once and counts the pages of the others on a thread of its own, keeping only where
// each part begins: the preview opens on the first pages while the count goes on, and takes the others as they are
// counted. The pages of the parts asked for last are kept, never more than KeptPages of them but for one part
// longer than that. Painting, printing and saving a report of a hundred thousand pages so hold the report's data
// and a few pages.
#include "platform/ReportDocument.h"

#include <QMutex>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class ReportPageSource
{
public:
    // Lays part `part` out alone into `report`: pages empty, the page size and margins of the report. Called on the
    // counting thread as well as where a page is asked for.
    using LayoutPart = std::function<void(PreparedReport &report, qsizetype part)>;

    static constexpr int KeptPages = 64;

    // Lays out the first parts of a report of `frame`'s paper, as many as KeptPages hold, and keeps them (the
    // preview shows them first); the others are counted from there on the source's thread.
    static std::shared_ptr<ReportPageSource> Start(const PreparedReport &frame, qsizetype parts, LayoutPart layout);
    ~ReportPageSource();
    ReportPageSource(const ReportPageSource &) = delete;
    ReportPageSource &operator=(const ReportPageSource &) = delete;

    // The pages counted so far: the report's once counted() holds.
    int pageCount() const;
    bool counted() const;
    void waitCounted() const;
    // Whether the report has the page, waiting for the count to reach it.
    bool hasPage(int index) const;
    QSizeF pageSize() const { return size_; }
    // Waits for the count to reach the page; a page outside the report is a blank one.
    ReportPage page(int index) const;
    // The pages held now.
    int keptPages() const;

private:
    struct Kept {
        qsizetype part;
        QList<ReportPage> pages;
        quint64 used;
    };

    ReportPageSource(const PreparedReport &frame, qsizetype parts, LayoutPart layout);
    QList<ReportPage> layOut(qsizetype part) const;
    void keep(qsizetype part, QList<ReportPage> pages) const;
    void counts(qsizetype part, int pages);
    void countRest();
    // Waits until the count has reached the page or ended.
    void waitFor(int index) const;

    QSizeF size_;
    QMarginsF margins_;
    LayoutPart layout_;
    const qsizetype parts_;
    // Where each part's pages begin, and one more: where the last ends. Sized at once, written by the count below
    // countedParts_ and read there.
    std::vector<int> firstPage_;
    std::atomic<qsizetype> countedParts_{0};
    std::atomic_bool stop_{false};
    mutable std::mutex countMutex_;
    mutable std::condition_variable countedMore_;
    mutable std::multiset<int> awaited_;  // the pages waited for: the count wakes their waiters once it has them
    std::thread counter_;

    mutable QMutex keptMutex_;
    mutable std::vector<Kept> kept_;
    mutable int keptPages_ = 0;
    mutable quint64 uses_ = 0;
};
