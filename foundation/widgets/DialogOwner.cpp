/*
 * Picks the window a dialog opens over by trying the most specific shown window first and widening
 * step by step. A visible modal window wins outright. Otherwise the active window is taken, or the
 * work area's main window in its place, or else the first shown top-level window.
 */
#include "foundation/widgets/DialogOwner.h"

#include "foundation/widgets/MdiHost.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
bool shownWindow(const QWidget *w)
{
    return w && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
}
}  // namespace

namespace DialogOwner {

QWidget *Current()
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    QMdiArea *area = MdiHost::area();
    QWidget *window = QApplication::activeWindow();
    // A hidden active window, such as one that is closing, is passed over in favour of the work
    // area's window when that is shown.
    if (!window || !window->isVisible())
        window = area && shownWindow(area->window()) ? area->window() : nullptr;
    if (!window)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (shownWindow(w))
                return w;
    // Only inside the work area's own window does the active, visible MDI child's widget replace
    // the frame.
    if (area && window == area->window())
        if (QMdiSubWindow *sub = area->activeSubWindow(); sub && sub->isVisible() && sub->widget())
            return sub->widget();
    return window;
}

QWidget *Of(QWidget *given)
{
    return given ? given : Current();
}

}  // namespace DialogOwner
