/*
 * Turns the drop-down keys into a call. Bind puts one filter, owned by the field, on the field and
 * on each widget inside it at that moment. The filter runs the callback and swallows the key
 * whenever Matches accepts it.
 */
#include "foundation/widgets/DropDownKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {
class DropDownFilter : public QObject
{
public:
    DropDownFilter(QWidget *field, std::function<void()> open)
        : QObject(field)
        , open_(std::move(open))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && DropDownKeys::Matches(static_cast<QKeyEvent *>(event))) {
            open_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> open_;
};
}  // namespace

namespace DropDownKeys {

bool Matches(const QKeyEvent *event)
{
    // The keypad flag is masked out so that the keypad's Down arrow matches too; any other extra
    // modifier means no match.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Down && mods == Qt::AltModifier) ||
           (event->key() == Qt::Key_F4 && mods == Qt::NoModifier);
}

void Bind(QWidget *field, std::function<void()> open)
{
    auto *filter = new DropDownFilter(field, std::move(open));
    field->installEventFilter(filter);
    // Only the children that exist at bind time get the filter.
    for (QWidget *child : field->findChildren<QWidget *>())
        child->installEventFilter(filter);
}

}  // namespace DropDownKeys
