// The report preview on a report of one page and of a hundred thousand (a year's certificates): from the preview's
// making to its first page drawn, and End to the last page drawn. `rss_growth_mb` is the growth of resident memory
// that the first open preview of the run holds beyond the report itself (later ones reuse what it freed). A report
// of a hundred thousand pages laid out when they are shown goes to pages far from the ones it keeps, each laid out
// (its texts measured) and drawn.
#include "platform/HeapPolicy.h"
#include "platform/ReportDocument.h"
#include "platform/ReportPageSource.h"
#include "platform/ReportRows.h"
#include "platform/forms/ReportPageView.h"
#include "platform/forms/ReportPreview.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <map>

namespace {

// A certificate-like page: a title, a frame and a few dozen texts in rows.
PreparedReport certificates(int count)
{
    ReportPage page;
    auto text = [&page](double x, double y, const QString &t) {
        ReportItem item;
        item.rect = QRectF(x, y, 80, 7);
        item.text = t;
        item.frame = ReportFrame::All;
        page.items.append(item);
    };
    text(60, 20, QStringLiteral("检测结果报告单"));
    for (int row = 0; row < 20; ++row) {
        text(20, 40 + row * 10, QStringLiteral("项目 %1").arg(row));
        text(100, 40 + row * 10, QStringLiteral("合格 %1.%2").arg(row).arg(row * 7 % 10));
    }
    PreparedReport report;
    report.caption = QStringLiteral("检测结果报表");
    for (int i = 0; i < count; ++i)
        report.pages.append(page);  // shared: the report's own memory stays out of the growth measured
    return report;
}

// The same certificate-like page laid out with bands, its texts measured, when it is shown.
PreparedReport laidOutWhenShown(int count)
{
    PreparedReport report;
    report.caption = QStringLiteral("检测结果报表");
    report.source = ReportPageSource::Start(report, count, [](PreparedReport &r, qsizetype part) {
        BandWriter w(r);
        w.add(ReportRows::textLine(w.width(), QStringLiteral("检测结果报告单"), ReportFont::of(16, true)));
        for (int row = 0; row < 20; ++row)
            w.add(ReportRows::tableRow({80, 80}, {QStringLiteral("项目 %1").arg(row),
                                                  QStringLiteral("合格 %1.%2").arg(part % 97).arg(row)}));
        w.finish();
    });
    report.source->waitCounted();
    return report;
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

void BM_PreviewOpen(benchmark::State &state)
{
    PreparedReport report = certificates(int(state.range(0)));
    static std::map<int64_t, double> firstGrowth;
    for (auto _ : state) {
        const double before = residentMb();
        TfrmReportPreview preview(report);
        preview.show();
        const QImage first = preview.previewWidget()->viewport()->grab().toImage();
        benchmark::DoNotOptimize(first.constBits());
        firstGrowth.try_emplace(state.range(0), residentMb() - before);
    }
    state.counters["rss_growth_mb"] = firstGrowth[state.range(0)];
}

void BM_PreviewToLastPage(benchmark::State &state)
{
    PreparedReport report = certificates(int(state.range(0)));
    TfrmReportPreview preview(report);
    preview.show();
    ReportPageView *view = preview.previewWidget();
    for (auto _ : state) {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(view, &end);
        const QImage last = view->viewport()->grab().toImage();
        benchmark::DoNotOptimize(last.constBits());
        state.PauseTiming();
        view->setCurrentPage(1);
        state.ResumeTiming();
    }
}

void BM_PreviewFarPage(benchmark::State &state)
{
    PreparedReport report = laidOutWhenShown(int(state.range(0)));
    TfrmReportPreview preview(report);
    preview.show();
    ReportPageView *view = preview.previewWidget();
    int page = 1;
    for (auto _ : state) {
        page = (page + 7919) % view->pageCount() + 1;
        view->setCurrentPage(page);
        const QImage shown = view->viewport()->grab().toImage();
        benchmark::DoNotOptimize(shown.constBits());
    }
}

}  // namespace

BENCHMARK(BM_PreviewOpen)->Arg(1)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewToLastPage)->Arg(1)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFarPage)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    HeapPolicy::ShareOneHeap();  // as the program runs
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
