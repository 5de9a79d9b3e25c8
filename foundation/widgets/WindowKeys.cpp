#include "foundation/widgets/WindowKeys.h"

#include "foundation/widgets/GridView.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace {

// Ctrl with the letter (unless none is given), and Alt with the caption's own letter, press the button.
void press(QAbstractButton *button, Qt::Key letter)
{
    QList<QKeySequence> keys;
    if (letter != Qt::Key_unknown)
        keys << QKeySequence(Qt::CTRL | letter);
    // The caption's letter moves from the button to the window, so that a second control with it cannot take it.
    if (const QKeySequence own = QKeySequence::mnemonic(button->text()); !own.isEmpty())
        keys << own;
    button->setShortcut(QKeySequence());
    const QPointer<QAbstractButton> target(button);
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, button->window());
        QObject::connect(shortcut, &QShortcut::activated, button, [target] {
            if (!target || !target->isVisible() || !target->isEnabled())
                return;
            TcxGridView::CommitOpenCell();
            target->setFocus(Qt::ShortcutFocusReason);
            target->click();
        });
    }
}

}  // namespace

namespace WindowKeys {

void BindSave(QAbstractButton *save, const QList<QAbstractButton *> &sameLetter)
{
    for (QAbstractButton *other : sameLetter)
        other->setShortcut(QKeySequence());
    press(save, Qt::Key_S);
}

void BindLetters(const QList<QAbstractButton *> &buttons)
{
    for (QAbstractButton *button : buttons)
        press(button, Qt::Key_unknown);
}

void ChainTabs(const QList<QWidget *> &widgets)
{
    for (int i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

void BindPrint(QAbstractButton *print)
{
    press(print, Qt::Key_P);
}

}  // namespace WindowKeys
