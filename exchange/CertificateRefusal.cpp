/*
 * Sorts the network library's certificate errors into the few causes an operator can act on.
 * Causes keeps each cause once, in enum order. Message builds the dialog text from the cause
 * texts, and LibraryText keeps the library's own wording for the log.
 */
#include "exchange/CertificateRefusal.h"

#include <QStringList>

namespace CertificateRefusal {

namespace {

Cause causeOf(QSslError::SslError error)
{
    switch (error) {
    case QSslError::SelfSignedCertificate:
    // A self-signed certificate anywhere in the chain counts as the same cause.
    case QSslError::SelfSignedCertificateInChain:
        return Cause::SelfSigned;
    case QSslError::HostNameMismatch:
        return Cause::HostNameMismatch;
    case QSslError::CertificateExpired:
        return Cause::Expired;
    default:
        return Cause::Other;
    }
}

}  // namespace

QList<Cause> Causes(const QList<QSslError> &errors)
{
    QList<Cause> out;
    // The outer loop runs over the causes, not over the errors, so the result is ordered and free
    // of duplicates. For example, errors [Expired, SelfSigned, SelfSignedInChain] give
    // [SelfSigned, Expired].
    for (const Cause cause : {Cause::SelfSigned, Cause::HostNameMismatch, Cause::Expired, Cause::Other})
        for (const QSslError &e : errors)
            if (causeOf(e.error()) == cause) {
                out << cause;
                break;
            }
    return out;
}

QString CauseText(Cause cause)
{
    switch (cause) {
    case Cause::SelfSigned:
        return QStringLiteral("证书是服务器自己签发的（自签名），不受信任");
    case Cause::HostNameMismatch:
        return QStringLiteral("证书上的主机名与服务器地址不符");
    case Cause::Expired:
        return QStringLiteral("证书已过期");
    case Cause::Other:
        // Other breaks out to the shared text after the switch, which also covers any value
        // outside the enum.
        break;
    }
    return QStringLiteral("证书无法验证（签发机构不受信任或证书无效）");
}

QString Message(const QList<QSslError> &errors)
{
    QStringList causes;
    for (const Cause cause : Causes(errors))
        causes << CauseText(cause);
    // An empty error list still names a cause, the generic one.
    if (causes.isEmpty())
        causes << CauseText(Cause::Other);
    return QStringLiteral("服务器的证书被拒绝：") + causes.join(QStringLiteral("；")) +
           QStringLiteral("。没有向服务器发送任何数据。\n"
                          "请检查系统选项中的服务器地址是否正确；地址无误时，请将服务器的证书（或签发它的证书）"
                          "加入本机系统信任的证书（复制到 /usr/local/share/ca-certificates/ 后以管理员身份运行 "
                          "update-ca-certificates），再重新上传。");
}

QString LibraryText(const QString &replyError, const QList<QSslError> &errors)
{
    QString text = replyError;
    for (const QSslError &e : errors)
        if (!text.contains(e.errorString()))
            text += (text.isEmpty() ? QString() : QStringLiteral("; ")) + e.errorString();
    return text;
}

}  // namespace CertificateRefusal
