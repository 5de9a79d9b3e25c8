#pragma once
// The download from the regional platform, a web application on the second server that publishes the region's
// producers (co-operative farmers) and product packages as JSON. T_PRODUCER is replaced first and FoodPack second,
// each in a transaction of its own on the worker's connection: a failure keeps a table replaced before it.
//
// An answer (HTTP GET, UTF-8) is an object whose member "data" is an array of objects. A member that is missing
// or null gives an empty text, a number or a truth value its text; an answer that is not such an object, an
// element that is no object, a member that is an object or an array, or more rows than MaxRows is refused.
#include "exchange/DownloadThread.h"
#include "exchange/WaitFormSteps.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <utility>

class TquenvaleDataTrans : public DownloadThread
{
    Q_OBJECT
public:
    enum class Mode { Download };  // the only mode the system starts
    static constexpr int MaxRows = 200000;

    explicit TquenvaleDataTrans(QObject *parent = nullptr);
    ~TquenvaleDataTrans() override;

    // The second server's address, which ends with "/": the request paths are appended as text, so they begin
    // with two slashes.
    void SetBaseAddress(const QString &address) { baseAddress_ = address; }
    void SetMode(Mode mode) { mode_ = mode; }
    void SetWaitForm(const WaitFormSteps &waitForm) { waitForm_ = waitForm; }

    static QString ProducerPath();  // "/e2/CoFarmer_Help/CoFarmer_Help/GetTableData2"
    static QString PackagePath();   // "/e2/Package_Help/Package_Help/GetTableData2"
    // The address that requests base + path with the request path as joined (two slashes at its start).
    static QUrl RequestUrl(const QString &baseAddress, const QString &path);
    // The header fields of every request: a form-encoded request in UTF-8 that asks for an answer in UTF-8 (the
    // answer is read as UTF-8 whatever it declares).
    static QList<std::pair<QByteArray, QByteArray>> RequestHeaders();

    // The texts of the given members, one list per object of "data"; raises AppError when the body is refused.
    static QList<QStringList> ReadRows(const QByteArray &body, const QStringList &members);
    // Replace a table by the rows of an answer, all or nothing; false with the reason.
    static bool ReplaceProducers(const QList<QStringList> &rows, QString *error);
    static bool ReplacePackages(const QList<QStringList> &rows, QString *error);

protected:
    void run() override;

private:
    QString baseAddress_;
    Mode mode_ = Mode::Download;
    int timeoutMs_ = 0;
    WaitFormSteps waitForm_;
};

// The main window's action (behind the wait form): refused while the second server is off, else the download
// starts.
void DownloadRegionalBaseData(const WaitFormSteps &waitForm);
