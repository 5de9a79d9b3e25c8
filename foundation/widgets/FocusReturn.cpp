#include "foundation/widgets/FocusReturn.h"

#include "foundation/widgets/ApplicationFilter.h"
#include "foundation/widgets/MdiHost.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace {

const char *const OriginName = "focusReturnOrigin";

// The window that was active when a window opened, kept by the window itself.
class Origin : public QObject
{
public:
    Origin(QWidget *window, QWidget *origin)
        : QObject(window), origin(origin)
    {
        setObjectName(QLatin1String(OriginName));
    }
    QPointer<QWidget> origin;
};

// Windows the operator works in; menus, lists dropped down, tool tips and the splash screen are not.
bool takesKeys(const QWidget *w)
{
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

bool shown(const QWidget *w)
{
    return w && w->isVisible();
}

QWidget *returnTarget(QWidget *closing)
{
    // Keys go nowhere but to a modal window while one is open.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != closing && modal->isVisible())
        return modal;
    if (QWidget *owner = closing->parentWidget(); shown(owner))
        return owner;
    if (auto *kept = closing->findChild<Origin *>(QLatin1String(OriginName), Qt::FindDirectChildrenOnly);
        kept && shown(kept->origin) && kept->origin != closing)
        return kept->origin;
    QMdiArea *area = MdiHost::area();
    return area && shown(area->window()) ? area->window() : nullptr;
}

void returnFocus(QWidget *closing)
{
    QWidget *target = returnTarget(closing);
    if (!target)
        return;
    for (QWidget *p = target; p && !p->isWindow(); p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
            if (QMdiArea *area = sub->mdiArea())
                area->setActiveSubWindow(sub);
            break;
        }
    target->window()->activateWindow();
}

class Guard : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // A window minimised by the window manager hides spontaneously; the program's own closing does not.
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || !takesKeys(w))
            return false;
        if (type == QEvent::Show) {
            QWidget *active = QApplication::activeWindow();
            auto *kept = w->findChild<Origin *>(QLatin1String(OriginName), Qt::FindDirectChildrenOnly);
            if (!kept)
                kept = new Origin(w, nullptr);
            kept->origin = active != w ? active : nullptr;
        } else if (!QApplication::activeWindow()) {
            // It was the active window (hiding it left none active): its keys go back.
            returnFocus(w);
        }
        return false;
    }
};

}  // namespace

namespace FocusReturn {

void Install(QApplication *application)
{
    InstallApplicationFilter<Guard>(application);
}

}  // namespace FocusReturn
