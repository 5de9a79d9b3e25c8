/*
 * Keeps one process-wide chart renderer in an atomic pointer and draws charts through it, turning
 * a size in millimetres into pixels first.
 */
#include "platform/ReportChart.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<ChartRenderer *> currentRenderer{nullptr};
}  // namespace

ChartRenderer::~ChartRenderer() = default;

ChartRenderer *ChartRenderer::installed()
{
    return currentRenderer.load();
}

void ChartRenderer::install(ChartRenderer *renderer)
{
    currentRenderer = renderer;
}

QImage ChartRenderer::draw(const ReportChart &chart, const QSizeF &mm, double dpi)
{
    ChartRenderer *renderer = currentRenderer.load();
    if (!renderer || mm.isEmpty())
        return {};
    // Millimetres to pixels: 80 mm at 200 dpi is 80*200/25.4 ≈ 629.9, rounded to 630.
    const QSize pixels(int(std::lround(mm.width() * dpi / 25.4)), int(std::lround(mm.height() * dpi / 25.4)));
    return renderer->render(chart, pixels);
}
