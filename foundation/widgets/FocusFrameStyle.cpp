/*
 * Wraps the application's style in a proxy that lets the base style draw every control. After a
 * focused item view's shaped frame, the proxy adds a one-pixel rectangle in the highlight colour
 * along its edge.
 */
#include "foundation/widgets/FocusFrameStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

class FocusFrame : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        // Other elements, unfocused frames and widgets that are not item views get only the base
        // style's drawing.
        if (element != CE_ShapedFrame || !(option->state & State_HasFocus) ||
            !qobject_cast<const QAbstractItemView *>(widget))
            return;
        painter->save();
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        // The rectangle is shrunk by one on the right and bottom so that the one-pixel pen stays
        // inside the frame's rect.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

}  // namespace

namespace FocusFrameStyle {

void Install(QApplication *application)
{
    // An installed proxy is recognised by its type, so repeated calls never stack proxies.
    if (dynamic_cast<FocusFrame *>(application->style()))
        return;
    // The proxy takes the application's present style as its base.
    QApplication::setStyle(new FocusFrame);
}

}  // namespace FocusFrameStyle
