/*
 * Lets a date box stand blank: its lowest allowed date stands for no date and shows as the special
 * text, value() turns it into a null QDate, and setValue, clear and the erase keys all lead back
 * to it.
 */
#include "foundation/widgets/DateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The blank value: the lowest date, shown as the special (blank) text.
const QDate Blank(1752, 9, 14);
}  // namespace

TcxDateEdit::TcxDateEdit(QWidget *parent)
    : DateBox(parent)
{
    // The minimum is set first, since Qt shows the special text only while the value equals the
    // minimum.
    setMinimumDate(Blank);
    setSpecialValueText(QStringLiteral(" "));
    setDate(Blank);
}

QDate TcxDateEdit::value() const
{
    const QDate d = date();
    return d == Blank ? QDate() : d;
}

void TcxDateEdit::setValue(const QDate &d)
{
    // A null date or any date up to Blank becomes Blank, so setValue(QDate()) blanks the box.
    setDate(d.isValid() && d > Blank ? d : Blank);
}

void TcxDateEdit::clear()
{
    setValue(QDate());
}

void TcxDateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    // Erase over a blank box, or over the whole text, blanks it; any other erase goes to the box's
    // own per-part editing.
    if (erase && (isBlank() || lineEdit()->selectedText() == lineEdit()->text())) {
        clear();
        event->accept();
        return;
    }
    DateBox::keyPressEvent(event);
}
