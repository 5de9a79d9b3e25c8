#include "foundation/widgets/DateEdit.h"

#include "foundation/widgets/CalendarPopup.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The blank value: the lowest date, shown as the special (blank) text.
const QDate Blank(1752, 9, 14);
}  // namespace

TcxDateEdit::TcxDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(Blank);
    setSpecialValueText(QStringLiteral(" "));
    setDate(Blank);
    CalendarPopup::Attach(this);
}

QDate TcxDateEdit::value() const
{
    const QDate d = date();
    return d == Blank ? QDate() : d;
}

void TcxDateEdit::setValue(const QDate &d)
{
    setDate(d.isValid() && d > Blank ? d : Blank);
}

void TcxDateEdit::clear()
{
    setValue(QDate());
}

void TcxDateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && (isBlank() || lineEdit()->selectedText() == lineEdit()->text())) {
        clear();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}
