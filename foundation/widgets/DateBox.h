#pragma once
// The date and time boxes of every window. A date or time typed a key at a time reads as typed, with or without
// separators ("2025-01-01", "20250101", "2025/1/5"; "00:10:00", "001000"). Qt's box goes on to the next part by
// itself once a part is full and takes a separator typed then for one more step, which put the day's digits into the
// month (and the seconds' into the minutes): a separator right after such a step is the one the box already made. A
// digit typed while the whole text is selected (as Tab leaves it) or while a date box shows no date starts anew at
// the first part. Tab and Shift+Tab go to the next and previous control, as in every field: the value is typed
// whole, so Qt's walk through the box's parts would only hold the keys back (and, with the whole text selected, walk
// it backwards).
//
// DateBox: "yyyy-MM-dd", its calendar on its arrow, Alt+Down and F4 (CalendarPopup). TimeBox: "HH:mm:ss".
#include <QDateEdit>
#include <QTimeEdit>

// The typing of a box of parts (a QDateEdit or a QTimeEdit).
template <class Edit>
class TypedParts : public Edit
{
public:
    using Edit::Edit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The last key was a digit that filled its part, and the box went on to the next by itself.
    bool movedOn_ = false;
    // A Tab or Shift+Tab is being handled.
    bool tabbing_ = false;
};

extern template class TypedParts<QDateEdit>;
extern template class TypedParts<QTimeEdit>;

class DateBox : public TypedParts<QDateEdit>
{
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);
    explicit DateBox(const QDate &date, QWidget *parent = nullptr);
};

class TimeBox : public TypedParts<QTimeEdit>
{
    Q_OBJECT
public:
    explicit TimeBox(QWidget *parent = nullptr);
};
