#include "foundation/widgets/CalendarPopup.h"

#include "foundation/settings/Clock.h"
#include "foundation/text/DateText.h"
#include "foundation/widgets/DropDownKeys.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QPointer<QCalendarWidget> &openCalendar()
{
    static QPointer<QCalendarWidget> calendar;
    return calendar;
}

void dropDown(QLineEdit *field)
{
    if (field->isReadOnly() || !field->isEnabled())
        return;
    auto *popup = new QFrame(field, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("calendarPopup"));
    calendar->setGridVisible(true);
    layout->addWidget(calendar);
    const auto typed = DateText::Parse(field->text());
    calendar->setSelectedDate(typed ? typed->date() : Clock::now().date());
    const QPointer<QLineEdit> target(field);
    auto take = [popup, target](const QDate &day) {
        popup->close();
        if (!target)
            return;
        const QString text = DateText::FormatDate(day);
        if (target->text() != text) {
            target->setText(text);
            emit target->textEdited(text);
        }
        target->setFocus(Qt::PopupFocusReason);
    };
    QObject::connect(calendar, &QCalendarWidget::activated, popup, take);
    QObject::connect(calendar, &QCalendarWidget::clicked, popup, take);
    QObject::connect(popup, &QObject::destroyed, field, [target] {
        if (target)
            target->setFocus(Qt::PopupFocusReason);
    });
    popup->adjustSize();
    // Below the field, kept on its screen.
    QPoint at = field->mapToGlobal(QPoint(0, field->height()));
    if (const QScreen *screen = field->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + popup->height() > area.bottom())
            at.setY(field->mapToGlobal(QPoint(0, 0)).y() - popup->height());
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - popup->width())));
    }
    popup->move(at);
    openCalendar() = calendar;
    popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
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

QCalendarWidget *Open()
{
    QCalendarWidget *calendar = openCalendar();
    return calendar && calendar->isVisible() ? calendar : nullptr;
}

}  // namespace CalendarPopup
