/*
 * Captures a server's file-service settings and builds clients from them.
 */
#include "exchange/FileServiceAccess.h"

#include "exchange/ServiceDescription.h"
#include "exchange/ServiceSettings.h"
#include "foundation/settings/MyApp.h"

FileServiceAccess FileServiceAccess::Of(int server)
{
    return {MyApp::FileServiceURL(server), ServiceSettings::FileServiceNamespace(), ServiceSettings::RequestTimeoutMs()};
}

std::unique_ptr<FileServiceSoap> FileServiceAccess::Client(QNetworkAccessManager *network) const
{
    // Resolving happens on every call, with the stored time limit and namespace, so each client is
    // bound to the endpoint the description names at that moment.
    const QUrl endpoint = ServiceDescription::ResolveEndpoint(network, QUrl(descriptionUrl), QStringLiteral("FileService"),
                                                              QStringLiteral("FileServiceSoap"), timeoutMs);
    return std::make_unique<FileServiceSoap>(endpoint, network, timeoutMs, ns);
}
