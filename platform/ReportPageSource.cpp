/*
 * Serves the pages of a report made of parts that are laid out one at a time. The first parts are
 * laid out and kept at once, and the rest are counted on a background thread. The count fills
 * firstPage_ part by part and publishes its progress through countedParts_, while readers block in
 * waitFor until their page is counted or the count ends. page() maps a page to its part through
 * firstPage_, then takes that part from the kept ones or lays it out again and keeps it. The
 * destructor sets stop_ and joins the thread, which holds a plain pointer to the source.
 */
#include "platform/ReportPageSource.h"

#include <QtGlobal>
#include <algorithm>
#include <climits>
#include <exception>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// The nice value given to the counting thread.
constexpr int CountNice = 10;
}

ReportPageSource::ReportPageSource(const PreparedReport &frame, qsizetype parts, LayoutPart layout)
    : size_(frame.pageSize)
    , margins_(frame.margins)
    , layout_(std::move(layout))
    , parts_(parts)
    , firstPage_(size_t(parts) + 1, 0)
{
}

std::shared_ptr<ReportPageSource> ReportPageSource::Start(const PreparedReport &frame, qsizetype parts,
                                                          LayoutPart layout)
{
    std::shared_ptr<ReportPageSource> source(new ReportPageSource(frame, parts, std::move(layout)));
    // The loop stops once the kept pages reach KeptPages, so keep() evicts nothing here, and each
    // part laid out is counted as well.
    for (qsizetype part = 0; part < parts && source->keptPages_ < KeptPages; ++part) {
        QList<ReportPage> pages = source->layOut(part);
        source->counts(part, int(pages.size()));
        source->keep(part, std::move(pages));
    }
    // The thread is started only when parts remain uncounted; its plain pointer stays valid
    // because the destructor joins the thread.
    if (!source->counted())
        source->counter_ = std::thread([counting = source.get()] { counting->countRest(); });
    return source;
}

ReportPageSource::~ReportPageSource()
{
    // countRest checks stop_ before each part, so the join waits at most for the part being laid
    // out.
    stop_ = true;
    if (counter_.joinable())
        counter_.join();
}

QList<ReportPage> ReportPageSource::layOut(qsizetype part) const
{
    // Each call builds a fresh report and only reads members, so both threads may run it.
    PreparedReport report;
    report.pageSize = size_;
    report.margins = margins_;
    layout_(report, part);
    return std::move(report.pages);
}

void ReportPageSource::counts(qsizetype part, int pages)
{
    // The entry is written before the release store below, so a reader that acquires countedParts_
    // also sees it.
    firstPage_[size_t(part) + 1] = firstPage_[size_t(part)] + pages;
    bool reached = false;
    {
        const std::lock_guard lock(countMutex_);
        countedParts_.store(part + 1, std::memory_order_release);
        // Waiters are woken only once the smallest awaited page lies within the counted pages, not
        // after every part.
        reached = !awaited_.empty() && *awaited_.begin() < firstPage_[size_t(part) + 1];
    }
    if (reached)
        countedMore_.notify_all();
}

void ReportPageSource::countRest()
{
    // The count gives way to the window (its first page, its scrolling) where both want the processor.
    setpriority(PRIO_PROCESS, id_t(gettid()), CountNice);
    try {
        for (qsizetype part = countedParts_; part < parts_ && !stop_; ++part)
            counts(part, int(layOut(part).size()));
    } catch (const std::exception &e) {
        qWarning("report pages: the count stopped: %s", e.what());
    }
    // A count that ended early leaves the report the pages it counted.
    {
        const std::lock_guard lock(countMutex_);
        // Set under the mutex so that a waiter which has just found counted() false cannot miss
        // the wake-up below.
        stop_ = true;
    }
    countedMore_.notify_all();
}

bool ReportPageSource::counted() const
{
    return countedParts_.load(std::memory_order_acquire) == parts_ || stop_;
}

int ReportPageSource::pageCount() const
{
    return firstPage_[size_t(countedParts_.load(std::memory_order_acquire))];
}

void ReportPageSource::waitFor(int index) const
{
    const auto reached = [&] { return index < pageCount() || counted(); };
    std::unique_lock lock(countMutex_);
    if (reached())
        return;
    // The page is registered so counts() knows it is awaited; a multiset, since several threads
    // may wait for the same page.
    const auto awaiting = awaited_.insert(index);
    countedMore_.wait(lock, reached);
    awaited_.erase(awaiting);
}

void ReportPageSource::waitCounted() const
{
    // No page index reaches INT_MAX, so this returns only once counted() holds.
    waitFor(INT_MAX);
}

bool ReportPageSource::hasPage(int index) const
{
    if (index < 0)
        return false;
    waitFor(index);
    return index < pageCount();
}

void ReportPageSource::keep(qsizetype part, QList<ReportPage> pages) const
{
    keptPages_ += int(pages.size());
    // uses_ rises at each keep or lookup, so a smaller used value marks a part touched longer ago.
    kept_.push_back({part, std::move(pages), ++uses_});
    // The parts used longest ago go first; the one just laid out stays, however long it is.
    while (keptPages_ > KeptPages && kept_.size() > 1) {
        // end() - 1 keeps the part just added out of the search. Example: 60 pages kept plus a
        // part of 10 makes 70, so the least recently used part goes, and others too while the
        // total is still over 64.
        const auto oldest = std::min_element(kept_.begin(), kept_.end() - 1,
                                             [](const Kept &a, const Kept &b) { return a.used < b.used; });
        keptPages_ -= int(oldest->pages.size());
        kept_.erase(oldest);
    }
}

ReportPage ReportPageSource::page(int index) const
{
    if (!hasPage(index))
        return ReportPage{size_, {}};
    // The last part whose pages begin at or before the page (a part without pages is passed over).
    const qsizetype counted = countedParts_.load(std::memory_order_acquire);
    const auto begin = firstPage_.begin();
    // Example: with firstPage_ {0, 3, 3, 5}, page 3 makes upper_bound find the 5, giving part 2
    // and page 0 within it, so part 1 is skipped.
    const qsizetype part = qsizetype(std::upper_bound(begin, begin + counted + 1, index) - begin) - 1;
    const int within = index - firstPage_[size_t(part)];
    const QMutexLocker lock(&keptMutex_);
    for (Kept &k : kept_)
        if (k.part == part) {
            // Marks the part as just used, so it is evicted last.
            k.used = ++uses_;
            return k.pages.value(within, ReportPage{size_, {}});
        }
    QList<ReportPage> pages = layOut(part);
    const ReportPage page = pages.value(within, ReportPage{size_, {}});
    keep(part, std::move(pages));
    return page;
}

int ReportPageSource::keptPages() const
{
    const QMutexLocker lock(&keptMutex_);
    return keptPages_;
}
