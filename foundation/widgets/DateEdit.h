#pragma once
// A date field that may be blank, as the query windows' date filters are ("when the date is set"). value() is the
// date or a null QDate; setValue(QDate()) and clear() blank it, and so do Delete or Backspace over the whole text.
// A date box (DateBox) otherwise: typed as it is typed, its calendar on Alt+Down (and F4 where the window gives it no
// other use).
#include "foundation/widgets/DateBox.h"

#include <QDate>

class TcxDateEdit : public DateBox
{
    Q_OBJECT
public:
    explicit TcxDateEdit(QWidget *parent = nullptr);

    QDate value() const;
    void setValue(const QDate &date);
    bool isBlank() const { return !value().isValid(); }
    void clear() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
