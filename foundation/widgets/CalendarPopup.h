#pragma once
// The calendar of a date field typed as text: dropped below the field by the drop-down keys (DropDownKeys) or its
// button in the field, on the day the field holds (today when it holds none). Return or a click takes the day,
// which the field then shows as "yyyy-MM-dd" as if it had been typed; Esc leaves the field as it was. Either way
// the focus is back in the field. A date box (QDateEdit) gets the same calendar on the same keys (its own opens on
// its arrow only).
class QCalendarWidget;
class QDateEdit;
class QLineEdit;

namespace CalendarPopup {
void Attach(QLineEdit *field);
void Attach(QDateEdit *field);
// The calendar open now (one at a time); nullptr when none is.
QCalendarWidget *Open();
}  // namespace CalendarPopup
