/*
 * Tests the database module TdmPublic through the ProgramFolderTest fixture's db(), presenter and
 * log. The areas covered are code numbering, the list and scalar helpers and how their failures
 * are logged and shown, bound assignments, the sample serial and current user, post-error
 * classification, start-up compaction and upgrade, per-thread connections, and the shared query's
 * read state. Two helpers work outside the module: execOn changes the file through a connection of
 * its own, and stateOf captures the file's identity so a test can prove whether it was rewritten,
 * replaced or left alone.
 */
#include "foundation/data/AccessOperator.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/MyReg.h"
#include "foundation/data/PublicDM.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Compared as a whole through the defaulted operator==, so equal states mean the same inode, the
// same length and the same modification time.
struct DatabaseFileState {
    ino_t inode = 0;
    qint64 size = 0;
    QDateTime modified;
    bool operator==(const DatabaseFileState &) const = default;
};

// The stat result is not checked; on failure the zero-initialised struct gives inode 0 and size 0.
DatabaseFileState stateOf(const QString &file)
{
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    // The modification time is taken in UTC so states captured at different moments compare on one
    // clock.
    return {st.st_ino, qint64(st.st_size), QFileInfo(file).lastModified().toUTC()};
}

// Runs statements on a database file through a connection of its own, closed again (its log folded in).
void execOn(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    // An ASSERT here returns only from execOn, so the calling test goes on after a failed open.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char *err = nullptr;
    // The error text is streamed only when the expectation fails, and is freed afterwards in
    // either case.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << err;
    sqlite3_free(err);
    sqlite3_close(db);
}

}  // namespace

class PublicDMTest : public ProgramFolderTest
{
protected:
    // The column uses nocase collation, and each code is bound as a parameter, so quotes and
    // spaces are stored exactly; an empty list leaves the table empty.
    void makeCodes(const QStringList &codes)
    {
        db().ExecSQL(QStringLiteral("create table T_Codes (Code text collate nocase)"), false);
        for (const QString &c : codes)
            db().ExecSQL(QStringLiteral("insert into T_Codes values (?)"), false, {c});
    }
    // Returns an empty string when ReadLast(0) yields no entry, so a test sees "" rather than
    // indexing an empty list.
    QString lastLogCategory() const
    {
        const auto r = Mylog::ReadLast(0);
        return r.isEmpty() ? QString() : r[0].category;
    }
};

// With width 4 and prefix J10, an empty table gives J10 plus 0001. The rows K100099 (another
// prefix) and J10ABCD (not numeric) are ignored, so J100041 leads to J100042.
TEST_F(PublicDMTest, NextCodeKeepsCountingPastTheWidth)
{
    QString code;
    makeCodes({});
    db().NextCode(QStringLiteral("T_Codes"), QStringLiteral("Code"), code, 4, QStringLiteral("J10"));
    EXPECT_EQ(code, QStringLiteral("J100001"));
    db().ExecSQL(QStringLiteral("insert into T_Codes values ('J100041'), ('K100099'), ('J10ABCD')"), false);
    db().NextCode(QStringLiteral("T_Codes"), QStringLiteral("Code"), code, 4, QStringLiteral("J10"));
    EXPECT_EQ(code, QStringLiteral("J100042"));
    // After J109999 the number 10000 is neither wrapped nor cut to the width, which gives
    // J1010000.
    db().ExecSQL(QStringLiteral("insert into T_Codes values ('J109999')"), false);
    db().NextCode(QStringLiteral("T_Codes"), QStringLiteral("Code"), code, 4, QStringLiteral("J10"));
    EXPECT_EQ(code, QStringLiteral("J1010000"));
    // Once J1010000 is stored, the next code is J1010001, not something after J109999, so the
    // suffixes are compared as numbers and not as text.
    db().ExecSQL(QStringLiteral("insert into T_Codes values (?)"), false, {code});
    db().NextCode(QStringLiteral("T_Codes"), QStringLiteral("Code"), code, 4, QStringLiteral("J10"));
    EXPECT_EQ(code, QStringLiteral("J1010001"));
}

TEST_F(PublicDMTest, ListHelpersAndTheirFailureContracts)
{
    // Codes with a single quote and with surrounding spaces test both quoting and trimming.
    makeCodes({QStringLiteral("it's"), QStringLiteral(" b ")});
    // Each value is quoted with its quotes doubled and joined by commas, and the spaces are kept:
    // it's becomes 'it''s'.
    EXPECT_EQ(db().GetQuotedList(QStringLiteral("select Code from T_Codes order by rowid"), QStringLiteral("Code")),
              QStringLiteral("'it''s',' b '"));
    // A query with no rows gives an empty string.
    EXPECT_EQ(db().GetQuotedList(QStringLiteral("select Code from T_Codes where 0"), QStringLiteral("Code")), "");
    QString text = QStringLiteral("kept");
    // GetScalar leaves its output untouched both when no row comes back and, below, when the
    // statement fails.
    db().GetScalar(QStringLiteral("select Code from T_Codes where 0"), 0, text);
    EXPECT_EQ(text, QStringLiteral("kept"));
    db().GetScalar(QStringLiteral("select nonsense from nowhere"), 0, text);
    EXPECT_EQ(text, QStringLiteral("kept"));
    // GetFieldText trims each value (" b " becomes "b") and ends every value with CRLF, while
    // GetColumnText below keeps the spaces.
    db().GetFieldText(QStringLiteral("select Code from T_Codes order by rowid"), QStringLiteral("Code"), text);
    EXPECT_EQ(text, QStringLiteral("it's\r\nb\r\n"));
    db().GetColumnText(QStringLiteral("select Code from T_Codes order by rowid"), 0, text);
    EXPECT_EQ(text, QStringLiteral("it's\r\n b \r\n"));
    EXPECT_EQ(db().GetValueList(QStringLiteral("select Code from T_Codes order by rowid"), QStringLiteral("Code")).size(), 2);

    // Each failing helper logs under its own category. The bool argument decides whether the
    // failure is also shown: ExecSQL with false shows nothing.
    EXPECT_FALSE(db().ExecSQL(QStringLiteral("delete from nowhere"), false));
    EXPECT_EQ(lastLogCategory(), QStringLiteral("ExcelSQLQueryError"));
    EXPECT_TRUE(presenter.shown().isEmpty());
    QSqlQuery q;
    EXPECT_FALSE(db().OpenQuery(q, QStringLiteral("select * from nowhere"), true));
    EXPECT_EQ(lastLogCategory(), QStringLiteral("ExecSQLQueryError"));
    EXPECT_TRUE(db().GetValueList(QStringLiteral("select x from nowhere"), QStringLiteral("x")).isEmpty());
    EXPECT_EQ(lastLogCategory(), QStringLiteral("FillStringsError"));
    QSqlQueryModel model;
    EXPECT_FALSE(db().OpenDataSet(model, QStringLiteral("select * from nowhere")));
    EXPECT_EQ(lastLogCategory(), QStringLiteral("FillDatasetError"));
    // Exactly one dialog has been shown by the OpenQuery, GetValueList and OpenDataSet failures,
    // and ExecSQL with true adds a second.
    EXPECT_EQ(presenter.shown().size(), 1);
    EXPECT_FALSE(db().ExecSQL(QStringLiteral("delete from nowhere"), true));
    EXPECT_EQ(presenter.shown().size(), 2);
}

TEST_F(PublicDMTest, AssignListsAndUpdatesBindValues)
{
    // Mode 0 builds a set-list with the quote doubled, mode 1 builds an insert's column and values
    // parts, and any other mode gives an empty string.
    EXPECT_EQ(TdmPublic::BuildAssignList({{"A", "it's", ""}}, 0), QStringLiteral(" A='it''s' "));
    EXPECT_EQ(TdmPublic::BuildAssignList({{"A", "1", ""}, {"B", "x", ""}}, 1), QStringLiteral("( A,B) values('1','x')"));
    EXPECT_EQ(TdmPublic::BuildAssignList({{"A", "1", ""}}, 2), QString());
    // A one-element list cannot become a triple and throws AppError.
    EXPECT_THROW(MakeStrTriple({QStringLiteral("a")}), AppError);

    makeCodes({QStringLiteral("a")});
    // The new value is bound, not spliced into the SQL, so the injection-shaped text is stored
    // literally and T_Codes survives to be read back.
    ASSERT_TRUE(db().UpdateRecords(QStringLiteral("T_Codes"), QStringLiteral("Code = ?"),
                                   {{"Code", "x'); drop table T_Codes; --", ""}}, {QStringLiteral("a")}));
    EXPECT_EQ(db().Scalar(QStringLiteral("select Code from T_Codes")), QStringLiteral("x'); drop table T_Codes; --"));

    QList<TStringsAssistant> items;
    // The triple maps Code to each item's Name and rowid to its Code, which is why Code reads back
    // as "1".
    db().FillCodeNameList(items, {"Code", "rowid", ""}, QString(), QStringLiteral("T_Codes"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Name, QStringLiteral("x'); drop table T_Codes; --"));
    EXPECT_EQ(items[0].Code, QStringLiteral("1"));
    // A query on a missing table throws instead of returning an empty list.
    EXPECT_THROW(db().FillCodeNameList(items, {"x", "y", ""}, QString(), QStringLiteral("nowhere")), AppError);
}

TEST_F(PublicDMTest, SampleSerialAndCurrentUser)
{
    // The clock is fixed so the month's sample numbers begin with 2603 and the February number
    // 26020999 falls outside.
    Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    db().LoadSampleSerial(4);
    // With no rows of the month, the serial is zero padded to the width of 4.
    EXPECT_EQ(db().SampleSerial, QStringLiteral("0000"));
    db().ExecSQL(QStringLiteral("insert into T_VResult (SampleNo) values ('26030017'), ('26030009'), ('26020999'), "
                                "('2603004207')"), false);
    db().LoadSampleSerial(4);
    // Of the March numbers, 26030017 gives the serial 0017, while 2603004207 is not taken.
    EXPECT_EQ(db().SampleSerial, QStringLiteral("0017")) << "a longer number of the month is no serial";
    db().ExecSQL(QStringLiteral("insert into T_VResult (SampleNo) values ('26039999'), ('260310000')"), false);
    db().LoadSampleSerial(4);
    // 260310000 is taken and its serial, 10000, is wider than 4 digits.
    EXPECT_EQ(db().SampleSerial, QStringLiteral("10000")) << "the serial keeps counting past its width";

    // The stored UserID contains a quote (u'1), so the lookup must match it literally.
    db().ExecSQL(QStringLiteral("insert into T_USERINFO (UserID, UserCode, UserName) values ('u''1', 'c', '张三')"), false);
    db().LoadCurrentUser(QStringLiteral("u'1"));
    EXPECT_EQ(MyApp::UserName(), QStringLiteral("张三"));
    // An injection-shaped ID matches no row, and both UserID and UserName end up empty.
    db().LoadCurrentUser(QStringLiteral("' or '1'='1"));
    EXPECT_EQ(MyApp::UserID(), QString());
    EXPECT_EQ(MyApp::UserName(), QString());
}

TEST_F(PublicDMTest, PostErrorsAreClassified)
{
    using K = TdmPublic::PostErrorKind;
    // Errors are classified by their text: a foreign-key failure is Referenced and shows the
    // referenced-record message.
    EXPECT_EQ(db().HandlePostError(QStringLiteral("FOREIGN KEY constraint failed")), K::Referenced);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("您修改的数据已经被相关记录使用，不能删除或修改！"));
    EXPECT_EQ(db().HandlePostError(QStringLiteral("无法为更新定位行")), K::Stale);
    // Unrecognised text is Other: it shows the generic message and is logged under PostError.
    EXPECT_EQ(db().HandlePostError(QStringLiteral("disk I/O error")), K::Other);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("系统发生不明错误，详细信息请查看日志！"));
    EXPECT_EQ(lastLogCategory(), QStringLiteral("PostError"));
}

TEST_F(PublicDMTest, ConnectCompactsAndReportsAMissingDatabase)
{
    // Connecting with true compacts, after which the Version row is still there, no
    // tmpdatabase.mdb is left over and the version check still passes.
    db(true);  // compaction at connect keeps the data
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from Version")), QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("tmpdatabase.mdb"))));
    EXPECT_TRUE(AccessOperator::CheckDatabaseVersion());

    // All connections are closed first so no handle keeps the removed file in use.
    db().CloseAll();
    QFile::remove(TdmPublic::DatabasePath());
    // A fresh module tries to connect with no database file present.
    TdmPublic other;
    EXPECT_FALSE(other.ConnectDatabase());
    EXPECT_TRUE(presenter.lastText().startsWith(QStringLiteral("数据库配置错误！\r\n")));
    // Connecting must not create the file, and the failure is both shown and logged under
    // ConfigAccessError.
    EXPECT_FALSE(QFile::exists(TdmPublic::DatabasePath())) << "opening must never create an empty database";
    EXPECT_EQ(lastLogCategory(), QStringLiteral("ConfigAccessError"));
}

TEST_F(PublicDMTest, FailedCompactionLeavesTheOriginal)
{
    // The database path holds plain text, so compaction cannot read it.
    writeFile(QStringLiteral("NORVEXdb.mdb"), "this is not a database");
    // A failed compaction returns false, leaves the file byte for byte as it was and logs under
    // TransAccessError.
    EXPECT_FALSE(AccessOperator::CompactDatabase(TdmPublic::DatabasePath(), {}, QStringLiteral("2000"), {}));
    EXPECT_EQ(readFile(QStringLiteral("NORVEXdb.mdb")), QByteArray("this is not a database"));
    EXPECT_EQ(lastLogCategory(), QStringLiteral("TransAccessError"));
    // A missing file throws AppError, and so does the version argument "95", while "2000" is
    // accepted above.
    EXPECT_THROW(AccessOperator::CompactDatabase(path(QStringLiteral("none.mdb")), {}, QStringLiteral("2000"), {}),
                 AppError);
    EXPECT_THROW(AccessOperator::CompactDatabase(TdmPublic::DatabasePath(), {}, QStringLiteral("95"), {}), AppError);
}

TEST_F(PublicDMTest, VersionCheckFollowsTheInstalledVersion)
{
    db();
    EXPECT_TRUE(AccessOperator::CheckDatabaseVersion());
    // Writing a newer installed version into the registry makes the database's version fail the
    // check.
    MyReg::WriteString(QStringLiteral("Software\\VeltroSoft\\PLUMERA"), QStringLiteral("Version"), true, "10.04.000");
    EXPECT_FALSE(AccessOperator::CheckDatabaseVersion());
    db().ExecSQL(QStringLiteral("drop table Version"), false);
    EXPECT_FALSE(AccessOperator::CheckDatabaseVersion());
    // With the Version table dropped, the check passes again once the installed version is
    // 6.00.000.
    MyReg::WriteString(QStringLiteral("Software\\VeltroSoft\\PLUMERA"), QStringLiteral("Version"), true, "6.00.000");
    EXPECT_TRUE(AccessOperator::CheckDatabaseVersion());
}

TEST_F(PublicDMTest, WorkerThreadsGetTheirOwnConnection)
{
    db();
    QString seen;
    // The worker reaches the database through dmPublic on its own thread and must not be given the
    // main adoConn connection.
    std::thread worker([&] {
        seen = dmPublic->Scalar(QStringLiteral("select SoftID from Version"));
        EXPECT_NE(dmPublic->Database().connectionName(), QStringLiteral("adoConn"));
    });
    // The thread is joined before seen is read, so the value is complete and no connection is
    // still in use.
    worker.join();
    EXPECT_EQ(seen, QStringLiteral("PLUMERA"));
    // No worker connection is left once the thread has ended.
    EXPECT_EQ(TdmPublic::WorkerConnectionCount(), 0);
}

TEST_F(PublicDMTest, StartupCompactionRewritesOnlyWhatReclaimsSpace)
{
    const QString file = TdmPublic::DatabasePath();
    // The start-up's own compaction step on a connection of the test, as the start runs it on adoConn.
    const auto onConnection = [&file](const std::function<bool(sqlite3 *)> &step) {
        sqlite3 *handle = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &handle), SQLITE_OK);
        const bool result = step(handle);
        sqlite3_close(handle);
        return result;
    };
    const auto compact = [&](bool endedUnclosed) {
        return onConnection([&](sqlite3 *h) { return AccessOperator::CompactIfReclaimable(h, file, endedUnclosed); });
    };
    const auto reclaims = [&](bool endedUnclosed) {
        return onConnection([&](sqlite3 *h) { return AccessOperator::CompactionReclaims(h, endedUnclosed); });
    };
    // Nothing to reclaim: the file is not touched, not even its modification time.
    {
        // The modification time is set back a day, so any rewrite, even within the same second,
        // would show up in the state.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) &&
                    f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    }
    const DatabaseFileState untouched = stateOf(file);
    // The connect-time compaction and CloseAll must leave inode, size and time exactly as they
    // were.
    db(true);
    db().CloseAll();
    EXPECT_EQ(stateOf(file), untouched);
    // Compacting with nothing to reclaim still succeeds and changes nothing.
    EXPECT_TRUE(compact(false));
    EXPECT_EQ(stateOf(file), untouched);

    // A tenth of the file free: compacted in place (the same file, never replaced), smaller, the data kept.
    execOn(file, "create table Bulk (Text text); "
                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                 "insert into Bulk select printf('%.2000d', i) from n; "
                 "delete from Bulk where rowid > 10");
    // The file now holds 3000 rows of 2000-character text of which all but 10 are deleted, so most
    // of its pages are free.
    const DatabaseFileState grown = stateOf(file);
    EXPECT_TRUE(reclaims(false));
    EXPECT_TRUE(compact(false));
    const DatabaseFileState compacted = stateOf(file);
    // The same inode means the file was compacted in place, and it shrinks below a tenth of its
    // grown size.
    EXPECT_EQ(compacted.inode, grown.inode);
    EXPECT_LT(compacted.size, grown.size / 10);
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from Bulk")), QStringLiteral("10"));
    db().CloseAll();
    // Once compacted, there is nothing left to reclaim.
    EXPECT_FALSE(reclaims(false));

    // A damaged file (a free-page list that points past the end) is looked at only after a run that ended without
    // closing the database, and then compacted, which repairs it. The crash is staged by keeping the log of a
    // connection that was still open; the start sees it and runs the check.
    const auto damage = [&file] {
        // Offsets 32 and 36 of the SQLite header are the first freelist trunk page and the
        // freelist page count, so writing past the end corrupts the free list.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(32));
        f.write(QByteArray::fromHex("0000270f00000001"));  // first trunk page 9999, one free page
    };
    damage();
    // Without the unclosed-run flag the damage is not examined, so nothing is reported as
    // reclaimable.
    EXPECT_FALSE(reclaims(false));
    {
        sqlite3 *running = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &running), SQLITE_OK);
        // Turning off automatic checkpoints keeps the inserted row only in the -wal file.
        ASSERT_EQ(sqlite3_exec(running, "pragma wal_autocheckpoint = 0; insert into Bulk values ('unsaved')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        // The log is copied while the connection is still open, before closing can fold it back
        // into the file.
        ASSERT_TRUE(QFile::copy(file + QStringLiteral("-wal"), file + QStringLiteral("-crashed")));
        sqlite3_close(running);
        // Closing checkpointed the file, so the damage is written again before the saved log is
        // put back.
        damage();
        ASSERT_TRUE(QFile::rename(file + QStringLiteral("-crashed"), file + QStringLiteral("-wal")));
    }
    const DatabaseFileState damaged = stateOf(file);
    {
        TdmPublic restarted;
        ASSERT_TRUE(restarted.ConnectDatabase()) << presenter.lastText().toStdString();
        // Connecting both repairs the file and keeps the row from the log, which makes 11 rows.
        EXPECT_EQ(restarted.Scalar(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(restarted.Scalar(QStringLiteral("select count(*) from Bulk")), QStringLiteral("11"));
    }
    // The repair kept the inode, and afterwards nothing is reclaimable and no dialog was shown.
    EXPECT_EQ(stateOf(file).inode, damaged.inode);
    EXPECT_FALSE(reclaims(false));
    EXPECT_TRUE(presenter.shown().isEmpty()) << presenter.lastText().toStdString();
}

TEST_F(PublicDMTest, AFailedUpgradeChangesNothingAndEndsTheConnection)
{
    // A station of an earlier build without the message table, whose own trigger refuses a seed row it lacks.
    const QString file = TdmPublic::DatabasePath();
    // This stages an older file: T_Messages is missing, seed verdict 2 is removed, a trigger
    // refuses its reinsertion and user_version is 0, so connecting must upgrade.
    execOn(file, "drop table T_Messages; delete from T_CheckVerdict where VerdictID = 2; "
                 "create trigger TR_NO_VERDICTS before insert on T_CheckVerdict "
                 "begin select raise(abort, 'verdicts are kept by the station'); end; "
                 "pragma user_version = 0");
    // The bytes are captured here so the file can be proved unchanged after the failed upgrade.
    const QByteArray before = readFile(QStringLiteral("NORVEXdb.mdb"));
    HostLaunched = true;
    {
        TdmPublic dm;
        // The upgrade fails on the trigger and the connection ends.
        EXPECT_FALSE(dm.ConnectDatabase());
    }
    // The operator reads what happened in Chinese; the log keeps SQLite's text.
    EXPECT_EQ(presenter.lastText(), QStringLiteral("数据库配置错误！\r\n数据库 ") + file +
                                        QStringLiteral(" 不能升级到本版本程序的数据结构，数据没有改动。\n"
                                                       "详细信息请查看日志，并与系统管理员联系。"));
    const auto logged = Mylog::ReadLast(0);
    // Exactly one entry is logged, and it carries SQLite's own error text from the trigger.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].category, QStringLiteral("ConfigAccessError"));
    EXPECT_TRUE(logged[0].message.contains(QStringLiteral("verdicts are kept by the station")))
        << logged[0].message.toStdString();
    // The file is byte for byte identical, so the upgrade's steps were applied all together or not
    // at all.
    EXPECT_EQ(readFile(QStringLiteral("NORVEXdb.mdb")), before);

    // Without the station's trigger the same file comes up to date: the table, the seed row and the stamp.
    execOn(file, "drop trigger TR_NO_VERDICTS");
    // With the trigger gone, db() connects and upgrades: the empty table exists, the seed row is
    // back and user_version is no longer 0.
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_Messages")), QStringLiteral("0"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select VerdictName from T_CheckVerdict where VerdictID = 2")),
              QStringLiteral("不合格"));
    EXPECT_NE(db().Scalar(QStringLiteral("pragma user_version")), QStringLiteral("0"));
}

TEST_F(PublicDMTest, TheSharedQueryHoldsNoSnapshotAfterAScalar)
{
    makeCodes({QStringLiteral("a"), QStringLiteral("b")});
    // Scalar reads only the first of the two rows.
    EXPECT_EQ(db().Scalar(QStringLiteral("select Code from T_Codes order by rowid")), QStringLiteral("a"));
    // The worker's insert goes through its own connection.
    std::thread worker([] { EXPECT_TRUE(dmPublic->ExecSQL(QStringLiteral("insert into T_Codes values ('c')"), false)); });
    worker.join();
    // The main connection sees the worker's row and can write after it; the shared query still stands on its row.
    EXPECT_TRUE(db().ExecSQL(QStringLiteral("update T_Codes set Code = 'd' where Code = 'c'"), false));
    EXPECT_EQ(db().GetValueList(QStringLiteral("select Code from T_Codes order by rowid"), QStringLiteral("Code")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));
    QString text;
    // GetFieldValue leaves the shared query on its first row, so column 1, the rowid, reads 1.
    db().GetFieldValue(QStringLiteral("select Code, rowid as n from T_Codes order by rowid"), QStringLiteral("Code"), text);
    EXPECT_EQ(text, QStringLiteral("a"));
    EXPECT_EQ(db().adoQuery().value(1).toInt(), 1);
}
