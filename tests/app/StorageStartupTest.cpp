// The program itself at its start, as a station meets it: a second session on the same program folder, the
// program killed in the middle of its start-up compaction, a result export copied over the database.
#include "app/Startup.h"
#include "foodcheck/TavExport.h"
#include "foundation/data/AccessOperator.h"
#include "foundation/data/DatabaseMaintenance.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/StorageFault.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/ProgramFolderLock.h"
#include "resources/ProgramFolder.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/StorageProbe.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <csignal>

using StorageProbe::Snapshot;

namespace {

QString joined(const QStringList &rows)
{
    return rows.join(QLatin1Char('\n'));
}

}  // namespace

class StorageStartupTest : public ProgramFolderTest
{
protected:
    void TearDown() override
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(10000);
        }
        ProgramFolderTest::TearDown();
    }
    QString database() const { return TdmPublic::DatabasePath(); }

    // The program of another session (its own runtime folder) on this program folder; it stops at its login.
    void startProgram()
    {
        const QString runtime = path(QStringLiteral(".other-session"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.setStandardOutputFile(QProcess::nullDevice());
        program_.start(QStringLiteral(QUILLFIELD_PROGRAM), {});
        ASSERT_TRUE(program_.waitForStarted(10000));
    }
    void killProgram()
    {
        ::kill(pid_t(program_.processId()), SIGKILL);
        program_.waitForFinished(10000);
    }
    // The process number in the program folder's lock, 0 while there is none.
    qint64 lockHolder() const
    {
        QFile lock(path(ProgramFolderLock::FileName()));
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
    }
    Startup::Hooks hooks()
    {
        Startup::Hooks h;
        h.showSplash = [this] { steps << QStringLiteral("splash"); };
        h.login = [this] {
            steps << QStringLiteral("login");
            return true;
        };
        h.runMainWindow = [this] {
            steps << QStringLiteral("main");
            return 0;
        };
        return h;
    }

    QProcess program_;
    QStringList steps;
};

// A second session on the same folder (the per-session lock does not see it) finds the folder in use: it says
// so, naming the folder and the running program, and touches nothing. Once that program is gone, even killed,
// its lock is stale and the next start takes the folder over without a question.
TEST_F(StorageStartupTest, OneRunningProgramPerProgramFolder)
{
    startProgram();
    QDeadlineTimer deadline(20000);
    while (lockHolder() != program_.processId() && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(lockHolder(), program_.processId()) << "the other program does not hold the folder";
    // It opens the database after taking the folder; the folder is compared once it has (a loaded machine lets the
    // snapshot come in between).
    while (!QFileInfo::exists(database() + QStringLiteral("-wal")) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(database() + QStringLiteral("-wal"))) << "the other program opens no database";

    const StorageProbe::FileState folderBefore = Snapshot(folder());
    const StorageProbe::FileState logBefore = Snapshot(Mylog::LogFilePath());
    EXPECT_EQ(Startup(hooks()).Run({}), 1);
    EXPECT_TRUE(steps.isEmpty()) << joined(steps).toStdString();
    EXPECT_EQ(presenter.texts(),
              QStringList{StorageFault::FolderInUseMessage(folder(), program_.processId(), QString())});
    EXPECT_TRUE(presenter.lastText().contains(QDir::toNativeSeparators(QDir(folder()).absolutePath())));
    EXPECT_TRUE(presenter.lastText().contains(QString::number(program_.processId())));
    EXPECT_EQ(Snapshot(folder()).entries, folderBefore.entries);
    EXPECT_EQ(Snapshot(Mylog::LogFilePath()), logBefore);
    // The layout of the launcher leaves the folder to the running program too.
    EXPECT_TRUE(ProgramFolder::Layout(folder()).join(QLatin1Char(' ')).contains(QString::number(program_.processId())));

    killProgram();
    presenter.clear();
    EXPECT_EQ(Startup(hooks()).Run({}), 0);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("splash"), QStringLiteral("login"), QStringLiteral("main")}));
    EXPECT_TRUE(presenter.shown().isEmpty()) << presenter.lastText().toStdString();
    EXPECT_EQ(lockHolder(), 0) << "the lock is given back at the end";
}

// kill -9 at any moment of the start-up compaction of a station with 200,000 results loses nothing: the data on
// disk are those of before, row by row, and the file is whole.
TEST_F(StorageStartupTest, KillDuringTheStartupCompactionLosesNothing)
{
    const QString prepared = path(QStringLiteral("prepared.mdb"));
    ASSERT_TRUE(QFile::copy(database(), prepared));
    ASSERT_EQ(StorageProbe::Exec(prepared, QStringLiteral(
                                               "create table Bulk (B); "
                                               "with recursive n(i) as (select 1 union all select i + 1 from n "
                                               "where i < 200000) insert into T_VRESULT (SampleNo, RATE, TIMEDO, "
                                               "Descript) select printf('2603%06d', i), (i * 7) % 100, "
                                               "'2026-03-01 08:00:00', 'sample ' || i from n; "
                                               "insert into Bulk select zeroblob(4000) from T_VRESULT limit 2000; "
                                               "drop table Bulk;")),
              QString());
    const QByteArray digest = StorageProbe::AllRowsDigest(prepared);
    const qint64 used = StorageProbe::Rows(prepared, QStringLiteral("select ((select page_count from pragma_page_count) - "
                                                                   "(select freelist_count from pragma_freelist_count)) * "
                                                                   "(select page_size from pragma_page_size)"))
                            .value(0)
                            .toLongLong();
    const qint64 preparedSize = QFileInfo(prepared).size();

    // The moments to kill at: the compaction building its copy, writing it through the -wal, folding the -wal back
    // into the file, and emptying it.
    struct Moment {
        const char *what;
        std::function<bool()> reached;
    };
    const QString wal = database() + QStringLiteral("-wal");
    qint64 lastWal = -1;
    const QList<Moment> moments = {
        {"the database just opened", [&] { return QFileInfo::exists(database() + QStringLiteral("-shm")); }},
        {"the first megabyte in the -wal", [&] { return QFileInfo(wal).size() >= (1 << 20); }},
        {"half the copy in the -wal", [&] { return QFileInfo(wal).size() >= used / 2; }},
        {"the copy whole in the -wal",
         [&] {
             const qint64 now = QFileInfo(wal).size();
             const bool still = now >= used * 9 / 10 && now == lastWal;
             lastWal = now;
             return still;
         }},
        {"the file shrunk", [&] { return QFileInfo(database()).size() < preparedSize; }},
    };
    for (const Moment &moment : moments) {
        SCOPED_TRACE(moment.what);
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(database() + QLatin1String(suffix));
        ASSERT_TRUE(QFile::copy(prepared, database()));
        lastWal = -1;
        startProgram();
        QDeadlineTimer deadline(60000);
        while (!moment.reached() && !deadline.hasExpired() && program_.state() == QProcess::Running)
            QThread::usleep(500);
        EXPECT_TRUE(moment.reached()) << "not reached before the program went on";
        killProgram();
        EXPECT_EQ(StorageProbe::Rows(database(), QStringLiteral("pragma integrity_check")),
                  QStringList{QStringLiteral("ok")});
        EXPECT_EQ(StorageProbe::AllRowsDigest(database()), digest) << "the data differ from those of before";
    }
    // Left alone to the end, the start compacts the same file.
    const quint64 inode = Snapshot(database()).inode;
    {
        TdmPublic dm;
        ASSERT_TRUE(dm.ConnectDatabase()) << presenter.lastText().toStdString();
    }
    EXPECT_EQ(Snapshot(database()).inode, inode);
    EXPECT_LT(QFileInfo(database()).size(), preparedSize * 9 / 10);
    EXPECT_EQ(StorageProbe::AllRowsDigest(database()), digest);
}

// A result export (.tav) is an SQLite file of its own kind: copied over the database it is refused at the start
// and by the layout, byte for byte unchanged, and as a backup it cannot be restored.
TEST_F(StorageStartupTest, AResultExportIsNoStationDatabase)
{
    const QString export_ = path(QStringLiteral("TMP/农残检测结果.tav"));
    TavExport::Filler filler;
    filler.rows = 1;
    filler.fill = [](QSqlDatabase &file, TaskControl *) {
        QSqlQuery q(file);
        ASSERT_TRUE(q.exec(QStringLiteral("insert into ExportVresult (VRESULTID, FARMID, RATE) "
                                          "values (1, 'S001', 61.5)")));
    };
    TavExport::Write(export_, filler);

    // As a backup offered for a restore.
    const QString asBackup = path(QStringLiteral("backup/results.bak"));
    ASSERT_TRUE(QFile::copy(export_, asBackup));
    EXPECT_FALSE(AccessOperator::IsBackupCompatible(asBackup, QString()));

    // Copied over the database.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(database() + QLatin1String(suffix));
    ASSERT_TRUE(QFile::copy(export_, database()));
    const StorageProbe::FileState before = Snapshot(database());
    EXPECT_EQ(Startup(hooks()).Run({}), 1);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("splash")}));
    EXPECT_TRUE(presenter.lastText().startsWith(QStringLiteral("数据库配置错误！\r\n") + database() +
                                               QStringLiteral(" 不是本系统的数据库")))
        << presenter.lastText().toStdString();
    EXPECT_FALSE(ProgramFolder::Layout(folder()).isEmpty());
    EXPECT_EQ(Snapshot(database()), before);
    EXPECT_FALSE(QFileInfo::exists(database() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(database() + QStringLiteral("-shm")));
    EXPECT_EQ(StorageProbe::Rows(database(), QStringLiteral("select VRESULTID, FARMID, RATE from ExportVresult")),
              QStringList{QStringLiteral("1|S001|61.5")});
}
