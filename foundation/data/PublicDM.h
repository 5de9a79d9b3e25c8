#pragma once
// The public data module: the connection to NORVEXdb.mdb and the SQL helpers every part of the program uses.
// Every value from outside travels as a bound parameter; identifiers come only from our own code.
// The main thread uses the connection "adoConn"; any other thread gets a connection of its own to the same file,
// opened on first use and closed when the thread ends, so the helpers work unchanged on worker threads.
#include "foundation/data/StorageFault.h"
#include "foundation/text/StringsAssistant.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <optional>

// One column for BuildAssignList / UpdateRecords / FillCodeNameList: name, value (or code column), spare.
using StrTriple = std::array<QString, 3>;
// Builds a triple from exactly three texts; any other count throws AppError("传入参数错误！").
StrTriple MakeStrTriple(const QStringList &texts);

class DatabaseStartWait;

class TdmPublic : public QObject
{
    Q_OBJECT
public:
    explicit TdmPublic(QObject *parent = nullptr);
    ~TdmPublic() override;

    static QString DatabaseFileName() { return QStringLiteral("NORVEXdb.mdb"); }
    static QString DatabasePath();

    // The creation step of the start-up: connects; false tells the start-up to end the program.
    bool DataModuleCreate();
    // Opens adoConn on the station database, compacts it in place when that reclaims space (not in market mode) and
    // brings it up to the schema of this build. What is not a station database, and a database or folder the
    // operator's account may not write, is refused untouched. While another program holds the database the start
    // waits a while, announced through DatabaseWait. On failure adoConn is closed, "数据库配置错误！" is shown with
    // the cause and what to do, and the log keeps SQLite's text ("ConfigAccessError").
    bool ConnectDatabase();
    // Brings the open database up to the schema of this build in one transaction (SchemaUpgrade) and marks it as a
    // station database; differences it leaves alone are logged. False with the SQLite text, the data unchanged.
    bool UpgradeSchema(QString *error);
    // Opens adoConn again without compaction (after maintenance); the error text on failure.
    bool Reopen(QString *error = nullptr);
    // Closes every connection to the file, also those of worker threads once they finish their statement.
    void CloseAll();
    // Number of open worker-thread connections, the readers lent to workers among them (maintenance waits for
    // none).
    static int WorkerConnectionCount();
    // A reader lent to a worker (a list's query beside its window) counts as a worker connection until it is given
    // back.
    static void LendReader();
    static void GiveBackReader();
    // Closes the calling worker thread's own connection at once (its work has ended); the thread's next statement
    // opens another. Nothing on the main thread.
    static void CloseThreadConnection();

    // The connection for the calling thread: adoConn on the main thread, a thread-owned one elsewhere.
    QSqlDatabase Database();
    // A read-only connection of its own, on the main thread, for a reader that stays reading between calls (a
    // window's list as its grid scrolls): a statement left reading holds its connection on a snapshot of the file,
    // and adoConn could then neither see what other connections write nor write after them. Opened on first use
    // (again after CloseAll); closed by CloseAll and the module's end. ReaderName names one for a new reader: one
    // given back by CloseReader (its statements released, the file's schema read), or a new one.
    QSqlDatabase Reader(const QString &name);
    QString ReaderName();
    void CloseReader(const QString &name);
    QSqlDatabase adoConn();
    // The shared query of the calling thread, left open on the statement of the last scalar/list helper.
    QSqlQuery &adoQuery();

    // Prepares `sql` on the query's connection, binds the values in order and runs it; nothing is shown or
    // logged (the caller reports a failure from query.lastError()).
    static bool ExecBound(QSqlQuery &query, const QString &sql, const QVariantList &params = {});

    bool ExecSQL(const QString &sql, bool showError, const QVariantList &params = {});
    bool OpenQuery(QSqlQuery &query, const QString &sql, bool openIt, const QVariantList &params = {});
    bool OpenQueryOn(QSqlDatabase connection, QSqlQuery &query, bool openIt, const QString &sql,
                     const QVariantList &params = {});
    bool OpenDataSet(QSqlQueryModel &dataSet, const QString &sql, const QVariantList &params = {});
    // The scalar and list helpers leave `result` unchanged when the statement fails or yields no row.
    void GetScalar(const QString &sql, int column, QString &result, const QVariantList &params = {});
    void GetFieldValue(const QString &sql, const QString &column, QString &result, const QVariantList &params = {});
    void GetFieldText(const QString &sql, const QString &column, QString &result, const QVariantList &params = {});
    void GetColumnText(const QString &sql, int column, QString &result, const QVariantList &params = {});
    // Convenience: the scalar or an empty text.
    QString Scalar(const QString &sql, const QVariantList &params = {});
    QString GetQuotedList(const QString &sql, const QString &column, const QVariantList &params = {});
    QStringList GetValueList(const QString &sql, const QString &column, const QVariantList &params = {});

    // The assignment or insert list text with quoted values, as shown in logs and used by callers that compare
    // it; UpdateRecords itself binds the values.
    static QString BuildAssignList(const QVector<StrTriple> &columns, int mode);
    bool UpdateRecords(const QString &table, const QString &condition, const QVector<StrTriple> &columns,
                       const QVariantList &conditionParams = {});
    // Fills items with (name, code) pairs; throws AppError when the statement fails.
    void FillCodeNameList(QList<TStringsAssistant> &items, const StrTriple &columns, const QString &condition,
                          const QString &table, const QVariantList &conditionParams = {});

    bool NextCode(const QString &table, const QString &column, QString &code, int width, const QString &prefix);
    void LoadSampleSerial(int width);
    QString SampleSerial;

    void LoadCurrentUser(const QString &userID);

    enum class PostErrorKind { Stale, Referenced, Other };
    // Classifies a failed post, shows the message and logs the unknown case; the caller cancels and reopens for
    // Stale and Referenced and keeps the record in editing for Other.
    PostErrorKind HandlePostError(const QString &errorText);
    static PostErrorKind ClassifyPostError(const QString &errorText);

private:
    // Opens adoConn on the station database after checking what is in its place and the modes; false with
    // SQLite's (or the system's) text and the cause. `startWait` is the start's busy handling, or null.
    bool openMain(QString *error, StorageFault::Cause *cause, DatabaseStartWait *startWait);
};

// The one data module of the program (set while a TdmPublic exists).
extern TdmPublic *dmPublic;
