#include "foundation/widgets/DateBox.h"

#include "foundation/settings/Clock.h"
#include "foundation/widgets/CalendarPopup.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

// What an operator types between the parts of a date or a time: the boxes' own "-" and ":" and the other usual ones.
bool isPartSeparator(QChar c)
{
    return c == u'-' || c == u'/' || c == u'.' || c == u':';
}

}  // namespace

template <class Edit>
void TypedParts<Edit>::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool plain = text.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool digit = plain && text[0].isDigit() && text[0].unicode() < 128;
    const bool separator = plain && isPartSeparator(text[0]);
    const bool movedOn = movedOn_;
    movedOn_ = false;
    const bool blank = this->lineEdit()->text().trimmed().isEmpty() ||
                       (!this->specialValueText().isEmpty() && this->dateTime() == this->minimumDateTime());
    if (separator) {
        event->accept();
        // On to the next part, as the box's own separator takes it; after the last part, and after the step the
        // box made by itself, nothing.
        if (!movedOn && !blank && this->currentSectionIndex() + 1 < this->sectionCount())
            Edit::focusNextPrevChild(true);
        return;
    }
    if (digit) {
        QLineEdit *line = this->lineEdit();
        if (blank) {
            // Typed over today's date, part by part.
            if (this->displayedSections() & QDateTimeEdit::DateSections_Mask)
                this->setDate(Clock::now().date());
            line->selectAll();
        }
        if (line->hasSelectedText() && line->selectedText() == line->text())
            this->setSelectedSection(this->sectionAt(0));
    }
    const int part = this->currentSectionIndex();
    Edit::keyPressEvent(event);
    movedOn_ = digit && this->currentSectionIndex() != part;
}

template <class Edit>
void TypedParts<Edit>::focusInEvent(QFocusEvent *event)
{
    movedOn_ = false;
    Edit::focusInEvent(event);
    // Entered from the keyboard, the whole text is selected, as in a text field: typing replaces it.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        this->lineEdit()->selectAll();
}

template <class Edit>
bool TypedParts<Edit>::event(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return Edit::event(event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                     !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool was = tabbing_;
    tabbing_ = tab;
    const bool done = Edit::event(event);
    tabbing_ = was;
    return done;
}

template <class Edit>
bool TypedParts<Edit>::focusNextPrevChild(bool next)
{
    return tabbing_ ? QWidget::focusNextPrevChild(next) : Edit::focusNextPrevChild(next);
}

template class TypedParts<QDateEdit>;
template class TypedParts<QTimeEdit>;

DateBox::DateBox(QWidget *parent)
    : DateBox(Clock::now().date(), parent)
{
}

DateBox::DateBox(const QDate &date, QWidget *parent)
    : TypedParts<QDateEdit>(date, parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    CalendarPopup::Attach(this);  // also on Alt+Down, F4
}

TimeBox::TimeBox(QWidget *parent)
    : TypedParts<QTimeEdit>(parent)
{
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
}
