#include "foundation/widgets/DateBox.h"

#include "foundation/settings/Clock.h"
#include "foundation/widgets/CalendarPopup.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

// What an operator types between the parts of a date: the box's own "-" and the other usual ones.
bool isSeparator(QChar c)
{
    return c == u'-' || c == u'/' || c == u'.';
}

}  // namespace

DateBox::DateBox(QWidget *parent)
    : DateBox(Clock::now().date(), parent)
{
}

DateBox::DateBox(const QDate &date, QWidget *parent)
    : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    CalendarPopup::Attach(this);  // also on Alt+Down, F4
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool plain = text.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool digit = plain && text[0].isDigit() && text[0].unicode() < 128;
    const bool separator = plain && isSeparator(text[0]);
    const bool movedOn = movedOn_;
    movedOn_ = false;
    if (separator) {
        event->accept();
        if (movedOn)
            return;
        // The next part, whichever separator was typed.
        QKeyEvent next(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
        QDateEdit::keyPressEvent(&next);
        return;
    }
    if (digit) {
        QLineEdit *line = lineEdit();
        const bool noDate = line->text().trimmed().isEmpty() ||
                            (!specialValueText().isEmpty() && date() == minimumDate());
        if (noDate) {
            // Typed over today's date, part by part.
            setDate(Clock::now().date());
            line->selectAll();
        }
        if (line->hasSelectedText() && line->selectedText() == line->text())
            setSelectedSection(sectionAt(0));
    }
    const int part = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    movedOn_ = digit && currentSectionIndex() != part;
}

void DateBox::focusInEvent(QFocusEvent *event)
{
    movedOn_ = false;
    QDateEdit::focusInEvent(event);
    // Entered from the keyboard, the whole date is selected, as in a text field: typing replaces it.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        lineEdit()->selectAll();
}

bool DateBox::event(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDateEdit::event(event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                     !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool was = tabbing_;
    tabbing_ = tab;
    const bool done = QDateEdit::event(event);
    tabbing_ = was;
    return done;
}

bool DateBox::focusNextPrevChild(bool next)
{
    return tabbing_ ? QWidget::focusNextPrevChild(next) : QDateEdit::focusNextPrevChild(next);
}
