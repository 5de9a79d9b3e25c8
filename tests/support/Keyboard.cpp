/*
 * Sends keys and input-method text the way a keyboard delivers them. Each helper asks target for
 * the widget that takes input now, sends the events there, then runs settle. Running pending
 * events lets focus changes and slots from one key take effect before the next key. A missing
 * target is recorded as a test failure and ends that helper.
 */
#include "tests/support/Keyboard.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace Keyboard {

void settle()
{
    QCoreApplication::processEvents();
}

QWidget *target()
{
    // An open popup takes keys ahead of any window: its focused child if it has one, else the
    // popup itself.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    // The window on top takes the keys: after a dialog over it has closed, the window manager gives the modal
    // window below the focus again (the offscreen platform does not).
    if (QWidget *modal = QApplication::activeModalWidget(); modal && QApplication::activeWindow() != modal)
        QApplication::setActiveWindow(modal);
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *to = target();
    if (!to) {
        ADD_FAILURE() << "no widget takes the key " << key;
        return;
    }
    // Shift+Tab arrives as Backtab, as the platform sends it (item views' editors tell the two apart).
    if (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier))
        key = Qt::Key_Backtab;
    QTest::keyClick(to, key, modifiers);
    settle();
}

void type(const QString &text)
{
    for (const QChar c : text) {
        QWidget *to = target();
        if (!to) {
            ADD_FAILURE() << "no widget takes the text " << text.toStdString();
            return;
        }
        // ASCII goes as a key click. Other characters go as text with Key_unknown, so a Chinese
        // character arrives as typed text.
        if (c.unicode() < 0x80)
            QTest::keyClick(to, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
        settle();
    }
}

void compose(const QStringList &preedits, const QString &commit)
{
    auto send = [](QInputMethodEvent &event) {
        QWidget *to = target();
        if (!to) {
            ADD_FAILURE() << "no widget takes the composition";
            return;
        }
        QApplication::sendEvent(to, &event);
        settle();
    };
    for (const QString &preedit : preedits) {
        // Each preedit puts the cursor at its end, as the text shows while it is being composed.
        const QList<QInputMethodEvent::Attribute> cursor{{QInputMethodEvent::Cursor, int(preedit.size()), 1}};
        QInputMethodEvent event(preedit, cursor);
        send(event);
    }
    // An event holding only a commit string ends the composition with commit as the text.
    QInputMethodEvent event;
    event.setCommitString(commit);
    send(event);
}

void retype(const QString &text, const std::function<void(QChar)> &afterEachKey)
{
    // Ctrl+A first selects the field's text, so that the first typed character can replace it.
    press(Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) {
        // Each character is a separate type call, so afterEachKey runs after that key's events
        // have settled.
        type(QString(c));
        if (afterEachKey)
            afterEachKey(c);
    }
}

bool holds(const QWidget *field)
{
    const QWidget *focus = QApplication::focusWidget();
    // The field holds the keys when the focus is on it or on one of its children, such as a spin
    // box's inner line edit.
    return focus && field && (focus == field || field->isAncestorOf(focus));
}

void tabTo(const QWidget *field, Qt::KeyboardModifiers modifiers)
{
    // Stops after 200 presses; with Shift among the modifiers the walk goes backwards.
    for (int i = 0; i < 200 && !holds(field); ++i)
        press(Qt::Key_Tab, modifiers);
    if (!holds(field))
        ADD_FAILURE() << (field ? field->objectName().toStdString() : std::string("(none)"))
                      << " is not reached by Tab";
}

}  // namespace Keyboard
