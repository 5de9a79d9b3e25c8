#include "foundation/widgets/WheelGuard.h"

#include "foundation/widgets/ApplicationFilter.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace {

// A box whose value a wheel turn would change.
bool turnsValue(QObject *o)
{
    return qobject_cast<QComboBox *>(o) || qobject_cast<QAbstractSpinBox *>(o);
}

bool hasFocusWithin(QWidget *w)
{
    QWidget *focus = QApplication::focusWidget();
    return w->hasFocus() || (focus && w->isAncestorOf(focus));
}

class Guard : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            // Before its first wheel turn: a policy with the wheel's bit would hand the box the focus first.
            auto *w = static_cast<QWidget *>(watched);
            if (w->focusPolicy() == Qt::WheelFocus)
                w->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel || !turnsValue(watched))
            return false;
        auto *box = static_cast<QWidget *>(watched);
        if (hasFocusWithin(box))
            return false;
        // The form scrolls instead: the wheel goes to the nearest scrolling area around the box.
        auto *wheel = static_cast<QWheelEvent *>(event);
        for (QWidget *p = box->parentWidget(); p; p = p->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(p);
            if (!area)
                continue;
            QWidget *viewport = area->viewport();
            QWheelEvent copy(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                             wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                             wheel->phase(), wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(viewport, &copy);
            break;
        }
        return true;
    }
};

}  // namespace

namespace WheelGuard {

void Install(QApplication *application)
{
    InstallApplicationFilter<Guard>(application);
}

}  // namespace WheelGuard
