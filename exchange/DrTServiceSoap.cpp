/*
 * Calls the check-data service's two operations through one SoapClient, bound either to the given
 * address or to the endpoint that the service description names.
 */
#include "exchange/DrTServiceSoap.h"

#include "exchange/ServiceDescription.h"
#include "exchange/ServiceSettings.h"

// ownNetwork_ is declared before client_, so it is already constructed when NetworkOf receives it;
// a timeoutMs of 0 or less takes the configured request time-out.
DrTServiceSoap::DrTServiceSoap(const QUrl &endpoint, QNetworkAccessManager *network, int timeoutMs)
    : client_(SoapClient::NetworkOf(ownNetwork_, network), endpoint, ServiceSettings::DrTServiceNamespace(),
              timeoutMs > 0 ? timeoutMs : ServiceSettings::RequestTimeoutMs())
{
}

QString DrTServiceSoap::HelloWorld()
{
    return client_.call(QStringLiteral("HelloWorld"), {}).toString();
}

QString DrTServiceSoap::DrTCheckUpLoad(const QString &CheckData)
{
    return client_.call(QStringLiteral("DrTCheckUpLoad"), {{QStringLiteral("CheckData"), CheckData}}).toString();
}

std::unique_ptr<DrTServiceSoap> GetDrTServiceSoap(bool useWSDL, const QString &address,
                                                  QNetworkAccessManager *transport, int timeoutMs)
{
    const QUrl url(address);
    // The time limit is settled once here, so the description fetch and the client use the same
    // value.
    if (timeoutMs <= 0)
        timeoutMs = ServiceSettings::RequestTimeoutMs();
    if (!useWSDL)
        return std::make_unique<DrTServiceSoap>(url, transport, timeoutMs);
    // When transport is null the description is fetched on own, which lives only until this
    // function returns; the client is still given transport as passed.
    std::unique_ptr<QNetworkAccessManager> own;
    QNetworkAccessManager *net = SoapClient::NetworkOf(own, transport);
    const QUrl endpoint = ServiceDescription::ResolveEndpoint(net, url, QStringLiteral("DrTService"),
                                                              QStringLiteral("DrTServiceSoap"),
                                                              timeoutMs);
    return std::make_unique<DrTServiceSoap>(endpoint, transport, timeoutMs);
}
