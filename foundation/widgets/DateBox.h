#pragma once
// The date box of every window (query filters, periods, options, imports): "yyyy-MM-dd", its calendar on its arrow,
// Alt+Down and F4 (CalendarPopup), and a date typed a key at a time reads as typed, with or without separators
// ("2025-01-01", "20250101", "2025/1/5"). Qt's box goes on to the next part by itself once a part is full and takes
// a separator typed then for one more step, which put the day's digits into the month: a separator right after
// such a step is the one the box already made. A digit typed while the whole text is selected (as Tab leaves it) or
// while the box shows no date starts a new date at the year.
#include <QDateEdit>

class DateBox : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);
    explicit DateBox(const QDate &date, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // Tab and Shift+Tab go to the next and previous control, as in every field: the date is typed whole, so Qt's walk
    // through the box's parts would only hold the keys back (and, with the whole date selected, walk it backwards).
    // A separator still goes on to the next part, through the same call.
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The last key was a digit that filled its part, and the box went on to the next by itself.
    bool movedOn_ = false;
    // A Tab or Shift+Tab is being handled.
    bool tabbing_ = false;
};
