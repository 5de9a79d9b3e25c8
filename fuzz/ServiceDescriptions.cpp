// The service descriptions (WSDL) that the clients are bound through: the endpoint of each service the program
// calls, rebased onto the configured server.
#include "exchange/ServiceDescription.h"
#include "exchange/SoapClient.h"
#include "fuzz/FuzzInput.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray wsdl = FuzzInput::bytes(data, size);
    const QUrl configured(QStringLiteral("http://127.0.0.1:8080/FileService.asmx?WSDL"));
    const std::pair<const char *, const char *> ports[] = {{"FileService", "FileServiceSoap"},
                                                           {"DrTService", "DrTServiceSoap"}};
    for (const auto &[service, port] : ports) {
        try {
            const QString location =
                ServiceDescription::EndpointLocation(wsdl, QString::fromLatin1(service), QString::fromLatin1(port));
            ServiceDescription::Rebase(configured, location).toString();
        } catch (const SoapError &) {
            return 0;
        }
    }
    return 0;
}
