/*
 * Makes an empty box mean "no date": the minimum date is pinned to 1900-01-01 and shown as a blank
 * special-value text. value() turns that minimum into std::nullopt, and setValue() turns nullopt
 * back into it.
 */
#include "foundation/widgets/OptionalDateEdit.h"

namespace {
// The lowest date stands for "no date" and shows as an empty box.
const QDate NoDate(1900, 1, 1);
}  // namespace

OptionalDateEdit::OptionalDateEdit(QWidget *parent)
    : OptionalDateEdit(QDate(), parent)
{
}

OptionalDateEdit::OptionalDateEdit(const QDate &date, QWidget *parent)
    : DateBox(parent)
{
    setMinimumDate(NoDate);
    setSpecialValueText(QStringLiteral(" "));
    setValue(date.isValid() ? std::optional<QDate>(date) : std::nullopt);
}

std::optional<QDate> OptionalDateEdit::value() const
{
    if (isEmpty())
        return std::nullopt;
    return date();
}

void OptionalDateEdit::setValue(std::optional<QDate> date)
{
    // An absent, invalid or not-later date falls to the minimum, so setValue(1900-01-01) also
    // reads back as empty.
    setDate(date && date->isValid() && *date > minimumDate() ? *date : minimumDate());
}

void OptionalDateEdit::clear()
{
    setDate(minimumDate());
}

QValidator::State OptionalDateEdit::validate(QString &input, int &pos) const
{
    if (input.trimmed().isEmpty())
        return QValidator::Acceptable;
    return DateBox::validate(input, pos);
}

QDateTime OptionalDateEdit::dateTimeFromText(const QString &text) const
{
    // A blank typed text parses as the minimum date, which reads back as empty.
    if (text.trimmed().isEmpty())
        return QDateTime(minimumDate(), QTime(0, 0));
    return DateBox::dateTimeFromText(text);
}
