#pragma once
// The second server's share of a two-server upload: the rows of the caller's selection, limited to the keys the
// first server's package carried (both servers get the same rows), sent one by one to the second service as
// check_data_info documents by the thread TUpData. A document the second server has accepted is recorded in its
// own marks (SecondServerMarks) and not sent to it again; it marks no row as sent, which the first server's
// acceptance alone does.
//
// TUpData reads the selection and writes its marks on its own connection and reaches its window only through
// calls posted to the main thread. Set up, start, forget: it deletes itself when its run has ended. A requested
// interruption (the window has closed) lets it finish the row in flight and stop. It tells its starter when the
// documents to send have been listed (SetOnListed), and the starter sends the first server's package only then, so
// that no mark of the first server's can take an unsent row out of the selection before it has been read. The rows themselves are read a
// batch at a time as they are sent, and the service description is fetched once per run.
#include "exchange/CheckDataInfo.h"
#include "exchange/SentMarks.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantList>
#include <atomic>
#include <functional>

namespace SecondServerUpload {

// What an upload window's caller uploads: its table and key column, and whether a second-server selection exists.
struct Caller {
    QString name;
    QString table;
    QString keyColumn;
    bool hasSelection = false;
    CheckDataInfo::RowKind kind = CheckDataInfo::RowKind::Pesticide;
};
// "FrmStatistics", "FrmQueryCheckOthers", "FrmQueryGCCheck", "frmQueryStatDaily"; nullptr for any other name.
const Caller *FindCaller(const QString &name);

struct Selection {
    // The documents to send, newest first: each one's row key and item key ('' for a row sent whole), those the
    // second server has already taken left out.
    QString documentsSql;
    QVariantList params;
    // The rows of one bound array of row keys, with every column a document takes.
    QString rowsSql;
    CheckDataInfo::RowKind kind = CheckDataInfo::RowKind::Pesticide;
    QString table;
    QString keyColumn;
    QString itemColumn;  // the item key's column in rowsSql; empty: one document per row
};
// The second-server documents of a caller: mode 1 takes the caller's condition (a where clause over the caller's
// table, with its values), any other mode all unsent rows; either way only rows whose key is in `keys`. Raises
// AppError for a caller without a selection.
Selection Select(const QString &callerName, int mode, const QString &whereClause, const QVariantList &whereValues,
                 const QStringList &keys);

}  // namespace SecondServerUpload

class TUpData : public QThread
{
    Q_OBJECT
public:
    using DoneHandler = std::function<void(int code)>;
    using RowHandler = std::function<void()>;
    // timedOut: a call took longer than the call limit; otherwise the call failed (logged "ThirdPartyUpData").
    // certificateRefusal: the operator's text when the server's certificate was refused (https), else empty.
    using FailureHandler = std::function<void(bool timedOut, const QString &certificateRefusal)>;
    // Documents read from the database at a time.
    static constexpr int BatchRows = 200;

    // Reads the second server's address and station, the pass threshold and the call limit on the caller's thread.
    explicit TUpData(SecondServerUpload::Selection selection, QObject *parent = nullptr);
    ~TUpData() override;

    // Threads created and not yet freed; once it is 0 every report of theirs has been delivered.
    static inline std::atomic<int> Instances{0};

    // Called with 0 when every row has been handled.
    void SetOnDone(DoneHandler handler) { onDone_ = std::move(handler); }
    // Called after each row, sent or not.
    void SetOnRowDone(RowHandler handler) { onRowDone_ = std::move(handler); }
    void SetOnFailure(FailureHandler handler) { onFailure_ = std::move(handler); }

    // Called once the documents to send have been listed, with their number, or with -1 and the reason when they
    // could not be read (the run then ends without another report).
    using ListedHandler = std::function<void(int rows, const QString &error)>;
    void SetOnListed(ListedHandler handler) { onListed_ = std::move(handler); }

protected:
    void run() override;

private:
    void post(std::function<void()> work);
    // Records the second server's acceptance of `taken` (logged when that fails) and empties it.
    void markTaken(QList<SecondServerMarks::Document> &taken);

    SecondServerUpload::Selection selection_;
    QString address_;
    QString stationID_;
    QString threshold_;
    int callLimitMs_ = 0;
    DoneHandler onDone_;
    RowHandler onRowDone_;
    FailureHandler onFailure_;
    ListedHandler onListed_;
};
