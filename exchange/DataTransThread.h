#pragma once
// Sends one file (normally an upload package) to the file web service in chips of 102400 bytes on a worker
// thread, after checking that the local clock is not ahead of the server's, and reports the server's final status.
// Set up, start, forget: the object deletes itself when its run has ended. Every end of a run calls the result
// handlers once, on the main thread, with a code (UploadCodes.h); messages are shown there too.
#include <QString>
#include <QThread>
#include <QUrl>
#include <QVector>
#include <atomic>
#include <exception>
#include <functional>

class QNetworkAccessManager;

class DataTransThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int ChipSize = 102400;
    // The chips of the current file and the chips sent, for the whole program (shown by the upload gauges). Two
    // uploads at the same time share them; they are only displayed.
    static inline std::atomic<int> ChipsTotal{0};
    static inline std::atomic<int> ChipsDone{0};
    // Upload threads created and not yet freed; once it is 0 every report of theirs has been delivered.
    static inline std::atomic<int> Instances{0};

    using ResultHandler = std::function<void(int code)>;
    using ProgressHandler = std::function<void(int done, int total)>;
    using KeyedResultHandler = std::function<void(int code, const QString &key)>;

    explicit DataTransThread(QObject *parent = nullptr);
    ~DataTransThread() override;

    // n = 1 or 2: the file service description of server n - 1. Settings are read here, on the caller's thread.
    void SetServer(int n);
    // The description address itself (the same as SetServer for a server that is not configured).
    void SetServiceAddress(const QString &descriptionUrl);
    void SetExportType(int value) { exportType_ = value; }
    // Seconds; 0 = no limit.
    void SetTimeout(int seconds) { timeLimit_ = seconds; }
    void SetFileName(const QString &path);
    void SetOnResult(ResultHandler handler) { onResult_ = std::move(handler); }
    // Called after every chip sent with the chips sent so far and the chips in all.
    void SetOnProgress(ProgressHandler handler) { onProgress_ = std::move(handler); }
    void SetOnKeyedResult(KeyedResultHandler handler) { onKeyedResult_ = std::move(handler); }
    void SetResultKey(const QString &key) { resultKey_ = key; }

    const QString &FileGUID() const { return fileGuid_; }
    const QString &FileExtension() const { return fileExtension_; }

    // The chip table announced for a file of `size` bytes: each chip's number and size, each followed by ",".
    static QString ChipTable(qint64 size);
    static int ChipCount(qint64 size) { return int((size + ChipSize - 1) / ChipSize); }

    // A state answer of the service: a final status, the chips still wanted, or no pair at all.
    struct StateAnswer {
        enum class Kind { Final, Chips, NoPairs } kind = Kind::NoPairs;
        int status = 0;
        QVector<QPair<int, int>> chips;  // number, size
    };
    // Raises AppError for a text that is not a list of integers each followed by a comma.
    static StateAnswer ReadStateAnswer(const QString &answer);
    // The message of a final status, empty for a status without one.
    static QString StatusMessage(int status);
    // The warning shown when the local clock is ahead of the server's.
    static QString ClockWarning(const QDateTime &local, const QDateTime &server);

protected:
    void run() override;

private:
    void transfer(const QUrl &endpoint, QNetworkAccessManager &network);
    // Ends of the run; each posts the handler calls (and the message) to the main thread.
    void endWith(int code, const QString &message, const QString &logText, bool error = true);
    void reportStatus(int status);
    // A refused server certificate ends the run with its own message; false for any other failure.
    bool endOnRefusedCertificate(const std::exception &e);

    QUrl serviceAddress_;
    QString fileNamespace_;
    int requestTimeoutMs_ = 0;
    int exportType_ = 1;
    int timeLimit_ = 0;
    QString fileName_;
    QString fileGuid_;
    QString fileExtension_;
    QString resultKey_;
    ResultHandler onResult_;
    ProgressHandler onProgress_;
    KeyedResultHandler onKeyedResult_;
};
