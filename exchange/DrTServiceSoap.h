#pragma once
// Client of the second server's check-data service "DrTService" (port "DrTServiceSoap"), which takes one
// check_data_info document per result. Same rules as FileServiceSoap.
#include "exchange/SoapClient.h"

#include <QNetworkAccessManager>
#include <memory>

class DrTServiceSoap
{
public:
    DrTServiceSoap(const QUrl &endpoint, QNetworkAccessManager *network = nullptr, int timeoutMs = 0);

    QString HelloWorld();
    // The answer counts as success when it contains "<success>0</success>".
    QString DrTCheckUpLoad(const QString &CheckData);
    static bool IsSuccess(const QString &answer) { return answer.contains(QLatin1String("<success>0</success>")); }

    const SoapClient &client() const { return client_; }

private:
    std::unique_ptr<QNetworkAccessManager> ownNetwork_;
    SoapClient client_;
};

// transport: the network manager of an existing client to reuse, or nullptr for a new one. timeoutMs limits the
// description fetch and every call (0: the configured request time-out).
std::unique_ptr<DrTServiceSoap> GetDrTServiceSoap(bool useWSDL, const QString &address,
                                                  QNetworkAccessManager *transport = nullptr, int timeoutMs = 0);
