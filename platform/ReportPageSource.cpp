#include "platform/ReportPageSource.h"

#include <algorithm>

ReportPageSource::ReportPageSource(const PreparedReport &frame, LayoutPart layout)
    : size_(frame.pageSize)
    , margins_(frame.margins)
    , layout_(std::move(layout))
{
}

std::shared_ptr<ReportPageSource> ReportPageSource::Count(const PreparedReport &frame, qsizetype parts,
                                                          LayoutPart layout, const Progress &progress)
{
    std::shared_ptr<ReportPageSource> source(new ReportPageSource(frame, std::move(layout)));
    source->firstPage_.reserve(size_t(parts) + 1);
    for (qsizetype part = 0; part < parts; ++part) {
        QList<ReportPage> pages = source->layOut(part);
        source->firstPage_.push_back(source->firstPage_.back() + int(pages.size()));
        if (source->keptPages_ + pages.size() <= KeptPages)
            source->keep(part, std::move(pages));
        if (progress && !progress(part + 1, parts))
            return nullptr;
    }
    return source;
}

int ReportPageSource::pageCount() const
{
    return firstPage_.back();
}

QList<ReportPage> ReportPageSource::layOut(qsizetype part) const
{
    PreparedReport report;
    report.pageSize = size_;
    report.margins = margins_;
    layout_(report, part);
    return std::move(report.pages);
}

void ReportPageSource::keep(qsizetype part, QList<ReportPage> pages) const
{
    keptPages_ += int(pages.size());
    kept_.push_back({part, std::move(pages), ++uses_});
    // The parts used longest ago go first; the one just laid out stays, however long it is.
    while (keptPages_ > KeptPages && kept_.size() > 1) {
        const auto oldest = std::min_element(kept_.begin(), kept_.end() - 1,
                                             [](const Kept &a, const Kept &b) { return a.used < b.used; });
        keptPages_ -= int(oldest->pages.size());
        kept_.erase(oldest);
    }
}

ReportPage ReportPageSource::page(int index) const
{
    if (index < 0 || index >= pageCount())
        return ReportPage{size_, {}};
    // The part whose pages begin at or before the page; a part without pages is passed over.
    const auto after = std::upper_bound(firstPage_.begin(), firstPage_.end(), index);
    const qsizetype part = qsizetype(after - firstPage_.begin()) - 1;
    const int within = index - firstPage_[size_t(part)];
    const QMutexLocker lock(&mutex_);
    for (Kept &k : kept_)
        if (k.part == part) {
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
    const QMutexLocker lock(&mutex_);
    return keptPages_;
}
