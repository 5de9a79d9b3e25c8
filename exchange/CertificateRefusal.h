#pragma once
// What the operator is told when the server's certificate is refused on an https address: that it was refused,
// why (in the terms he can act on) and what to do. The network library's verification errors are never ignored;
// its own English texts go to the log.
#include <QList>
#include <QSslError>
#include <QString>

namespace CertificateRefusal {

enum class Cause { SelfSigned, HostNameMismatch, Expired, Other };

// The distinct causes among the library's errors, in the order of Cause.
QList<Cause> Causes(const QList<QSslError> &errors);
// One cause in Chinese.
QString CauseText(Cause cause);
// The box's text: the certificate refused, nothing sent, the causes, the address and the trusted certificates.
QString Message(const QList<QSslError> &errors);
// For the log: the reply's error text followed by each verification error the library gave, as it gave them.
QString LibraryText(const QString &replyError, const QList<QSslError> &errors);

}  // namespace CertificateRefusal
