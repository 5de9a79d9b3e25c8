// A 100 KB chromatogram (an enhanced and a Windows metafile of one long trace) drawn into the entry window's
// picture through the decoder program, beside QtSvg drawing the same picture's SVG directly: the difference is the
// cost of decoding in a process of its own.
#include "platform/MetaFile.h"
#include "tests/support/MetafileSamples.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// About 100 KB each.
QByteArray chromatogram(int kind)
{
    return kind == 0 ? MetafileSamples::EnhancedTrace(12400) : MetafileSamples::WindowsTrace(25000, true);
}

void BM_MetafileThroughDecoder(benchmark::State &state)
{
    const QByteArray bytes = chromatogram(int(state.range(0)));
    QImage image(640, 400, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        const QByteArray svg = Metafile::ToSvg(bytes);
        if (svg.isEmpty() || !Metafile::DrawSvg(painter, QRectF(image.rect()), svg)) {
            state.SkipWithError("the picture was not drawn");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetLabel(state.range(0) == 0 ? "emf" : "wmf");
}
BENCHMARK(BM_MetafileThroughDecoder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SvgDrawnDirectly(benchmark::State &state)
{
    const QByteArray bytes = chromatogram(int(state.range(0)));
    const QByteArray svg = Metafile::ToSvg(bytes);
    if (svg.isEmpty()) {
        state.SkipWithError("the decoder gave no SVG");
        return;
    }
    QImage image(640, 400, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        Metafile::DrawSvg(painter, QRectF(image.rect()), svg);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetLabel(state.range(0) == 0 ? "emf" : "wmf");
}
BENCHMARK(BM_SvgDrawnDirectly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    Metafile::SetDecoderProgram(QStringLiteral(QUILLFIELD_METAFILE_DECODER));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
