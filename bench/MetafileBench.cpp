// Chromatograms drawn into the entry window's picture (640 x 400) by DrawMetafileFile, the entry's call, through
// the helper program: an empty picture (the cost of the helper itself), 100 KB pictures of one long trace (an
// enhanced and a Windows metafile), and the largest picture the helper accepts (line records whose SVG just fits
// its bound), which must stay well within the time limit of one picture.
#include "platform/HeapPolicy.h"
#include "platform/MetaFile.h"
#include "tests/support/MetafileSamples.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

enum Picture { Empty, EnhancedTrace, WindowsTrace, LargestAccepted };

bool accepted(int records)
{
    return !Metafile::Render(MetafileSamples::EnhancedLines(records), QSize(640, 400)).isNull();
}

// The most line records the helper still draws, by halving the range between one accepted and one refused.
int largestAcceptedRecords()
{
    static const int records = [] {
        int low = 1000, high = int(Metafile::MaxPictureBytes / 16);
        if (!accepted(low) || accepted(high))
            return 0;
        while (high - low > 1) {
            const int middle = (low + high) / 2;
            (accepted(middle) ? low : high) = middle;
        }
        return low;
    }();
    return records;
}

QByteArray picture(int kind)
{
    switch (kind) {
    case Empty:
        return MetafileSamples::EnhancedLines(0);
    case EnhancedTrace:
        return MetafileSamples::EnhancedTrace(12400);  // about 100 KB
    case WindowsTrace:
        return MetafileSamples::WindowsTrace(25000, true);  // about 100 KB
    default:
        return MetafileSamples::EnhancedLines(largestAcceptedRecords());
    }
}

void BM_DrawMetafileFile(benchmark::State &state)
{
    static const char *const labels[] = {"empty", "emf trace", "wmf trace", "largest accepted"};
    const QByteArray bytes = picture(int(state.range(0)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("picture.emf"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    out.close();
    QImage image(640, 400, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        // The empty picture is drawn too: transparent pixels.
        if (!DrawMetafileFile(painter, QRectF(image.rect()), file)) {
            state.SkipWithError("the picture was not drawn");
            break;
        }
    }
    state.SetLabel(std::string(labels[state.range(0)]) + ", " + std::to_string(bytes.size() / 1024) + " KB");
}
BENCHMARK(BM_DrawMetafileFile)
    ->Arg(Empty)
    ->Arg(EnhancedTrace)
    ->Arg(WindowsTrace)
    ->Arg(LargestAccepted)
    ->UseRealTime()  // the work is the helper's
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    HeapPolicy::ShareOneHeap();  // as the program runs
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    Metafile::SetDecoderProgram(QStringLiteral(QUILLFIELD_METAFILE_DECODER));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
