#include "foundation/widgets/OwnMenuKeys.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

class MenuKeyFilter : public QObject
{
public:
    MenuKeyFilter(QWidget *window, QMenuBar *bar)
        : QObject(window)
        , bar_(bar)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The key reaches the window from the focused control inside it: first as the question whether a control
        // wants it before the shortcuts do (the window says yes), then as the key itself.
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        QAction *entry = entryOf(QKeySequence(key->keyCombination()));
        if (!entry)
            return false;
        key->accept();
        if (event->type() == QEvent::KeyPress) {
            if (entry->menu())
                bar_->setActiveAction(entry);
            else
                entry->trigger();
        }
        return true;
    }

private:
    QAction *entryOf(const QKeySequence &pressed) const
    {
        if (!bar_ || !bar_->isVisible() || !(pressed[0].keyboardModifiers() & Qt::AltModifier))
            return nullptr;
        for (QAction *a : bar_->actions())
            if (a->isVisible() && a->isEnabled() && !a->isSeparator() && QKeySequence::mnemonic(a->text()) == pressed)
                return a;
        return nullptr;
    }

    QPointer<QMenuBar> bar_;
};

}  // namespace

namespace OwnMenuKeys {

void Install(QWidget *window, QMenuBar *bar)
{
    window->installEventFilter(new MenuKeyFilter(window, bar));
}

}  // namespace OwnMenuKeys
