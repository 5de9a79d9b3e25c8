/*
 * Wraps each file-service operation as one SoapClient call: the operation name and parameters go
 * out under the names the C++ parameters carry, and the answer is converted to the declared return
 * type (int, bool, text, string array, or integer or string table). All calls of one object share
 * its client, and so its endpoint, namespace and time limit. GetFileServiceSoap builds such an
 * object either straight on an address or on the endpoint that a service description names.
 */
#include "exchange/FileServiceSoap.h"

#include "exchange/ServiceDescription.h"
#include "exchange/ServiceSettings.h"

namespace {
using P = QList<SoapParam>;

// A time limit of 0 or less stands for the configured request time-out: 5000 stays 5000, and 0
// becomes ServiceSettings::RequestTimeoutMs().
int timeoutOr(int timeoutMs)
{
    return timeoutMs > 0 ? timeoutMs : ServiceSettings::RequestTimeoutMs();
}
}  // namespace

// An empty ns falls back to the configured file-service namespace; GetFileServiceSoap passes none,
// while FileServiceAccess passes the one it read from the settings.
FileServiceSoap::FileServiceSoap(const QUrl &endpoint, QNetworkAccessManager *network, int timeoutMs,
                                 const QString &ns)
    : client_(SoapClient::NetworkOf(ownNetwork_, network), endpoint, ns.isEmpty() ? ServiceSettings::FileServiceNamespace() : ns,
              timeoutOr(timeoutMs))
{
}

// The index table goes out as one text value, while GetFileIndex2 sends it as rows of integers
// instead; both read the answer as an integer.
int FileServiceSoap::GetFileIndex(const QString &FileGUID, const QString &IndexTable)
{
    return client_.call(QStringLiteral("GetFileIndex"), P{{"FileGUID", FileGUID}, {"IndexTable", IndexTable}})
        .toInt();
}

int FileServiceSoap::GetFileIndex2(const QString &FileGUID, const QVector<QVector<int>> &IndexTable)
{
    return client_.call(QStringLiteral("GetFileIndex2"), P{{"FileGUID", FileGUID}, {"IndexTable", IndexTable}})
        .toInt();
}

// One chip of file data travels as raw bytes under its IndexID; the answer of the call is not
// read.
void FileServiceSoap::GetFileData(const QString &FileGUID, int IndexID, const QByteArray &FileDataChip)
{
    client_.call(QStringLiteral("GetFileData"),
                 P{{"FileGUID", FileGUID}, {"IndexID", IndexID}, {"FileDataChip", FileDataChip}});
}

// CheckOutFile1 and CheckOutFile2 add ExportType; the three differ otherwise only in operation
// name and in how the answer is read: text for the first two, an integer table for CheckOutFile2.
QString FileServiceSoap::CheckOutFile(const QString &FileGUID, const QString &FileExtension,
                                      const QString &FactoryEANBarCode)
{
    return client_
        .call(QStringLiteral("CheckOutFile"), P{{"FileGUID", FileGUID},
                                                {"FileExtension", FileExtension},
                                                {"FactoryEANBarCode", FactoryEANBarCode}})
        .toString();
}

QString FileServiceSoap::CheckOutFile1(const QString &FileGUID, const QString &FileExtension,
                                       const QString &FactoryEANBarCode, int ExportType)
{
    return client_
        .call(QStringLiteral("CheckOutFile1"), P{{"FileGUID", FileGUID},
                                                 {"FileExtension", FileExtension},
                                                 {"FactoryEANBarCode", FactoryEANBarCode},
                                                 {"ExportType", ExportType}})
        .toString();
}

QVector<QVector<int>> FileServiceSoap::CheckOutFile2(const QString &FileGUID, const QString &FileExtension,
                                                     const QString &FactoryEANBarCode, int ExportType)
{
    return client_
        .call(QStringLiteral("CheckOutFile2"), P{{"FileGUID", FileGUID},
                                                 {"FileExtension", FileExtension},
                                                 {"FactoryEANBarCode", FactoryEANBarCode},
                                                 {"ExportType", ExportType}})
        .toIntTable();
}

// Both new-password fields go to the server as given; nothing here compares them.
int FileServiceSoap::ModifyPassword(const QString &AUserID, const QString &AOldPass, const QString &ANewPass,
                                    const QString &ANewPass1)
{
    return client_
        .call(QStringLiteral("ModifyPassword"),
              P{{"AUserID", AUserID}, {"AOldPass", AOldPass}, {"ANewPass", ANewPass}, {"ANewPass1", ANewPass1}})
        .toInt();
}

// ExportNORVEXBaseData and ExportNORVEXBaseData1 send the same three parameters and differ only in
// operation name; ExportCheckKindData sends them too but reads the answer as text.
int FileServiceSoap::ExportNORVEXBaseData(const QString &UserID, const QString &Password, const QString &Version)
{
    return client_
        .call(QStringLiteral("ExportNORVEXBaseData"),
              P{{"UserID", UserID}, {"Password", Password}, {"Version", Version}})
        .toInt();
}

int FileServiceSoap::ExportNORVEXBaseData1(const QString &UserID, const QString &Password, const QString &Version)
{
    return client_
        .call(QStringLiteral("ExportNORVEXBaseData1"),
              P{{"UserID", UserID}, {"Password", Password}, {"Version", Version}})
        .toInt();
}

QString FileServiceSoap::ExportCheckKindData(const QString &UserID, const QString &Password, const QString &Version)
{
    return client_
        .call(QStringLiteral("ExportCheckKindData"),
              P{{"UserID", UserID}, {"Password", Password}, {"Version", Version}})
        .toString();
}

// Season goes out as a bool value alongside the four text parameters.
QString FileServiceSoap::GetStdLibSqlFile(const QString &UserID, const QString &Password, const QString &SoftID,
                                          const QString &SoftVersion, bool Season)
{
    return client_
        .call(QStringLiteral("GetStdLibSqlFile"), P{{"UserID", UserID},
                                                    {"Password", Password},
                                                    {"SoftID", SoftID},
                                                    {"SoftVersion", SoftVersion},
                                                    {"Season", Season}})
        .toString();
}

QString FileServiceSoap::GetWebSite(const QString &UserID, const QString &Password, int AType)
{
    return client_
        .call(QStringLiteral("GetWebSite"), P{{"UserID", UserID}, {"Password", Password}, {"AType", AType}})
        .toString();
}

// The answer is read as a table of string rows; TDownMessagesThread stores each row as number,
// title, publication time and publisher.
QVector<QStringList> FileServiceSoap::GetMessages(const QString &UserID)
{
    return client_.call(QStringLiteral("GetMessages"), P{{"UserID", UserID}}).toStringTable();
}

// ValidateUser and CanDeleteClientData both read the answer as a bool.
bool FileServiceSoap::ValidateUser(const QString &AUserID, const QString &APass)
{
    return client_.call(QStringLiteral("ValidateUser"), P{{"AUserID", AUserID}, {"APass", APass}}).toBool();
}

// GetMarketInfoByFarmID, GetSourceCorpByFarmID and GetSourceFarmers take the same farm, password
// and version parameters and read the answer as a string array.
QStringList FileServiceSoap::GetMarketInfoByFarmID(const QString &AFarmID, const QString &APW, const QString &Version)
{
    return client_
        .call(QStringLiteral("GetMarketInfoByFarmID"), P{{"AFarmID", AFarmID}, {"APW", APW}, {"Version", Version}})
        .toStringArray();
}

bool FileServiceSoap::CanDeleteClientData(const QString &UserID, const QString &Password)
{
    return client_.call(QStringLiteral("CanDeleteClientData"), P{{"UserID", UserID}, {"Password", Password}})
        .toBool();
}

// The empty parameter list means the operation takes no arguments; its answer is read as text.
QString FileServiceSoap::GetServerDateTime()
{
    return client_.call(QStringLiteral("GetServerDateTime"), P{}).toString();
}

QStringList FileServiceSoap::GetSourceCorpByFarmID(const QString &AFarmID, const QString &APW, const QString &Version)
{
    return client_
        .call(QStringLiteral("GetSourceCorpByFarmID"), P{{"AFarmID", AFarmID}, {"APW", APW}, {"Version", Version}})
        .toStringArray();
}

QStringList FileServiceSoap::GetSourceFarmers(const QString &AFarmID, const QString &APW, const QString &Version)
{
    return client_
        .call(QStringLiteral("GetSourceFarmers"), P{{"AFarmID", AFarmID}, {"APW", APW}, {"Version", Version}})
        .toStringArray();
}

int FileServiceSoap::UpdateUnitAndFarmer(const QString &AFarmID, const QString &APW, const QString &Version)
{
    return client_
        .call(QStringLiteral("UpdateUnitAndFarmer"), P{{"AFarmID", AFarmID}, {"APW", APW}, {"Version", Version}})
        .toInt();
}

QString FileServiceSoap::GetFarmsName(const QString &AFarmID, const QString &APW)
{
    return client_.call(QStringLiteral("GetFarmsName"), P{{"AFarmID", AFarmID}, {"APW", APW}}).toString();
}

// TDownTaskThread::ReadAnswer expects element 0 as a count or "-1" and the later elements as
// "kind,samples".
QStringList FileServiceSoap::GetCheckTask(const QString &AUserID)
{
    return client_.call(QStringLiteral("GetCheckTask"), P{{"AUserID", AUserID}}).toStringArray();
}

// The answer is returned as a SoapValue, unconverted, so the caller chooses how to read it.
SoapValue FileServiceSoap::GetSampleTask(const QString &code, const QString &AUserID)
{
    return client_.call(QStringLiteral("GetSampleTask"), P{{"code", code}, {"AUserID", AUserID}});
}

QString FileServiceSoap::GetSampleTaskSuccess(const QString &code, const QString &AUserID)
{
    return client_.call(QStringLiteral("GetSampleTaskSuccess"), P{{"code", code}, {"AUserID", AUserID}}).toString();
}

int FileServiceSoap::ImportCheckData(const QString &ValidateCode, const QString &AFarmID, const QString &APW,
                                     const QString &AVer, const QString &ACheckData)
{
    return client_
        .call(QStringLiteral("ImportCheckData"), P{{"ValidateCode", ValidateCode},
                                                   {"AFarmID", AFarmID},
                                                   {"APW", APW},
                                                   {"AVer", AVer},
                                                   {"ACheckData", ACheckData}})
        .toInt();
}

// This has the same operation name as DrTServiceSoap::DrTCheckUpLoad, but here it is sent under
// this client's file-service namespace and endpoint.
QString FileServiceSoap::DrTCheckUpLoad(const QString &CheckData)
{
    return client_.call(QStringLiteral("DrTCheckUpLoad"), P{{"CheckData", CheckData}}).toString();
}

// Unlike GetDrTServiceSoap this takes no time limit: the description fetch uses the configured
// request time-out, and the client gets 0, which timeoutOr turns into the same value.
std::unique_ptr<FileServiceSoap> GetFileServiceSoap(bool useWSDL, const QString &address,
                                                    QNetworkAccessManager *network)
{
    const QUrl url(address);
    if (!useWSDL)
        return std::make_unique<FileServiceSoap>(url, network);
    // When network is null the description is fetched on own, which ends with this function; the
    // client is built with network as passed.
    std::unique_ptr<QNetworkAccessManager> own;
    QNetworkAccessManager *net = SoapClient::NetworkOf(own, network);
    const QUrl endpoint = ServiceDescription::ResolveEndpoint(net, url, QStringLiteral("FileService"),
                                                              QStringLiteral("FileServiceSoap"),
                                                              ServiceSettings::RequestTimeoutMs());
    return std::make_unique<FileServiceSoap>(endpoint, network);
}
