/*
 * Runs the check-kind download on a worker thread. run fetches the file service's export document
 * and ReadCheckKinds turns it into kinds within fixed depth and element bounds; the receiver then
 * stores them. Every outcome goes through done, which posts the receiver's notice and the done
 * handler to the main thread, and progress calls are posted there too. The handlers and the
 * receiver are copied into the posted lambdas, so they stay usable after the worker object is
 * gone.
 */
#include "exchange/AniMoniDownThread.h"

#include "exchange/MainThread.h"
#include "exchange/ServiceSettings.h"
#include "exchange/UploadCodes.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"

#include <QNetworkAccessManager>
#include <QXmlStreamReader>

namespace {
const QString LogCategory = QStringLiteral("TransExecuteError");
}

TAniMoniDownThread::TAniMoniDownThread(std::shared_ptr<CheckKindReceiver> receiver, QObject *parent)
    : DownloadThread(parent)
    , receiver_(std::move(receiver))
    , service_(FileServiceAccess::Of(0))
    , user_(ServiceSettings::CheckKindUser())
    , password_(ServiceSettings::CheckKindPassword())
    , softVersion_(MyApp::SoftVersion())
{
}

TAniMoniDownThread::~TAniMoniDownThread() = default;

std::optional<QList<CheckKindReceiver::Kind>> TAniMoniDownThread::ReadCheckKinds(const QString &document,
                                                                               QString *error)
{
    QList<CheckKindReceiver::Kind> kinds;
    QXmlStreamReader xml(document);
    QString refusal;
    // Depth 1 is the root, 2 a kind and 3 a column. For example, "<r><k><a>1</a><b>x</b></k></r>"
    // gives one kind [(a,"1"),(b,"x")].
    int depth = 0;
    int elements = 0;
    QString column;
    QString text;
    while (!xml.atEnd() && refusal.isEmpty()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Refusing every document type declaration keeps entity definitions out of the
            // document, so no entity can be expanded.
            refusal = QStringLiteral("the document has a document type declaration");
            break;
        case QXmlStreamReader::EntityReference:
            refusal = QStringLiteral("undefined entity ") + xml.name().toString();
            break;
        case QXmlStreamReader::StartElement:
            // The element count is checked before the depth, so a document stops at its 100001st
            // start element whatever its shape.
            if (++elements > MaxElements)
                refusal = QStringLiteral("more than %1 elements").arg(MaxElements);
            else if (++depth > MaxDepth)
                refusal = QStringLiteral("an element below the column %1").arg(column);
            else if (depth == 2)
                kinds.append(CheckKindReceiver::Kind());
            else if (depth == 3) {
                column = xml.name().toString();
                text.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            // Text is appended because the reader may deliver one element's text in several
            // pieces. Text at depths 1 and 2, such as white space between elements, is dropped.
            if (depth == 3)
                text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 3)
                kinds.last().append({column, text});
            --depth;
            break;
        default:
            break;
        }
    }
    // A parse error is reported only when no refusal came first, so the reason given is the
    // earliest one found.
    if (refusal.isEmpty() && xml.hasError())
        refusal = xml.errorString();
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return std::nullopt;
    }
    return kinds;
}

void TAniMoniDownThread::done(int code)
{
    // The lambda holds its own copy of the shared receiver, so the receiver outlives the worker
    // until the lambda has run. On success the receiver is told before the handler runs.
    MainThread::post([handler = onDone_, receiver = receiver_, code] {
        if (code == 0)
            receiver->CheckKindsStored();
        if (handler)
            handler(code);
    });
}

void TAniMoniDownThread::run()
{
    std::optional<QList<CheckKindReceiver::Kind>> kinds;
    QString error;
    try {
        QNetworkAccessManager network;
        // The network manager lives on this thread only for this one call. Fetch and client
        // failures arrive as exceptions and are caught below.
        const QString document = service_.Client(&network)->ExportCheckKindData(user_, password_, softVersion_);
        kinds = ReadCheckKinds(document, &error);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!kinds) {
        Mylog::WriteQuietly(QStringLiteral("ExportCheckKindData: ") + error, LogCategory);
        done(UploadCode::CheckKindsUnreadable);
        return;
    }
    // When no progress handler is set, nothing is posted at all. Otherwise every call the receiver
    // makes is queued to the main thread.
    const auto progress = [handler = onProgress_](int done, int total) {
        if (handler)
            MainThread::post([handler, done, total] { handler(done, total); });
    };
    // A refused store maps to NotStored. The receiver's own contract leaves the table unchanged in
    // that case.
    done(receiver_->StoreCheckKinds(*kinds, progress) ? 0 : UploadCode::NotStored);
}
