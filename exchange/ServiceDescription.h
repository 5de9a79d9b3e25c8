#pragma once
// Binding a client through a service description (WSDL): the description names the endpoint of a service's port.
// Only the endpoint's path and query are taken from it; scheme, host and port stay those of the configured server
// from which the description was fetched, so that a description cannot send the station's credentials elsewhere.
#include <QByteArray>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace ServiceDescription {
// The soap:address location of port `port` of service `service`, or an empty text when the description has none;
// raises SoapError(BadAnswer) when the description is not well-formed XML.
QString EndpointLocation(const QByteArray &wsdl, const QString &service, const QString &port);
// The configured server's scheme, host and port with the path and query of `location`.
QUrl Rebase(const QUrl &descriptionUrl, const QString &location);
// Fetches the description and returns the endpoint; raises SoapError when it cannot be fetched or read.
QUrl ResolveEndpoint(QNetworkAccessManager *network, const QUrl &descriptionUrl, const QString &service,
                     const QString &port, int timeoutMs);
}  // namespace ServiceDescription
