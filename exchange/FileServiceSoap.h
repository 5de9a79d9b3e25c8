#pragma once
// Client of the file web service "FileService" (port "FileServiceSoap"): the chunked upload of package files and
// single result rows, the server's clock, base data, check kinds, the standard-sample library, producers and
// farmers, short messages, check tasks and web-page addresses. Every operation blocks the calling thread and
// raises SoapError on a transport failure, an HTTP error, a fault, a time-out or an answer of the wrong type.
// A client belongs to the thread that created it; callers take a fresh one for every call.
#include "exchange/SoapClient.h"

#include <QNetworkAccessManager>
#include <memory>

class FileServiceSoap
{
public:
    // network: the calling thread's manager, or nullptr for one of the client's own. timeoutMs 0 and an empty
    // namespace take the settings.
    FileServiceSoap(const QUrl &endpoint, QNetworkAccessManager *network = nullptr, int timeoutMs = 0,
                    const QString &ns = {});

    int GetFileIndex(const QString &FileGUID, const QString &IndexTable);
    int GetFileIndex2(const QString &FileGUID, const QVector<QVector<int>> &IndexTable);
    void GetFileData(const QString &FileGUID, int IndexID, const QByteArray &FileDataChip);
    QString CheckOutFile(const QString &FileGUID, const QString &FileExtension, const QString &FactoryEANBarCode);
    QString CheckOutFile1(const QString &FileGUID, const QString &FileExtension, const QString &FactoryEANBarCode,
                          int ExportType);
    QVector<QVector<int>> CheckOutFile2(const QString &FileGUID, const QString &FileExtension,
                                        const QString &FactoryEANBarCode, int ExportType);
    int ModifyPassword(const QString &AUserID, const QString &AOldPass, const QString &ANewPass,
                       const QString &ANewPass1);
    int ExportNORVEXBaseData(const QString &UserID, const QString &Password, const QString &Version);
    int ExportNORVEXBaseData1(const QString &UserID, const QString &Password, const QString &Version);
    QString ExportCheckKindData(const QString &UserID, const QString &Password, const QString &Version);
    QString GetStdLibSqlFile(const QString &UserID, const QString &Password, const QString &SoftID,
                             const QString &SoftVersion, bool Season);
    QString GetWebSite(const QString &UserID, const QString &Password, int AType);
    QVector<QStringList> GetMessages(const QString &UserID);
    bool ValidateUser(const QString &AUserID, const QString &APass);
    QStringList GetMarketInfoByFarmID(const QString &AFarmID, const QString &APW, const QString &Version);
    bool CanDeleteClientData(const QString &UserID, const QString &Password);
    QString GetServerDateTime();
    QStringList GetSourceCorpByFarmID(const QString &AFarmID, const QString &APW, const QString &Version);
    QStringList GetSourceFarmers(const QString &AFarmID, const QString &APW, const QString &Version);
    int UpdateUnitAndFarmer(const QString &AFarmID, const QString &APW, const QString &Version);
    QString GetFarmsName(const QString &AFarmID, const QString &APW);
    QStringList GetCheckTask(const QString &AUserID);
    // An XML fragment (TXMLData): the result element with its children.
    SoapValue GetSampleTask(const QString &code, const QString &AUserID);
    QString GetSampleTaskSuccess(const QString &code, const QString &AUserID);
    int ImportCheckData(const QString &ValidateCode, const QString &AFarmID, const QString &APW, const QString &AVer,
                        const QString &ACheckData);
    QString DrTCheckUpLoad(const QString &CheckData);

    const SoapClient &client() const { return client_; }

private:
    std::unique_ptr<QNetworkAccessManager> ownNetwork_;
    SoapClient client_;
};

// A new client of the file service. With useWSDL the address is the service description: the client binds to the
// endpoint it names (path only, on the address's own scheme, host and port); without it the address is the
// endpoint. Raises SoapError when the description cannot be fetched or names no such port.
std::unique_ptr<FileServiceSoap> GetFileServiceSoap(bool useWSDL, const QString &address,
                                                    QNetworkAccessManager *network = nullptr);
