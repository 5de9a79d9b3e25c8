/*
 * Runs DatabaseMaintenance's compaction, backup and restore against a real SQLite program database
 * in a scratch program folder. The fixture fills in the maintenance hooks: whether a channel is
 * busy, a login that counts calls and returns a chosen answer, and a terminate call that is
 * counted. The fake presenter records every message and file request and supplies the file and
 * yes/no answers queued before each call. The tests cover refusals and cancellation, waiting for
 * worker connections, and in-place work under a second connection opened through SqliteShell. They
 * also check version checks on backups, upgrades of earlier schemas, file permissions, and the
 * AccessOperator helpers behind these operations.
 */
#include "foundation/data/AccessOperator.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/data/DatabaseMaintenance.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "tests/support/EarlierSchemas.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/SqliteShell.h"
#include "tests/support/StorageProbe.h"
#include "tests/support/Tasks.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTimer>
#include <atomic>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

namespace {
// The permission bits of a file, -1 when it is missing.
int modeOf(const QString &path)
{
    // Masking with 07777 keeps the permission bits plus the setuid, setgid and sticky bits and
    // drops the file-type bits; stat failing for any reason gives -1.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Writes a small database file with a Version table (none when `version` is null) and one marker row; with
// `stationTables` it has the tables every build of the program had, as a backup of an unmarked station.
void makeDatabase(const QString &path, const QString &softID, const QString &version, bool stationTables = true)
{
    {
        // The handle lives in an inner scope so it is gone before removeDatabase runs; Qt warns
        // about removing a connection that is still referenced.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table Marker (Name text)"));
        q.exec(QStringLiteral("insert into Marker values ('made')"));
        if (stationTables) {
            q.exec(QStringLiteral("create table T_USERINFO (UserID text)"));
            q.exec(QStringLiteral("create table T_VRESULT (SampleNo text)"));
        }
        // Only a null version skips the table; an empty but non-null string still writes a row.
        if (!version.isNull()) {
            q.exec(QStringLiteral("create table Version (SoftID text, Version text, FitVersion text)"));
            q.prepare(QStringLiteral("insert into Version values (?, ?, ?)"));
            q.addBindValue(softID);
            q.addBindValue(version);
            // FitVersion gets the same value as Version, so the backup claims to fit only its own
            // version.
            q.addBindValue(version);
            q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
}
}  // namespace

class DatabaseMaintenanceTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        // The lambdas read fixture members at call time, so a test can change channelBusy or
        // loginAnswer after SetUp and the next operation sees it.
        hooks.isAnyChannelBusy = [this] { return channelBusy; };
        hooks.login = [this] {
            ++logins;
            return loginAnswer;
        };
        hooks.terminate = [this] { ++terminated; };
    }
    QString scalar(const QString &sql) { return db().Scalar(sql); }
    QStringList versionRows()
    {
        // Each row comes back as "SoftID/Version/FitVersion", in insertion order by rowid.
        return db().GetValueList(
            QStringLiteral("select SoftID || '/' || Version || '/' || FitVersion as R from Version order by rowid"),
            QStringLiteral("R"));
    }
    void addMarker(const QString &name)
    {
        // The table is created on first use, so addMarker can be called before or after a backup
        // or restore has replaced the data.
        db().ExecSQL(QStringLiteral("create table if not exists Marker (Name text)"), false);
        db().ExecSQL(QStringLiteral("insert into Marker values (?)"), false, {name});
    }

    DatabaseMaintenance::Hooks hooks;
    bool channelBusy = false;
    bool loginAnswer = true;
    int logins = 0;
    int terminated = 0;
};

TEST_F(DatabaseMaintenanceTest, EveryOperationIsRefusedWhileAChannelTests)
{
    channelBusy = true;
    DatabaseMaintenance m(hooks);
    m.Compress();
    m.BackUp();
    m.Restore();
    // Each operation shows its own refusal, in call order, before any file dialog.
    EXPECT_EQ(presenter.texts(), (QStringList{QStringLiteral("还有通道正在检测中，不能进行压缩与修复！"),
                                              QStringLiteral("还有通道正在检测中，不能进行备份！"),
                                              QStringLiteral("还有通道正在检测中，不能进行恢复！")}));
    EXPECT_TRUE(presenter.fileRequests.isEmpty());
    // Passing false stops database() from opening the connection, so isOpen reports whether
    // maintenance left it open.
    EXPECT_TRUE(QSqlDatabase::database(QStringLiteral("adoConn"), false).isOpen());
}

TEST_F(DatabaseMaintenanceTest, CompressKeepsTheDataAndReopens)
{
    addMarker(QStringLiteral("kept"));
    DatabaseMaintenance(hooks).Compress();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("已成功压缩和修复数据库！")});
    EXPECT_TRUE(QSqlDatabase::database(QStringLiteral("adoConn"), false).isOpen());
    EXPECT_EQ(scalar(QStringLiteral("select Name from Marker")), QStringLiteral("kept"));
    // The temporary file used for the compaction is removed once it succeeds.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("tmpdatabase.mdb"))));
}

// The maintenance window's compaction works on the file in place: another program on the database is not left on
// a replaced file, and what it commits afterwards stays. A backup never lands on the database itself.
TEST_F(DatabaseMaintenanceTest, CompressWorksInPlaceUnderAnotherProgram)
{
    addMarker(QStringLiteral("kept"));
    const QString database = TdmPublic::DatabasePath();
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("create table Bulk (B)"), false));
    // A thousand 4000-byte blobs, about 4 MB, are written and then dropped, leaving free pages, so
    // compaction must shrink the file below half its size.
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where "
                                            "i < 1000) insert into Bulk select zeroblob(4000) from n"),
                             false));
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("drop table Bulk"), false));
    // A separate SQLite connection outside the program stands in for another program that keeps
    // the database open across the compaction.
    SqliteShell other(database);
    EXPECT_EQ(other.run(QStringLiteral("select count(*) from Marker;")), QStringList{QStringLiteral("1")});
    const StorageProbe::FileState before = StorageProbe::Snapshot(database);

    DatabaseMaintenance(hooks).Compress();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("已成功压缩和修复数据库！")});
    const StorageProbe::FileState after = StorageProbe::Snapshot(database);
    // The same inode shows the file was rewritten in place, not swapped for a new one.
    EXPECT_EQ(after.inode, before.inode) << "the database file was replaced";
    EXPECT_LT(after.bytes.size(), before.bytes.size() / 2);
    other.run(QStringLiteral("insert into Marker values ('after the compaction');"));
    EXPECT_TRUE(other.errors().isEmpty()) << other.errors().toStdString();
    EXPECT_EQ(db().GetValueList(QStringLiteral("select Name from Marker order by rowid"), QStringLiteral("Name")),
              (QStringList{QStringLiteral("kept"), QStringLiteral("after the compaction")}));

    presenter.clear();
    // Choosing the live database file as the backup target must be refused, with the data and the
    // file left as they were.
    presenter.answerFile(database);
    DatabaseMaintenance(hooks).BackUp();
    EXPECT_EQ(presenter.lastText(),
              QStringLiteral("不能覆盖正在使用的数据库文件 %1，请选择其他文件！").arg(database));
    EXPECT_EQ(db().GetValueList(QStringLiteral("select Name from Marker order by rowid"), QStringLiteral("Name")),
              (QStringList{QStringLiteral("kept"), QStringLiteral("after the compaction")}));
    EXPECT_EQ(StorageProbe::Snapshot(database).inode, before.inode);
}

TEST_F(DatabaseMaintenanceTest, CompressWaitsForWorkerConnectionsToEnd)
{
    std::atomic_bool release{false};
    std::atomic_bool opened{false};
    // The worker's query through dmPublic leaves a worker connection counted as open while the
    // thread waits for release.
    std::thread worker([&] {
        dmPublic->Scalar(QStringLiteral("select count(*) from Version"));
        opened = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!opened)
        std::this_thread::yield();
    ASSERT_EQ(TdmPublic::WorkerConnectionCount(), 1);
    int waits = 0;
    // The hook is called with the condition compaction waits for. It holds while the worker still
    // runs; once the thread has been released and joined it is expected to hold, and that answer
    // lets the compaction go on.
    hooks.waitUntil = [&](const std::function<bool()> &done) {
        ++waits;
        EXPECT_FALSE(done());
        release = true;
        worker.join();
        return done();
    };
    DatabaseMaintenance(hooks).Compress();
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("已成功压缩和修复数据库！")});

    // Transfers that do not end in time: nothing is replaced.
    presenter.clear();
    // A wait that never succeeds stands for transfers that do not finish in time.
    hooks.waitUntil = [](const std::function<bool()> &) { return false; };
    release = false;
    std::thread again([&] {
        dmPublic->Scalar(QStringLiteral("select 1"));
        // opened is still true from the first worker, so clearing it after the query tells the
        // main thread the new worker connection is open.
        opened = false;
        while (!release)
            std::this_thread::yield();
    });
    while (opened)
        std::this_thread::yield();
    // The wait fails, so compaction stops with the transfer-in-progress message and replaces
    // nothing.
    DatabaseMaintenance(hooks).Compress();
    release = true;
    again.join();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据上传或下载正在进行中，请稍后再试！")});
}

TEST_F(DatabaseMaintenanceTest, BackUpOverwritesTheChosenFileWithAWholeCopy)
{
    // The fixed date goes into the suggested file name, 2026-03-04 followed by the backup caption.
    Clock::setNow(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    addMarker(QStringLiteral("in backup"));
    const QString target = path(QStringLiteral("backup/old.bak"));
    // An existing file at the chosen path is overwritten with the whole copy.
    writeFile(QStringLiteral("backup/old.bak"), "an older backup");
    presenter.answerFile(target);
    DatabaseMaintenance(hooks).BackUp();
    ASSERT_EQ(presenter.fileRequests.size(), 1);
    const FileRequest &r = presenter.fileRequests[0];
    EXPECT_EQ(r.title, QStringLiteral("数据库备份"));
    EXPECT_EQ(r.directory, path(QStringLiteral("backup/")));
    EXPECT_EQ(r.fileName, QStringLiteral("2026-03-04数据库备份"));
    // The filter is in "description|pattern" form.
    EXPECT_EQ(r.filter, QStringLiteral("数据库备份文件(*.bak)|*.bak"));
    EXPECT_EQ(r.defaultExt, QStringLiteral("*.bak"));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据库备份成功！")});
    EXPECT_TRUE(QSqlDatabase::database(QStringLiteral("adoConn"), false).isOpen());
    EXPECT_TRUE(AccessOperator::IsBackupCompatible(target, QString()));
    // The copy is written under the target name plus ".part", and nothing by that name is left
    // behind.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));

    presenter.clear();
    presenter.answerFile(QString());  // no file chosen: nothing happens
    DatabaseMaintenance(hooks).BackUp();
    EXPECT_TRUE(presenter.texts().isEmpty());

    presenter.answerFile(path(QStringLiteral("missing/folder/x.bak")));
    DatabaseMaintenance(hooks).BackUp();
    // A folder that does not exist makes the copy fail with the copy error. The next line shows
    // the connection is open again afterwards.
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("无法复制文件!")});
    EXPECT_EQ(scalar(QStringLiteral("select Name from Marker")), QStringLiteral("in backup"));  // opens again
}

// The backup's compaction and copy run beside the window, one step after the other; cancelled in either, the
// backup leaves the data as they were (the connection open again), nothing under the chosen name (an older backup
// there as it was), no temporary, and no message.
TEST_F(DatabaseMaintenanceTest, ACancelledBackUpLeavesNoFileAndTheDataAsTheyWere)
{
    addMarker(QStringLiteral("kept"));
    writeFile(QStringLiteral("backup/old.bak"), "an older backup");
    BackgroundTask *running = nullptr;
    QStringList captions;
    // The hook runs each step as a background task and waits for it. The started task is kept in
    // running so the timer below can cancel it.
    hooks.runBeside = [&](const QString &caption, BackgroundTask::Work work, QString *error) {
        captions << caption;
        return BackgroundTask::RunAndWait(std::move(work), error, [&running](BackgroundTask *t) { running = t; });
    };
    const struct {
        const char *stage;
        std::function<bool(qint64, qint64)> at;
    } stages[] = {
        {"compaction", [](qint64 done, qint64) { return done < 0; }},
        {"copy", [](qint64 done, qint64) { return done >= 0; }},
    };
    for (const auto &stage : stages) {
        // Each stage is cancelled once with a fresh name and once over the existing old.bak, to
        // show an earlier backup survives a cancelled overwrite.
        for (const QString name : {QStringLiteral("new.bak"), QStringLiteral("old.bak")}) {
            presenter.clear();
            presenter.answerFile(path(QStringLiteral("backup/") + name));
            // The hold blocks the work at the first progress report that matches the stage's
            // predicate.
            Tasks::HeldStep hold(stage.at);
            QTimer cancelWhenHeld;
            // The timer polls every millisecond. Once the work is held it cancels the task before
            // releasing it, so the work sees the cancel at that exact step.
            QObject::connect(&cancelWhenHeld, &QTimer::timeout, [&] {
                if (!hold.held())
                    return;
                cancelWhenHeld.stop();
                running->cancel();
                hold.release();
            });
            cancelWhenHeld.start(1);
            DatabaseMaintenance(hooks).BackUp();
            EXPECT_TRUE(hold.held()) << stage.stage;
            EXPECT_TRUE(presenter.texts().isEmpty()) << stage.stage << " " << presenter.texts().join('/').toStdString();
            // Listing hidden files too makes sure no temporary, hidden or not, is left in the
            // folder.
            EXPECT_EQ(QDir(path(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("old.bak")})
                << stage.stage;
            EXPECT_EQ(readFile(QStringLiteral("backup/old.bak")), QByteArray("an older backup")) << stage.stage;
            EXPECT_TRUE(QSqlDatabase::database(QStringLiteral("adoConn"), false).isOpen()) << stage.stage;
            EXPECT_EQ(scalar(QStringLiteral("select group_concat(Name) from Marker")), QStringLiteral("kept"))
                << stage.stage;
        }
    }
    EXPECT_EQ(captions.value(0), QStringLiteral("正在备份数据库……"));

    // Run to its end, the copy counts its MB.
    Tasks::RecordedSteps recorded;
    presenter.clear();
    presenter.answerFile(path(QStringLiteral("backup/new.bak")));
    DatabaseMaintenance(hooks).BackUp();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据库备份成功！")});
    EXPECT_TRUE(AccessOperator::IsBackupCompatible(path(QStringLiteral("backup/new.bak")), QString()));
    const QStringList steps = recorded.steps();
    ASSERT_FALSE(steps.isEmpty());
    // The first report, "-1/0", is the compaction step; in the last, done equals total, so the
    // copy reported its end.
    EXPECT_EQ(steps.first(), QStringLiteral("-1/0"));
    EXPECT_EQ(steps.last().section(QLatin1Char('/'), 0, 0), steps.last().section(QLatin1Char('/'), 1, 1));
}

TEST_F(DatabaseMaintenanceTest, RestoreReplacesTheDataKeepsTheRunningVersionsAndLogsInAgain)
{
    addMarker(QStringLiteral("before"));
    const QString backup = path(QStringLiteral("backup/b.bak"));
    presenter.answerFile(backup);
    DatabaseMaintenance(hooks).BackUp();
    addMarker(QStringLiteral("after"));
    // The version rows are rewritten after the backup, so the check below shows the restore keeps
    // the running version rows rather than the backup's.
    ASSERT_TRUE(AccessOperator::WriteVersionRows(QStringLiteral("10.03.560,10.04.001")));
    presenter.clear();

    presenter.answerFile(backup);
    presenter.answer(true);
    DatabaseMaintenance(hooks).Restore();
    EXPECT_EQ(presenter.texts(),
              (QStringList{QStringLiteral("你确定要从") + backup +
                               QStringLiteral("恢复数据么？请选择正确的备份文件，否则可能造成数据丢失！"),
                           QStringLiteral("数据库恢复成功，请重新登录！")}));
    EXPECT_EQ(presenter.fileRequests[0].title, QStringLiteral("数据库恢复"));
    EXPECT_EQ(db().GetValueList(QStringLiteral("select Name from Marker"), QStringLiteral("Name")),
              QStringList{QStringLiteral("before")});
    // One row per fit version, each with the running build's version in the Version column.
    EXPECT_EQ(versionRows(), (QStringList{QStringLiteral("PLUMERA/10.03.560/10.03.560"),
                                          QStringLiteral("PLUMERA/10.03.560/10.04.001")}));
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(terminated, 0);
    // The side files the restore uses, the old database kept as ".previous" and the incoming copy
    // as ".restore", are both gone after a success.
    EXPECT_FALSE(QFile::exists(TdmPublic::DatabasePath() + QStringLiteral(".previous")));
    EXPECT_FALSE(QFile::exists(TdmPublic::DatabasePath() + QStringLiteral(".restore")));

    // A cancelled login after the restore ends the program.
    loginAnswer = false;
    presenter.clear();
    presenter.answerFile(backup);
    presenter.answer(true);
    DatabaseMaintenance(hooks).Restore();
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(terminated, 1);
}

// A backup made by an earlier build gains this build's tables; one that cannot be brought up leaves the running
// database in place.
TEST_F(DatabaseMaintenanceTest, RestoreOfAnEarlierBackupGainsTheNewTables)
{
    addMarker(QStringLiteral("running"));
    const QString backup = path(QStringLiteral("backup/early.bak"));
    // The backup is laid out with the first earlier schema and one user row, so the restore must
    // bring it up to this build's tables.
    EarlierSchemas::MakeDatabase(backup, EarlierSchemas::Names().first(),
                                 "insert into T_USERINFO (UserID, UserName) values ('u1', 'early')");
    presenter.answerFile(backup);
    presenter.answer(true);
    DatabaseMaintenance(hooks).Restore();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("数据库恢复成功，请重新登录！"));
    EXPECT_EQ(scalar(QStringLiteral("select UserName from T_USERINFO where UserID = 'u1'")), QStringLiteral("early"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Messages")), QStringLiteral("0"));
    EXPECT_EQ(logins, 1);

    addMarker(QStringLiteral("restored"));
    const QString refusing = path(QStringLiteral("backup/refusing.bak"));
    // Verdict 2 is removed and a trigger aborts any insert into T_CheckVerdict, which keeps this
    // backup from being brought up.
    EarlierSchemas::MakeDatabase(refusing, EarlierSchemas::Names().first(),
                                 "delete from T_CheckVerdict where VerdictID = 2; "
                                 "create trigger TR_NO_VERDICTS before insert on T_CheckVerdict "
                                 "begin select raise(abort, 'verdicts are kept by the station'); end");
    presenter.clear();
    presenter.answerFile(refusing);
    presenter.answer(true);
    DatabaseMaintenance(hooks).Restore();
    // The failed upgrade gives a configuration-error message. The markers show the running data is
    // untouched, there is no new login, and no ".previous" file is left.
    EXPECT_TRUE(presenter.lastText().startsWith(QStringLiteral("数据库配置错误！\r\n"))) << presenter.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(Name) from Marker")), QStringLiteral("restored"));
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(QFile::exists(TdmPublic::DatabasePath() + QStringLiteral(".previous")));
}

// The restore copies the backup into the database file itself: another program that has it open (a viewer, a
// reporting tool) is not left on a replaced file, reads the restored data and keeps what it commits afterwards.
TEST_F(DatabaseMaintenanceTest, RestoreWorksInPlaceWhileAnotherProgramHasTheDatabaseOpen)
{
    addMarker(QStringLiteral("before"));
    const QString backup = path(QStringLiteral("backup/b.bak"));
    presenter.answerFile(backup);
    DatabaseMaintenance(hooks).BackUp();
    presenter.clear();

    const QString database = TdmPublic::DatabasePath();
    const StorageProbe::FileState placed = StorageProbe::Snapshot(database);
    SqliteShell other(database);
    // The other connection commits a row that is not in the backup, so two rows are seen before
    // the restore.
    other.run(QStringLiteral("insert into Marker values ('committed by the other program');"));
    EXPECT_EQ(other.run(QStringLiteral("select count(*) from Marker;")), QStringList{QStringLiteral("2")});

    presenter.answerFile(backup);
    presenter.answer(true);
    DatabaseMaintenance(hooks).Restore();
    EXPECT_EQ(presenter.lastText(), QStringLiteral("数据库恢复成功，请重新登录！"));
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(StorageProbe::Snapshot(database).inode, placed.inode) << "the database file was replaced";
    EXPECT_FALSE(QFile::exists(database + QStringLiteral(".restore")));

    // After the restore, the other connection reads the backup's data through the same file.
    EXPECT_EQ(other.run(QStringLiteral("select Name from Marker order by rowid;")),
              QStringList{QStringLiteral("before")});
    other.run(QStringLiteral("insert into Marker values ('after the restore');"));
    EXPECT_TRUE(other.errors().isEmpty()) << other.errors().toStdString();
    EXPECT_EQ(db().GetValueList(QStringLiteral("select Name from Marker order by rowid"), QStringLiteral("Name")),
              (QStringList{QStringLiteral("before"), QStringLiteral("after the restore")}));
    // This program's connections are closed first, so the integrity check reads the file on its
    // own.
    db().CloseAll();
    EXPECT_EQ(StorageProbe::Rows(database, QStringLiteral("pragma integrity_check")),
              QStringList{QStringLiteral("ok")});
}

// A program that holds the database for writing keeps the restore from running: nothing is copied in, and the
// operator is told to close it.
TEST_F(DatabaseMaintenanceTest, RestoreIsRefusedWhileAnotherProgramWrites)
{
    addMarker(QStringLiteral("before"));
    const QString backup = path(QStringLiteral("backup/b.bak"));
    presenter.answerFile(backup);
    DatabaseMaintenance(hooks).BackUp();
    addMarker(QStringLiteral("after"));
    presenter.clear();

    const QString database = TdmPublic::DatabasePath();
    SqliteShell other(database);
    // With no lock timeout and a write transaction left open, the other connection holds the write
    // lock for the whole restore.
    other.run(QStringLiteral(".timeout 0\nbegin immediate; insert into Marker values ('uncommitted');"));
    presenter.answerFile(backup);
    presenter.answer(true);
    DatabaseMaintenance(hooks).Restore();
    // The refusal names the database and says another program holds it; nothing is copied and
    // there is no login.
    EXPECT_TRUE(presenter.lastText().startsWith(QStringLiteral("数据库配置错误！\r\n数据库 ") + database +
                                               QStringLiteral(" 正被其他程序占用")))
        << presenter.lastText().toStdString();
    EXPECT_EQ(logins, 0);
    EXPECT_FALSE(QFile::exists(database + QStringLiteral(".restore")));
    // Once the other program commits, its row joins both earlier markers, so the restore wrote
    // nothing.
    other.run(QStringLiteral("commit;"));
    EXPECT_EQ(db().GetValueList(QStringLiteral("select Name from Marker order by rowid"), QStringLiteral("Name")),
              (QStringList{QStringLiteral("before"), QStringLiteral("after"), QStringLiteral("uncommitted")}));
}

TEST_F(DatabaseMaintenanceTest, RestoreRefusesWhatDoesNotFitAndChangesNothing)
{
    addMarker(QStringLiteral("current"));
    writeFile(QStringLiteral("backup/text.bak"), "this is a text file, not a database\n");
    writeFile(QStringLiteral("backup/empty.bak"), "");
    makeDatabase(path(QStringLiteral("backup/other.bak")), QStringLiteral("PLUMERA"), QStringLiteral("9.99.000"));
    // A version string with quotes must be matched as a value, so it fits nothing.
    makeDatabase(path(QStringLiteral("backup/quote.bak")), QStringLiteral("PLUMERA"),
                 QStringLiteral("x' or '1'='1"));
    makeDatabase(path(QStringLiteral("backup/product.bak")), QStringLiteral("OTHER"), QStringLiteral("10.03.560"));
    makeDatabase(path(QStringLiteral("backup/old.bak")), QStringLiteral("PLUMERA"), QString());
    // A fitting Version table does not make another program's database (or a result export) a station's.
    makeDatabase(path(QStringLiteral("backup/foreign.bak")), QStringLiteral("PLUMERA"), QStringLiteral("10.03.560"),
                 false);
    // In turn: a text file, an empty file, a version outside the fit list, the quoted version,
    // another product id, no Version table, and a database without the station tables.
    for (const char *name : {"text", "empty", "other", "quote", "product", "old", "foreign"}) {
        presenter.clear();
        presenter.answerFile(path(QStringLiteral("backup/%1.bak").arg(QLatin1String(name))));
        presenter.answer(true);
        DatabaseMaintenance(hooks).Restore();
        EXPECT_EQ(presenter.lastText(), QStringLiteral("不兼容的数据库备份，不能进行恢复操作！")) << name;
    }
    EXPECT_EQ(scalar(QStringLiteral("select Name from Marker")), QStringLiteral("current"));
    EXPECT_EQ(logins, 0);

    // Without a Version table a backup counts as version 6.00.000 of this product.
    ASSERT_TRUE(AccessOperator::WriteVersionRows(QStringLiteral("10.03.560,6.00.000")));
    EXPECT_TRUE(AccessOperator::IsBackupCompatible(path(QStringLiteral("backup/old.bak")), QString()));
    EXPECT_FALSE(AccessOperator::IsBackupCompatible(path(QStringLiteral("backup/foreign.bak")), QString()));

    // Cancelled at the question: nothing happens.
    presenter.clear();
    presenter.answerFile(path(QStringLiteral("backup/old.bak")));
    // Answering no to the confirmation stops the restore before anything is replaced.
    presenter.answer(false);
    DatabaseMaintenance(hooks).Restore();
    EXPECT_EQ(scalar(QStringLiteral("select Name from Marker")), QStringLiteral("current"));
}

TEST_F(DatabaseMaintenanceTest, TheDatabaseAndItsCopiesStayOwnerOnly)
{
    const QString database = TdmPublic::DatabasePath();
    addMarker(QStringLiteral("x"));  // the open connection has its -wal and -shm files
    // The database and its WAL and shared-memory files are all 0600 once a connection has written.
    for (const char *suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(modeOf(database + QLatin1String(suffix)), 0600) << "laid out: NORVEXdb.mdb" << suffix;

    DatabaseMaintenance(hooks).Compress();
    EXPECT_EQ(modeOf(database), 0600) << "compacted";

    const QString backup = path(QStringLiteral("backup/b.bak"));
    presenter.answerFile(backup);
    DatabaseMaintenance(hooks).BackUp();
    EXPECT_EQ(modeOf(backup), 0600) << "backup";

    // A backup that was made readable by all still comes back owner-only.
    ASSERT_EQ(::chmod(QFile::encodeName(backup).constData(), 0644), 0);
    presenter.clear();
    presenter.answerFile(backup);
    presenter.answer(true);
    DatabaseMaintenance(hooks).Restore();
    // The first text is the confirmation question, so the success message is the second.
    ASSERT_EQ(presenter.texts().value(1), QStringLiteral("数据库恢复成功，请重新登录！"));
    EXPECT_EQ(modeOf(database), 0600) << "restored";

    // A database laid out for all by an earlier build is narrowed when it is opened.
    db().CloseAll();
    ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0644), 0);
    ASSERT_TRUE(db().Reopen());
    EXPECT_EQ(modeOf(database), 0600) << "reopened";

    // A plain copy, where SQLite cannot read the source, is owner-only too.
    const QString notADatabase = path(QStringLiteral("notes.bak"));
    writeFile(QStringLiteral("notes.bak"), "plain bytes");
    ASSERT_EQ(::chmod(QFile::encodeName(notADatabase).constData(), 0644), 0);
    // A file SQLite cannot read is copied byte for byte and still gets 0600.
    ASSERT_TRUE(AccessOperator::CopyDatabase(notADatabase, path(QStringLiteral("copy.bak")), true));
    EXPECT_EQ(readFile(QStringLiteral("copy.bak")), QByteArray("plain bytes"));
    EXPECT_EQ(modeOf(path(QStringLiteral("copy.bak"))), 0600);
}

TEST_F(DatabaseMaintenanceTest, VersionRowsAndFitVersions)
{
    // A fresh database fits only the running version.
    EXPECT_EQ(AccessOperator::GetFitVersions(), QStringLiteral("10.03.560"));
    // The items are written as bound values, so one with a quote is stored as it is.
    ASSERT_TRUE(AccessOperator::WriteVersionRows(QStringLiteral("1.0,it's,2.0")));
    EXPECT_EQ(versionRows(), (QStringList{QStringLiteral("PLUMERA/10.03.560/1.0"),
                                          QStringLiteral("PLUMERA/10.03.560/it's"),
                                          QStringLiteral("PLUMERA/10.03.560/2.0")}));
    EXPECT_EQ(AccessOperator::GetFitVersions(), QStringLiteral("1.0,it's,2.0"));
    db().ExecSQL(QStringLiteral("delete from Version"), false);
    // With no Version rows the fit list falls back to 6.00.000.
    EXPECT_EQ(AccessOperator::GetFitVersions(), QStringLiteral("6.00.000"));
    db().ExecSQL(QStringLiteral("drop table Version"), false);
    // With the table gone, reading throws AppError and writing returns false.
    EXPECT_THROW(AccessOperator::GetFitVersions(), AppError);
    EXPECT_FALSE(AccessOperator::WriteVersionRows(QStringLiteral("1.0")));
}

TEST_F(DatabaseMaintenanceTest, CopyDatabaseChecks)
{
    const QString source = path(QStringLiteral("NORVEXdb.mdb"));
    const QString target = path(QStringLiteral("copy.mdb"));
    // Gives the message of an AppError the call throws, or an empty string when it throws none.
    const auto thrown = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const AppError &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(thrown([&] { AccessOperator::CopyDatabase(path(QStringLiteral("none.mdb")), target, false); }),
              QStringLiteral("要处理的数据库不存在！"));
    writeFile(QStringLiteral("copy.mdb"), "old");
    // Passing true refuses a target that already exists and leaves it unchanged; false overwrites
    // it.
    EXPECT_EQ(thrown([&] { AccessOperator::CopyDatabase(source, target, true); }),
              QStringLiteral("目标数据库已经存在！"));
    EXPECT_EQ(readFile(QStringLiteral("copy.mdb")), QByteArray("old"));
    EXPECT_TRUE(AccessOperator::CopyDatabase(source, target, false));
    EXPECT_TRUE(AccessOperator::IsBackupCompatible(target, QString()));
    EXPECT_EQ(thrown([&] { AccessOperator::CopyDatabase(source, path(QStringLiteral("no/dir.mdb")), false); }),
              QStringLiteral("无法复制文件!"));
}
