#pragma once
// The upload steps of the query windows: the selection (mode 0 every unsent row of the family, mode 1 the rows of
// the window's condition), the package for the first server's station and, with the second server on, a second
// package for the second station; then the first server's chunked upload, and the sent mark with the upload time on
// exactly the rows the package carried when the server accepts it (rows added meanwhile stay unsent, however the
// selection would read them now). Nothing is written to the rows before that: a failed upload leaves their upload
// times as they were.
//
// The preparation (the packages) runs on the window's worker, with the rows written as its progress;
// the windows' part (the two-server window, the gauge, the end of sending) is in foodcheck/forms/QueryUploadRun.
#include "exchange/UploadPackage.h"
#include "foundation/query/QueryCondition.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One family of rows that a query window uploads.
struct UploadKind {
    using Writer = std::function<PackageResult(const QString &stationID, const QString &stationPassword,
                                               const QString &fileName, const QString &whereClause,
                                               const QVariantList &values)>;
    QString table;         // "T_FoodCheck"
    QString keyColumn;     // the key the package's first column carries
    QString callerName;    // the two-server window's caller name
    QueryCondition unsent; // mode 0
    Writer writer;
    QString doneText = QStringLiteral("上传完毕");   // shown when the server accepted the package
    bool prompt = true;                              // voice prompt "UploadFile" (when prompts are on)
    QString noRowsText = QStringLiteral("没有可发送的数据");  // mode 1 with an empty list
    QString noSecondStationText = QStringLiteral("软件没有注册第二服务器，不能上传数据！");
    bool secondServer = true;                        // also to the second server when that is switched on
};

class TaskControl;

// A prepared upload.
struct UploadPlan {
    QueryCondition selection;
    QString firstFile;
    QString secondFile;    // empty: the first server only
    QStringList firstKeys; // the rows the first package carried
};

namespace QueryUpload {

// The rows an upload of `mode` takes: mode 1 the window's condition, any other mode the kind's unsent rows.
QueryCondition Selection(const UploadKind &kind, int mode, const QueryCondition &current);
// Writes the package(s). nullopt when the upload ends here with its message shown (no second station registered),
// or silently when the user stopped the writer. Throws AppError when a step fails. With a control (on a worker) the
// rows written are its steps, and a cancel (TaskCancelled) removes the packages written so far: they would never be
// sent.
std::optional<UploadPlan> Prepare(const UploadKind &kind, int mode, const QueryCondition &current,
                                  TaskControl *control = nullptr);
// Sends the plan's first file to the first server (120 s); the handlers run on the main thread.
void StartFirstServer(const UploadPlan &plan, std::function<void(int done, int total)> progress,
                      std::function<void(int code)> result);
// The first server's answer: for a code of 0 or more the carried rows are marked sent, on the calling thread's
// connection. True then.
bool MarkSent(const UploadKind &kind, const UploadPlan &plan, int code);

}  // namespace QueryUpload
