#pragma once
// A small SOAP 1.1 client (document/literal, UTF-8) on QNetworkAccessManager. A call blocks the calling thread
// in a local event loop until the answer arrives, the request times out or the connection breaks; it is used on
// worker threads, each with its own network manager. Every failure raises SoapError in the caller's thread.
#include "foundation/settings/AppError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <memory>
#include <utility>
#include <variant>

class QNetworkAccessManager;

class SoapError : public AppError
{
public:
    // Certificate: the server's certificate was refused (https); nothing of the request was sent.
    enum class Kind { Transport, Timeout, Http, Fault, BadAnswer, Certificate };
    SoapError(Kind kind, const QString &message, const QString &libraryText = QString())
        : AppError(message)
        , kind_(kind)
        , libraryText_(libraryText)
    {
    }
    Kind kind() const { return kind_; }
    // What the network library said of a refused certificate (its English text, for the log); else the message.
    const QString &libraryText() const { return libraryText_.isEmpty() ? message() : libraryText_; }

private:
    Kind kind_;
    QString libraryText_;
};

// The error of a call that failed on a refused certificate, else nullptr.
inline const SoapError *RefusedCertificate(const std::exception &e)
{
    const auto *soap = dynamic_cast<const SoapError *>(&e);
    return soap && soap->kind() == SoapError::Kind::Certificate ? soap : nullptr;
}

// One element of an answer: its local name, its text and its child elements.
struct SoapValue {
    QString name;
    QString text;
    QList<SoapValue> children;
    bool isNil = false;

    const SoapValue *child(const QString &localName) const;
    // Typed readings; an element that does not fit raises SoapError(BadAnswer).
    int toInt() const;
    bool toBool() const;
    QString toString() const { return text; }
    QByteArray toBytes() const;  // base64
    QVector<int> toIntArray() const;
    QVector<QVector<int>> toIntTable() const;
    QStringList toStringArray() const;
    QVector<QStringList> toStringTable() const;
};

// A parameter of an operation. Strings are escaped as character data; byte arrays go as base64.
struct SoapParam {
    using Value = std::variant<QString, int, bool, QByteArray, QVector<QVector<int>>>;
    QString name;
    Value value;
};

class SoapClient
{
public:
    // What an answer may cost. The services' answers are a few levels deep and their largest, a chip of 102,400
    // bytes in base64 or the check-kind document, is far below these; anything beyond is refused, not read.
    static constexpr qint64 MaxAnswerBytes = 8 * 1024 * 1024;
    static constexpr int MaxAnswerDepth = 32;
    static constexpr int MaxAnswerElements = 100000;

    // endpoint: where the operations are posted; ns: the service's namespace (also the SOAPAction prefix).
    SoapClient(QNetworkAccessManager *network, QUrl endpoint, QString ns, int timeoutMs);

    // Posts the envelope of `operation` and returns the element "<operation>Result" of the answer (an empty value
    // for an operation without result).
    SoapValue call(const QString &operation, const QList<SoapParam> &params) const;

    // The envelope as it is posted (public for tests).
    QByteArray envelope(const QString &operation, const QList<SoapParam> &params) const;
    // Reads an answer: the result element, or SoapError(Fault/BadAnswer). An answer that is not well-formed XML
    // as a whole, carries a document type declaration or passes the bounds above is a BadAnswer.
    static SoapValue readAnswer(const QByteArray &body, const QString &operation);

    const QUrl &endpoint() const { return endpoint_; }
    const QString &ns() const { return ns_; }
    int timeoutMs() const { return timeoutMs_; }

    // Fetches a document with GET under the same time and size limits (service descriptions, the regional
    // platform's tables), sending the given header fields (name, value) with the request.
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    static QByteArray get(QNetworkAccessManager *network, const QUrl &url, int timeoutMs, const Headers &headers = {});

    // The network manager a client uses: the given one, else a new one kept in `own`.
    static QNetworkAccessManager *NetworkOf(std::unique_ptr<QNetworkAccessManager> &own, QNetworkAccessManager *given);

private:
    QNetworkAccessManager *network_;
    QUrl endpoint_;
    QString ns_;
    int timeoutMs_;
};
