#pragma once
// The check-kind download: the file service's document of check kinds goes to the receiver it was given, which
// replaces the CheckKind dictionary in one transaction on the worker's own connection. The handlers are called on
// the main thread: progress (kinds done, kinds in the document) after each kind, then done with
//   0                                 stored (and the receiver told so first),
//   UploadCode::CheckKindsUnreadable  the document could not be fetched or read (logged), table unchanged,
//   UploadCode::NotStored (-1000)     the table refused it (unknown column, width, no number), table unchanged.
#include "exchange/CheckKindReceiver.h"
#include "exchange/DownloadThread.h"
#include "exchange/FileServiceAccess.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TAniMoniDownThread : public DownloadThread
{
    Q_OBJECT
public:
    // What a check-kind document may cost: a root, one element per kind and one per column below it.
    static constexpr int MaxDepth = 3;
    static constexpr int MaxElements = 100000;

    // Reads the settings (first server, service account) on the caller's thread. The receiver is shared with the
    // handlers posted to the main thread, which may run after the worker has deleted itself.
    explicit TAniMoniDownThread(std::shared_ptr<CheckKindReceiver> receiver, QObject *parent = nullptr);
    ~TAniMoniDownThread() override;

    void SetOnDone(std::function<void(int code)> handler) { onDone_ = std::move(handler); }
    void SetOnProgress(std::function<void(int done, int total)> handler) { onProgress_ = std::move(handler); }

    // The kinds of a document: one per child element of the root, with (element name, text) per column element.
    // Nothing, with the reason, when the text is not well-formed XML, holds a document type declaration, an
    // element below a column or more than the bounds above.
    static std::optional<QList<CheckKindReceiver::Kind>> ReadCheckKinds(const QString &document,
                                                                       QString *error = nullptr);

protected:
    void run() override;

private:
    void done(int code);

    std::shared_ptr<CheckKindReceiver> receiver_;
    FileServiceAccess service_;
    QString user_;
    QString password_;
    QString softVersion_;
    std::function<void(int)> onDone_;
    std::function<void(int, int)> onProgress_;
};
