#pragma once
// An error whose text is meant for the user (Chinese), raised by routines that report failure by exception.
#include <QString>
#include <stdexcept>

class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString &message() const { return message_; }

private:
    QString message_;
};
