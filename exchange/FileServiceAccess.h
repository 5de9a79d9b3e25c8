#pragma once
// How a download worker reaches the file service of a server: the description address, namespace and time
// limit are read from the settings on the thread that sets the worker up; the worker then binds a fresh client
// through the description for every call, on its own network manager.
#include "exchange/FileServiceSoap.h"

#include <QString>
#include <memory>

struct FileServiceAccess {
    QString descriptionUrl;
    QString ns;
    int timeoutMs = 0;

    static FileServiceAccess Of(int server);
    // Raises SoapError when the description cannot be fetched or names no file-service port.
    std::unique_ptr<FileServiceSoap> Client(QNetworkAccessManager *network) const;
};
