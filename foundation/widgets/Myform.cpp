/*
 * Scales a form built for a screen 1024 pixels wide to another width by multiplying by width/1024:
 * first the form's font, then every child placed by position at any depth, and last the form's own
 * size. The one-argument overload takes the width of the form's screen, or of the primary screen
 * when the form has none, and passes it to the two-argument one.
 */
#include "foundation/widgets/Myform.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace {

int scaled(int value, int screenWidth)
{
    // Integer arithmetic truncates: 100 becomes 125 at width 1280 (128000/1024), and 133 at width
    // 1366 (136600/1024 is about 133.4).
    return value * screenWidth / 1024;
}

// Widgets placed by position (not by a layout) move and grow with the form; laid-out ones follow their layout.
void scaleChildren(QWidget *parent, int screenWidth)
{
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        // A widget that the parent's layout manages is left to the layout; the recursion below
        // still scales that widget's own children.
        if (!parent->layout() || parent->layout()->indexOf(w) < 0) {
            const QRect g = w->geometry();
            w->setGeometry(scaled(g.x(), screenWidth), scaled(g.y(), screenWidth), scaled(g.width(), screenWidth),
                           scaled(g.height(), screenWidth));
        }
        scaleChildren(w, screenWidth);
    }
}

}  // namespace

void Myform::ScaleToScreen(QWidget *form)
{
    if (!form)
        return;
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (screen)
        ScaleToScreen(form, screen->geometry().width());
}

void Myform::ScaleToScreen(QWidget *form, int screenWidth)
{
    if (!form || screenWidth <= 0)
        return;
    // Nothing changes when scaling leaves the width as it is, as at width 1024, or for a form 10
    // wide at width 1050 (10500/1024 truncates to 10).
    if (scaled(form->width(), screenWidth) == form->width())
        return;
    QFont font = form->font();
    // A point size is scaled in floating point; a pixel size is scaled in integers and kept at 1
    // or more.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * screenWidth / 1024.0);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, scaled(font.pixelSize(), screenWidth)));
    form->setFont(font);
    scaleChildren(form, screenWidth);
    form->resize(scaled(form->width(), screenWidth), scaled(form->height(), screenWidth));
}
