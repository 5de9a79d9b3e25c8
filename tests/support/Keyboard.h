#pragma once
// Keys as a person presses them, one at a time, to where the keyboard goes: the open pop-up (a list, a calendar),
// else the widget that has the focus in the window on top (the modal one, made active as a window manager does). A
// test fails when no widget would take the key.
#include <QString>
#include <Qt>
#include <functional>

class QWidget;

namespace Keyboard {
// The widget a key goes to now; nullptr when none.
QWidget *target();
// What a key set going runs, as the event loop runs it between two keys of a person (no waiting for timers).
void settle();
// One key with its modifiers, pressed and released, then settle(). Shift+Tab is sent as Backtab.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// `text` one character a key: ASCII as its own key, any other character as a key event that carries it, as an
// input method hands over a chosen character; settle() after each.
void type(const QString &text);
// What an input method hands the widget with the focus for one composition: each preedit in turn (the pinyin as it
// grows, "s", "sh", ...), then the commit string (the chosen characters, or the letters Return commits); settle()
// after each. No preedit: the commit alone, as a paste through the input method or a one-key symbol comes.
void compose(const QStringList &preedits, const QString &commit);
// The text of the field with the focus typed anew: all of it selected (Ctrl+A), then `text` a key at a time;
// `afterEachKey`, when given, runs after every key (to see what a key changed on the way).
void retype(const QString &text, const std::function<void(QChar)> &afterEachKey = {});
// Whether the focus is in `field` (the field itself or a widget inside it).
bool holds(const QWidget *field);
// Tab (with the modifiers: Shift goes back), a key at a time, until the focus is in `field`; the test fails when
// the field is not reached within the window's stops.
void tabTo(const QWidget *field, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
}  // namespace Keyboard
