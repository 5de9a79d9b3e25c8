/*
 * Makes a radio group one Tab stop by giving StrongFocus to one button and ClickFocus to the
 * others. GroupStop chooses that button again whenever a button toggles, or is enabled, disabled,
 * shown or hidden.
 */
#include "foundation/widgets/RadioTabStop.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPointer>

namespace {

class GroupStop : public QObject
{
public:
    GroupStop(const QList<QAbstractButton *> &group, QObject *parent)
        : QObject(parent)
    {
        for (QAbstractButton *b : group) {
            buttons_ << b;
            connect(b, &QAbstractButton::toggled, this, &GroupStop::update);
            b->installEventFilter(this);
        }
        update();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A button enabled, disabled, shown or hidden may move the stop.
        const QEvent::Type t = event->type();
        if (t == QEvent::EnabledChange || t == QEvent::ShowToParent || t == QEvent::HideToParent)
            update();
        return false;
    }

private:
    void update()
    {
        // The stop is the last usable checked button, or else the first usable one. When no button
        // is usable, every button gets ClickFocus.
        const auto usable = [](const QAbstractButton *b) { return b && b->isEnabled() && !b->isHidden(); };
        QAbstractButton *stop = nullptr;
        for (const auto &b : buttons_)
            if (usable(b) && b->isChecked())
                stop = b;
        for (const auto &b : buttons_)
            if (!stop && usable(b))
                stop = b;
        for (const auto &b : buttons_)
            if (b)
                b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }

    // Guarded pointers, so that a button deleted before the filter is skipped.
    QList<QPointer<QAbstractButton>> buttons_;
};

}  // namespace

namespace RadioTabStop {

void Install(const QList<QAbstractButton *> &group)
{
    // The first button owns the filter, so the filter goes when that button is deleted; an empty
    // group installs nothing.
    if (!group.isEmpty())
        new GroupStop(group, group.first());
}

}  // namespace RadioTabStop
