#pragma once
// A loopback HTTP server that plays the file web service and the second service for tests and benchmarks. It
// serves both service descriptions (whose endpoints name another host, as deployed descriptions do), answers every
// operation from a script or a default, and records every call. The file service's chunked upload is emulated:
// announced chip tables, received chips, the state answers, chips asked for again, and the reassembled file.
// It runs on the thread that created it (the test's main thread), so the test must spin the event loop while a
// worker thread talks to it. Given a certificate and its key it speaks https instead.
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <deque>
#include <functional>

class QTcpServer;
class QTcpSocket;

class LoopbackSoapServer : public QObject
{
    Q_OBJECT
public:
    struct Call {
        QString method;      // "GET" or "POST"
        QString path;        // path and query as requested
        QString soapAction;  // without quotes
        QString operation;   // the body's operation element (POST)
        QString ns;          // its namespace
        QMap<QString, QString> params;  // each parameter's text (nested elements: their texts joined by ",")
        QByteArray body;
        QMap<QByteArray, QByteArray> headers;  // by lower-case name
    };

    struct Reply {
        enum class Kind { Result, Fault, Close, Http, Body, Unanswered };
        Kind kind = Kind::Result;
        QString resultXml;  // inner XML of the result element
        bool hasResult = true;
        QString fault;
        int httpStatus = 200;
        int delayMs = 0;
        QByteArray body;              // Body: the whole HTTP body as given, envelope or not
        QByteArray contentType;       // Body: the Content-Type header (default: XML)
        qint64 announcedLength = -1;  // Body: a Content-Length other than the body's, or Unannounced

        static Reply text(const QString &value);
        static Reply integer(int value);
        static Reply boolean(bool value);
        static Reply strings(const QStringList &values);
        static Reply stringTable(const QVector<QStringList> &rows);
        static Reply raw(const QString &innerXml);
        static Reply none();
        static Reply faultWith(const QString &text);
        static Reply close();
        // No answer at all: the request is held until the client hangs up, so only the client's own time limit
        // ends the call.
        static Reply unanswered();
        static Reply http(int status);
        // Any bytes as the answer, for answers no service would give; with a length the header announces.
        static Reply bytes(const QByteArray &body, qint64 announcedLength = -1);
        // A JSON body (UTF-8), as the regional platform answers.
        static Reply json(const QByteArray &body);
        // No Content-Length: the body ends when the server closes the connection.
        static constexpr qint64 Unannounced = -2;
        Reply after(int ms) const
        {
            Reply r = *this;
            r.delayMs = ms;
            return r;
        }
        // Held until `ready` holds (checked as the event loop runs): an answer ordered after other events.
        std::function<bool()> ready;
        Reply when(std::function<bool()> condition) const
        {
            Reply r = *this;
            r.ready = std::move(condition);
            return r;
        }
    };

    // A certificate and its private key (PEM) for an https server.
    struct Tls {
        QByteArray certificate;
        QByteArray key;
        // Made by the openssl program in `folder`: a self-signed certificate for `host` (an IP address or a host
        // name), valid for 30 days from now, or expired since yesterday.
        static Tls SelfSigned(const QString &folder, const QString &host, bool expired = false);
    };
    using Script = std::function<Reply(const Call &)>;

    explicit LoopbackSoapServer(QObject *parent = nullptr);
    explicit LoopbackSoapServer(const Tls &tls, QObject *parent = nullptr);
    ~LoopbackSoapServer() override;

    quint16 port() const;
    // "127.0.0.1:port", the form stored as a server address in the settings ("https://127.0.0.1:port" over https).
    QString hostAndPort() const;
    QString fileServiceUrl() const;  // the description address of the file service
    QString drtServiceUrl() const;

    // A script for an operation, used for every call of it (replaces the default).
    void on(const QString &operation, Script script);
    // A reply for the next call of an operation only (before the script or the default).
    void once(const QString &operation, const Reply &reply);
    // A plain GET route (the regional platform): the script answers every GET of that path (query left aside).
    void onGet(const QString &path, Script script);

    QList<Call> calls() const { return calls_; }
    QList<Call> calls(const QString &operation) const;
    int descriptionFetches() const { return descriptionFetches_; }
    void clearCalls() { calls_.clear(); }
    // Calls are kept (with their bodies) while this holds; a benchmark of many calls turns it off.
    bool recording = true;

    // Emulated file store of the chunked upload.
    QString serverTime;           // answer of GetServerDateTime; empty: the Clock's time, unpadded ("2024-5-1 8:3:4")
    int indexResult = 0;          // answer of GetFileIndex
    int finalStatus = 1;          // status once every chip has arrived
    QSet<int> lostOnce;           // chips whose first arrival is dropped, so that they are asked for again
    QByteArray assembled(const QString &fileGuid) const;
    // Drops the files received (a benchmark measures the program's memory, not the server's store).
    void forgetFiles() { files_.clear(); }
    QString announcedTable(const QString &fileGuid) const { return files_.value(fileGuid).table; }
    int chipArrivals(const QString &fileGuid, int chip) const { return files_.value(fileGuid).arrivals.value(chip); }
    // Called on every chip that arrives (after it is stored); may advance the clock or change the script.
    std::function<void(int chip)> onChip;

    static QString FileNamespace();
    static QString DrTNamespace();
    // The answer envelope of an operation with the inner XML of its result element (without hasResult: none).
    static QByteArray Envelope(const QString &operation, const QString &resultXml, bool hasResult = true,
                               const QString &ns = FileNamespace());

private:
    struct FileState {
        QString table;
        QVector<int> sizes;
        QMap<int, QByteArray> chips;
        QHash<int, int> arrivals;
    };

    void onConnection();
    void onReadable(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const Call &call);
    Reply defaultReply(const Call &call);
    void send(QTcpSocket *socket, const Call &call, const Reply &reply);
    QByteArray description(bool drt) const;

    QTcpServer *server_;
    bool tls_ = false;
    QHash<QTcpSocket *, QByteArray> buffers_;
    QHash<QString, Script> scripts_;
    QHash<QString, Script> getRoutes_;
    QHash<QString, std::deque<Reply>> queued_;
    QList<Call> calls_;
    QHash<QString, FileState> files_;
    int descriptionFetches_ = 0;
};
