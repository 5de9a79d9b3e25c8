/*
 * Uploads one pesticide result and the rows that recheck it to the file service, one
 * ImportCheckData call per row, from a worker thread. The constructor reads the address,
 * credentials, namespace, time-out and validate-code weights on the creating thread. run selects
 * and buffers the rows, stamps each row's upload date with the current time, resolves the
 * endpoint, sends the row's XML and adds up the results. finish posts the outcome to the main
 * thread, where the handler receives it together with the key.
 */
#include "exchange/ImportDataThread.h"

#include "exchange/FileServiceSoap.h"
#include "exchange/MainThread.h"
#include "exchange/ServiceDescription.h"
#include "exchange/ServiceSettings.h"
#include "exchange/UploadCodes.h"
#include "exchange/UploadPackage.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/text/DateText.h"
#include "foundation/data/PublicDM.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamWriter>

namespace {
const QString ImportLogCategory = QStringLiteral("TransExecuteError");
// Passed to both the selection and the column names, so the names and the row values stay aligned
// by index and each document also carries Farmer and CheckMode.
const QStringList ExtraColumns{QStringLiteral("T_VRESULT.Farmer AS Farmer"),
                               QStringLiteral("T_VRESULT.CheckMode AS CheckMode")};
}  // namespace

ImportDataThread::ImportDataThread(QObject *parent)
    : QThread(parent)
    , serviceAddress_(MyApp::FileServiceURL(0))
    , stationID_(MyApp::StationID(0))
    , stationPassword_(MyApp::StationPassword(0))
    , namespace_(ServiceSettings::FileServiceNamespace())
    , requestTimeoutMs_(ServiceSettings::RequestTimeoutMs())
    , weights_(ServiceSettings::ValidateCodeWeights())
{
    // The thread deletes itself when run has ended, so no caller may keep or delete the pointer
    // after start.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

ImportDataThread::~ImportDataThread() = default;

// Writes values by position: values[i] goes under names[i], and the date flag depends only on the
// index. A row shorter than names yields an invalid QVariant for the missing columns.
QString ImportDataThread::RowXml(const QStringList &names, const QVariantList &values)
{
    QString out;
    QXmlStreamWriter xml(&out);
    xml.writeStartElement(QStringLiteral("T_VRESULT"));
    for (int i = 0; i < names.size(); ++i)
        xml.writeTextElement(names[i], UploadPackage::ValueText(values.value(i), UploadPackage::PesticideColumnIsDate(i)));
    xml.writeEndElement();
    return out;
}

void ImportDataThread::finish(int code)
{
    // The handler and key are copied into the posted work so it needs nothing from this object,
    // which deleteLater may already have removed when the main thread runs it.
    MainThread::post([handler = onKeyedResult_, key = key_, code] {
        if (handler)
            handler(code, key);
    });
}

void ImportDataThread::run()
{
    QList<QVariantList> rows;
    {
        // Without dmPublic the query gets a default QSqlDatabase, so prepare fails and the run
        // ends with SelectionFailed.
        QSqlQuery query(dmPublic ? dmPublic->Database() : QSqlDatabase());
        query.setForwardOnly(true);
        bool ok = query.prepare(UploadPackage::PesticideSelect(ExtraColumns) +
                                QStringLiteral(" WHERE T_VRESULT.VResultGUID = ? OR T_VRESULT.RecheckNo = ?"));
        if (ok) {
            query.addBindValue(key_);
            query.addBindValue(key_);
            ok = query.exec();
        }
        if (!ok) {
            Mylog::WriteQuietly(QStringLiteral("ImportCheckData %1: %2").arg(key_, query.lastError().text()),
                                ImportLogCategory);
            // A failed prepare or exec reports SelectionFailed before any network call.
            finish(UploadCode::SelectionFailed);
            return;
        }
        // All rows are buffered here, so the query is released before the slow uploads start.
        const int columns = query.record().count();
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i)
                row << query.value(i);
            rows << row;
        }
    }

    const QStringList names = UploadPackage::PesticideColumnNames(ExtraColumns);
    // Each document carries the time it is sent as the upload date, as a package does: the stored one changes only
    // with the sent mark, once the server took the row.
    const int uploadDate = names.indexOf(QStringLiteral("UPLOADDATE"));
    QNetworkAccessManager network;
    int sum = 0;
    bool failed = false;
    for (QVariantList &row : rows) {
        // Only the sent copy changes; the stored date stays until the row is marked sent.
        if (uploadDate >= 0 && uploadDate < row.size())
            row[uploadDate] = DateText::Format(Clock::now());
        try {
            // A fresh client for every row.
            const QUrl endpoint = ServiceDescription::ResolveEndpoint(
                &network, QUrl(serviceAddress_), QStringLiteral("FileService"), QStringLiteral("FileServiceSoap"),
                requestTimeoutMs_);
            FileServiceSoap client(endpoint, &network, requestTimeoutMs_, namespace_);
            // The validate code is recomputed for each call from the current time, so a loop that
            // crosses an hour sends a different code.
            const int result = client.ImportCheckData(ServiceSettings::ValidateCode(Clock::now(), weights_), stationID_,
                                                      stationPassword_, QStringLiteral("v6"), RowXml(names, row));
            sum += result;
            failed |= result < 0;
        } catch (const std::exception &e) {
            failed = true;
            Mylog::WriteQuietly(QStringLiteral("ImportCheckData %1: %2").arg(key_, QString::fromUtf8(e.what())),
                                ImportLogCategory);
        }
    }
    // With no rows the sum is 0 and nothing failed, so 0 is reported; results 1, 1 and 0 report 2.
    finish(failed || sum < 0 ? UploadCode::XmlUploadFailed : sum);
}
