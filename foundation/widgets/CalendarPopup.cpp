/*
 * Builds a popup frame holding a calendar below a field and hands the day taken to a callback that
 * depends on the field's type: a text field gets the formatted date and a textEdited signal, a
 * date box its date. Attach binds the drop-down keys, and for text fields a trailing arrow button,
 * to these. A static guarded pointer remembers the last calendar, so Open can report it while it
 * is visible.
 */
#include "foundation/widgets/CalendarPopup.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/widgets/DropDownKeys.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <functional>

namespace {

QPointer<QCalendarWidget> &openCalendar()
{
    // The QPointer clears itself when the popup and its calendar are deleted, so Open never hands
    // out a dangling pointer.
    static QPointer<QCalendarWidget> calendar;
    return calendar;
}

// The calendar under `field` on the day `shown`; a day taken goes to `write`.
void dropDown(QWidget *field, const QDate &shown, const std::function<void(const QDate &)> &write)
{
    auto *popup = new QFrame(field, Qt::Popup);
    // Any close, whether by Esc, a click outside or taking a day, frees the frame and the calendar
    // with it.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("calendarPopup"));
    calendar->setGridVisible(true);
    layout->addWidget(calendar);
    calendar->setSelectedDate(shown);
    const QPointer<QWidget> target(field);
    // The popup closes before the write; target is checked because the field may have been deleted
    // while the popup was open.
    auto take = [popup, target, write](const QDate &day) {
        popup->close();
        if (!target)
            return;
        write(day);
        target->setFocus(Qt::PopupFocusReason);
    };
    // Both activated (Return, double-click) and clicked take the day; with popup as context the
    // connections end with it.
    QObject::connect(calendar, &QCalendarWidget::activated, popup, take);
    QObject::connect(calendar, &QCalendarWidget::clicked, popup, take);
    // Runs on every kind of close, including Esc and a click outside, so the focus always returns
    // to the field.
    QObject::connect(popup, &QObject::destroyed, field, [target] {
        if (target)
            target->setFocus(Qt::PopupFocusReason);
    });
    popup->adjustSize();
    // Below the field, kept on its screen.
    QPoint at = field->mapToGlobal(QPoint(0, field->height()));
    if (const QScreen *screen = field->screen()) {
        const QRect area = screen->availableGeometry();
        // Flipped above when it would pass the bottom: field top at 900, popup 250 high, area
        // bottom 1000; below would end at 1170, so y becomes 650.
        if (at.y() + popup->height() > area.bottom())
            at.setY(field->mapToGlobal(QPoint(0, 0)).y() - popup->height());
        // qMax keeps the upper bound at least area.left() when the popup is wider than the screen,
        // since qBound needs min ≤ max.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - popup->width())));
    }
    popup->move(at);
    openCalendar() = calendar;
    popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

void dropDown(QLineEdit *field)
{
    if (field->isReadOnly() || !field->isEnabled())
        return;
    const auto typed = DateText::Parse(field->text());
    const QPointer<QLineEdit> target(field);
    dropDown(field, typed ? typed->date() : Clock::now().date(), [target](const QDate &day) {
        const QString text = DateText::FormatDate(day);
        // setText does not emit textEdited, so it is emitted here for listeners of typing; an
        // unchanged text emits nothing.
        if (target->text() != text) {
            target->setText(text);
            emit target->textEdited(text);
        }
    });
}

void dropDown(QDateEdit *field)
{
    if (field->isReadOnly() || !field->isEnabled())
        return;
    // A date box left blank (at its lowest date) shows today.
    const QDate shown = field->date() > field->minimumDate() ? field->date() : Clock::now().date();
    const QPointer<QDateEdit> target(field);
    dropDown(field, shown, [target](const QDate &day) { target->setDate(day); });
}

}  // namespace

namespace CalendarPopup {

void Attach(QLineEdit *field)
{
    QAction *button = field->addAction(field->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    button->setToolTip(QStringLiteral("日历 (Alt+↓)"));
    QObject::connect(button, &QAction::triggered, field, [field] { dropDown(field); });
    DropDownKeys::Bind(field, [field] { dropDown(field); });
}

void Attach(QDateEdit *field)
{
    DropDownKeys::Bind(field, [field] { dropDown(field); });
}

QCalendarWidget *Open()
{
    // The pointer outlives visibility only while the popup exists, so visibility is checked as
    // well.
    QCalendarWidget *calendar = openCalendar();
    return calendar && calendar->isVisible() ? calendar : nullptr;
}

}  // namespace CalendarPopup
