#pragma once
// Settings of the web services, section [WebService] of SysSetup.ini: the services' namespaces, the weights of
// the verification code that the file service checks, the service account of the check-kind download and the
// time limit of one request. Each has the default of the deployed services.
#include <QDateTime>
#include <QString>
#include <array>

namespace ServiceSettings {
QString Section();  // "WebService"
QString DefaultFileServiceNamespace();
QString DefaultDrTServiceNamespace();
QString FileServiceNamespace();
QString DrTServiceNamespace();
// Weights of hour, year, month and day, in that order ("ValidateCodeWeights", four integers separated by ",").
std::array<int, 4> ValidateCodeWeights();
// The decimal text of the weighted sum of the moment's hour, year, month and day.
QString ValidateCode(const QDateTime &moment);
QString ValidateCode(const QDateTime &moment, const std::array<int, 4> &weights);
QString CheckKindUser();
QString CheckKindPassword();
// Milliseconds one request may take, description fetch or operation ("RequestTimeoutMs", default 60000).
int RequestTimeoutMs();
// Milliseconds one call of the second service may take before the upload window gives up
// ("SecondServiceCallLimitMs", default 10000).
int SecondServiceCallLimitMs();
// The second service's description address of a server: its address + "FileService/drTservice/DrTService.asmx?wsdl".
QString DrTServiceURL(int server);
}  // namespace ServiceSettings
