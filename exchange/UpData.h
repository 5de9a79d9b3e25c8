#pragma once
// The second server's share of a two-server upload: the rows of the caller's selection, limited to the keys the
// first server's package carried (both servers get the same rows), sent one by one to the second service as
// check_data_info documents by the thread TUpData.
//
// TUpData reads the selection and marks accepted rows on its own connection and reaches its window only through
// calls posted to the main thread. Set up, start, forget: it deletes itself when its run has ended. A requested
// interruption (the window has closed) lets it finish the row in flight and stop. Its starter waits until the
// rows have been read (WaitForRows), so that no mark of the first server's, delivered on the main thread, can
// take an unsent row out of the selection before it has been read.
#include "exchange/CheckDataInfo.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <future>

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
    QString sql;
    QVariantList params;
    CheckDataInfo::RowKind kind = CheckDataInfo::RowKind::Pesticide;
    QString table;
    QString keyColumn;
};
// The second-server rows of a caller, newest first: mode 1 takes the caller's condition (a where clause over the
// caller's table, with its values), any other mode all unsent rows; either way only rows whose key is in `keys`.
// Raises AppError for a caller without a selection.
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
    using FailureHandler = std::function<void(bool timedOut)>;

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

    // After start: blocks until the selection has been read; the number of rows, or -1 when it could not be read
    // (the text in ReadError; the run then ends without a report).
    int WaitForRows();
    const QString &ReadError() const { return readError_; }

protected:
    void run() override;

private:
    void post(std::function<void()> work);

    SecondServerUpload::Selection selection_;
    QString address_;
    QString stationID_;
    QString threshold_;
    int callLimitMs_ = 0;
    DoneHandler onDone_;
    RowHandler onRowDone_;
    FailureHandler onFailure_;
    std::promise<int> rowsRead_;
    std::future<int> rowCount_;
    QString readError_;
};
