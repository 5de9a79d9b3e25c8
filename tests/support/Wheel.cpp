/*
 * Sends wheel events to widgets as a user turning the mouse wheel over them would. turn scrolls
 * the widget into view in every surrounding scroll area, finds the widget actually under its
 * centre and delivers a spontaneous wheel event there. overEveryBox applies turn to each visible,
 * enabled combo box and spin box of a window. It reports any box that changes its value or takes
 * the focus when the wheel merely passes over it.
 */
#include "tests/support/Wheel.h"

#include "tests/support/Keyboard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

namespace Wheel {

void turn(QWidget *over, int notches)
{
    // Every enclosing scroll area, innermost first, so the widget's centre is not clipped away.
    for (QWidget *p = over->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p))
            area->ensureWidgetVisible(over);
    QWidget *window = over->window();
    const QPoint inWindow = over->mapTo(window, over->rect().center());
    // The event goes to the deepest child at that point, such as a spin box's line edit, as it
    // would for a real pointer.
    QWidget *under = window->childAt(inWindow);
    if (!under || (under != over && !over->isAncestorOf(under))) {
        ADD_FAILURE() << "nothing of " << over->metaObject()->className() << " " << over->objectName().toStdString()
                      << " lies under the pointer";
        return;
    }
    const QPointF at = under->mapFrom(window, inWindow);
    // 120 angle units are one wheel notch; positive values turn the wheel away from the user.
    QWheelEvent event(at, under->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent() would mark it as the program's own: Qt then skips what it does for a real wheel.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(under, &event);
    Keyboard::settle();
}

QStringList overEveryBox(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus) {
        ADD_FAILURE() << "no field has the focus";
        return {};
    }
    QStringList problems;
    for (QWidget *box : window->findChildren<QWidget *>()) {
        auto *list = qobject_cast<QComboBox *>(box);
        auto *spin = qobject_cast<QAbstractSpinBox *>(box);
        if ((!list && !spin) || !box->isVisibleTo(window) || !box->isEnabled())
            continue;
        const auto shown = [&] { return list ? list->currentText() : spin->text(); };
        const QString before = shown();
        const QString name = box->objectName().isEmpty() ? QString::fromLatin1(box->metaObject()->className())
                                                         : box->objectName();
        // Down one notch, then up twice, so a value sitting at either end of its range still
        // changes on some turn; the first change ends the checks for that box.
        for (const int notches : {-1, 1, 1}) {
            turn(box, notches);
            if (QApplication::focusWidget() != focus) {
                problems << name + QStringLiteral(" took the focus");
                // Focus is given back so that later turns and boxes start from the same focused
                // field.
                focus->setFocus();
            }
            if (shown() != before) {
                problems << name + QLatin1Char(' ') + before + QStringLiteral(" → ") + shown();
                break;
            }
        }
    }
    return problems;
}

}  // namespace Wheel
