#pragma once
// Sends the rows of one pesticide result (the result and the rows that recheck it) to the file web service as XML
// texts, one call per row, on a worker thread with its own database connection and network objects. The keyed
// result handler gets, on the main thread, the sum of the service's results, or -999 when any row failed.
// Set up, start, forget: the object deletes itself when its run has ended.
#include <QString>
#include <QThread>
#include <array>
#include <functional>

class ImportDataThread : public QThread
{
    Q_OBJECT
public:
    using KeyedResultHandler = std::function<void(int code, const QString &key)>;

    // Reads the first server's address and the station's credentials on the caller's thread.
    explicit ImportDataThread(QObject *parent = nullptr);
    ~ImportDataThread() override;

    void SetResultKey(const QString &key) { key_ = key; }
    void SetOnKeyedResult(KeyedResultHandler handler) { onKeyedResult_ = std::move(handler); }

    // The XML text of one row: "<T_VRESULT>" and one element per column, values escaped.
    static QString RowXml(const QStringList &names, const QVariantList &values);

protected:
    void run() override;

private:
    void finish(int code);

    QString key_;
    QString serviceAddress_;
    QString stationID_;
    QString stationPassword_;
    QString namespace_;
    int requestTimeoutMs_ = 0;
    std::array<int, 4> weights_{};
    KeyedResultHandler onKeyedResult_;
};
