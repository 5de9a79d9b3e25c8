#pragma once
// A link that cannot be opened (a missing or busy serial port, a UDP port already bound). Raised to whoever
// activates the instrument; the text is the system's own description of the failure.
#include <QString>
#include <stdexcept>

class ELinkError : public std::runtime_error
{
public:
    explicit ELinkError(const QString &message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString &message() const { return message_; }

private:
    QString message_;
};
