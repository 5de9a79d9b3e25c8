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

    // The conversion errors of a text that must be read as a number, a date or a date and time.
    static AppError InvalidNumber(const QString &text)
    {
        return AppError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
    static AppError InvalidDate(const QString &text)
    {
        return AppError(QStringLiteral("'%1' is not a valid date").arg(text));
    }
    static AppError InvalidDateTime(const QString &text)
    {
        return AppError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    }

private:
    QString message_;
};

// The text of any exception: an AppError's own message, else what() read as UTF-8.
inline QString ErrorText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}
