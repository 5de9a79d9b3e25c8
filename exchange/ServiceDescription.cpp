/*
 * Reads a WSDL with a streaming reader, tracking whether it is inside the named service and port,
 * and picks that port's address location, preferring the SOAP 1.1 binding. Rebase keeps only the
 * path and query of that location and places them on the scheme, host and port of the address the
 * description came from. ResolveEndpoint chains the fetch, the lookup and the rebase, and turns an
 * empty lookup into a SoapError.
 */
#include "exchange/ServiceDescription.h"

#include "exchange/SoapClient.h"

#include <QXmlStreamReader>

namespace ServiceDescription {

namespace {
const QString Soap11BindingNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
}

QString EndpointLocation(const QByteArray &wsdl, const QString &service, const QString &port)
{
    QXmlStreamReader xml(wsdl);
    bool inService = false, inPort = false;
    QString soap11;
    QString fallback;  // a SOAP 1.2 address when the port has no SOAP 1.1 one
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            const QString nameAttr = xml.attributes().value(QStringLiteral("name")).toString();
            // Names are compared by local name, so any prefix matches. Each service start sets the
            // flag afresh, so a later service with another name clears it.
            if (name == QLatin1String("service"))
                inService = nameAttr == service;
            else if (inService && name == QLatin1String("port"))
                inPort = nameAttr == port;
            else if (inPort && name == QLatin1String("address")) {
                const QString location = xml.attributes().value(QStringLiteral("location")).toString();
                // Only the first address of each kind counts; an address in any other namespace,
                // SOAP 1.2 included, can only fill the fallback.
                if (xml.namespaceUri() == Soap11BindingNs && soap11.isEmpty())
                    soap11 = location;
                else if (fallback.isEmpty())
                    fallback = location;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // End tags clear the flags, so addresses outside the named port are never read.
            if (xml.name() == QLatin1String("service"))
                inService = false;
            else if (xml.name() == QLatin1String("port"))
                inPort = false;
        }
    }
    // Read to the end first: a description cut short or not XML names no endpoint worth trusting.
    if (xml.hasError())
        throw SoapError(SoapError::Kind::BadAnswer, QStringLiteral("服务描述无法识别：") + xml.errorString());
    // A port with a SOAP 1.2 address followed by a SOAP 1.1 one yields the 1.1 location.
    return soap11.isEmpty() ? fallback : soap11;
}

QUrl Rebase(const QUrl &descriptionUrl, const QString &location)
{
    const QUrl named(location);
    QUrl url;
    url.setScheme(descriptionUrl.scheme());
    url.setHost(descriptionUrl.host());
    // A description address without a port gives -1, which keeps the scheme's default port.
    url.setPort(descriptionUrl.port());
    // A location with any host and path /a.asmx becomes the description's scheme, host and port
    // with /a.asmx; an empty path becomes "/".
    url.setPath(named.path().isEmpty() ? QStringLiteral("/") : named.path());
    if (named.hasQuery())
        url.setQuery(named.query());
    return url;
}

QUrl ResolveEndpoint(QNetworkAccessManager *network, const QUrl &descriptionUrl, const QString &service,
                     const QString &port, int timeoutMs)
{
    const QByteArray wsdl = SoapClient::get(network, descriptionUrl, timeoutMs);
    const QString location = EndpointLocation(wsdl, service, port);
    if (location.isEmpty())
        throw SoapError(SoapError::Kind::BadAnswer,
                        QStringLiteral("服务描述中没有服务 %1 的端口 %2").arg(service, port));
    return Rebase(descriptionUrl, location);
}

}  // namespace ServiceDescription
