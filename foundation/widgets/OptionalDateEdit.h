#pragma once
// A date box (DateBox) that may stay empty (the date edits of the filter and upload panels): an empty text, or the
// lowest date, is "no date".
#include "foundation/widgets/DateBox.h"

#include <optional>

class OptionalDateEdit : public DateBox
{
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget *parent = nullptr);
    OptionalDateEdit(const QDate &date, QWidget *parent = nullptr);

    bool isEmpty() const { return date() == minimumDate(); }
    std::optional<QDate> value() const;
    void setValue(std::optional<QDate> date);
    void clear() override;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
};
