// The station's database at the start: what is in its place, its modes, other programs on it, a full disk, a
// read-only folder. Each case ends with the file's bytes and mode and the data on disk compared.
#include "foundation/data/AccessOperator.h"
#include "foundation/data/DatabaseMaintenance.h"
#include "foundation/data/DatabaseWait.h"
#include "foundation/data/PublicDM.h"
#include "foundation/data/StationDatabase.h"
#include "foundation/data/StorageFault.h"
#include "foundation/settings/Mylog.h"
#include "foundation/shell/forms/Flash.h"
#include "resources/ProgramFolder.h"
#include "tests/support/EarlierSchemas.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/SqliteShell.h"
#include "tests/support/StorageProbe.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QStorageInfo>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using StorageProbe::FileState;
using StorageProbe::Snapshot;

namespace {

void setMode(const QString &path, int mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0) << path.toStdString();
}

QString rowsText(const QStringList &rows)
{
    return rows.join(QLatin1Char('\n'));
}

}  // namespace

class StorageTest : public ProgramFolderTest
{
protected:
    QString database() const { return TdmPublic::DatabasePath(); }
    // Starts the data module as the program does (with the start-up compaction); the message shown when it fails.
    bool start()
    {
        TdmPublic dm;
        return dm.ConnectDatabase();
    }
    QStringList sideFiles() const
    {
        QStringList present;
        for (const char *suffix : {"-wal", "-shm", "-journal"}) {
            if (QFileInfo::exists(database() + QLatin1String(suffix)))
                present << QString::fromLatin1(suffix);
        }
        return present;
    }
    // A station with data of its own and a tenth of its pages free, so that the start compacts it.
    void fillWithResults(int rows)
    {
        ASSERT_EQ(StorageProbe::Exec(database(),
                                     QStringLiteral("create table Bulk (B); "
                                                    "with recursive n(i) as (select 1 union all select i + 1 from n "
                                                    "where i < ") +
                                         QString::number(rows) +
                                         QStringLiteral(") insert into T_VRESULT (SampleNo, RATE, TIMEDO) select "
                                                        "printf('2603%05d', i), i % 100, '2026-03-01 08:00:00' from n; "
                                                        "insert into Bulk select zeroblob(2000) from T_VRESULT "
                                                        "limit 2000; drop table Bulk;")),
                  QString());
    }
};

// What is in the database's place decides whether the program may write to it; looking never changes a byte,
// never a mode, and leaves no -wal or -shm beside a file that is not ours.
TEST_F(StorageTest, OnlyAStationDatabaseCountsAsOurs)
{
    using Kind = StationDatabase::Kind;
    struct Case {
        const char *what;
        std::function<void(const QString &file)> make;
        Kind kind;
        bool marked;
    };
    const QList<Case> cases = {
        {"laid out by this build", [](const QString &f) { ProgramFolder::CreateDatabase(f); }, Kind::Ours, true},
        {"an earlier build's station, unmarked",
         [](const QString &f) { EarlierSchemas::MakeDatabase(f, EarlierSchemas::Names().first()); }, Kind::Ours,
         false},
        {"missing", [](const QString &) {}, Kind::Missing, false},
        {"zero bytes", [](const QString &f) { QFile(f).open(QIODevice::WriteOnly); }, Kind::Empty, false},
        {"a folder", [](const QString &f) { QDir().mkpath(f); }, Kind::Directory, false},
        {"text", [](const QString &f) {
             QFile x(f);
             x.open(QIODevice::WriteOnly);
             x.write("Station notes, not a database\n");
         },
         Kind::NotSqlite, false},
        {"another program's database in WAL mode",
         [](const QString &f) {
             StorageProbe::Exec(f, QStringLiteral("pragma journal_mode=wal; create table Notes (Text); "
                                                  "insert into Notes values ('kept')"));
         },
         Kind::Foreign, false},
        {"another program's mark on a station's tables",
         [](const QString &f) {
             StorageProbe::Exec(f, QStringLiteral("create table T_USERINFO (UserID); create table T_VRESULT (X); "
                                                  "pragma application_id = 42"));
         },
         Kind::Foreign, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("inspected%1.mdb").arg(++n));
        c.make(file);
        if (QFileInfo(file).isFile())
            setMode(file, 0644);
        const FileState before = Snapshot(file);
        const StationDatabase::Finding finding = StationDatabase::Inspect(file);
        EXPECT_EQ(finding.kind, c.kind) << finding.detail.toStdString();
        EXPECT_EQ(finding.marked, c.marked);
        EXPECT_EQ(Snapshot(file), before);
        if (c.kind != Kind::Ours) {
            EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
            EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm")));
        }
    }
}

// Whatever is in the database's place that is not a station database is refused, and left exactly as it was: the
// start, the folder's layout and the upgrade alike. The message says what it is and which backup to restore.
TEST_F(StorageTest, TheWrongFileInTheDatabasesPlaceIsRefusedUntouched)
{
    const QString backup = path(QStringLiteral("backup/2026-03-01数据库备份.bak"));
    ASSERT_TRUE(AccessOperator::CopyDatabase(database(), backup, true));
    struct Case {
        const char *what;
        std::function<void()> make;
        const char *says;
    };
    const QList<Case> cases = {
        {"zero bytes", [this] { writeFile(QStringLiteral("NORVEXdb.mdb"), {}); }, "是空文件（0 字节）"},
        {"a folder", [this] { QDir().mkpath(database()); }, "是一个文件夹，不是数据库文件"},
        {"another program's database",
         [this] {
             StorageProbe::Exec(database(), QStringLiteral("pragma journal_mode=wal; create table Notes (Text); "
                                                           "insert into Notes values ('kept')"));
         },
         "不是本系统的数据库"},
        {"text", [this] { writeFile(QStringLiteral("NORVEXdb.mdb"), "SQLite format 2 and nothing more"); },
         "已损坏或不是数据库文件"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        presenter.clear();
        QFile::remove(database());
        c.make();
        if (QFileInfo(database()).isFile())
            setMode(database(), 0644);
        const FileState before = Snapshot(database());

        EXPECT_FALSE(start());
        const QString text = presenter.lastText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("数据库配置错误！\r\n") + database() + QStringLiteral(" ")) ||
                    text.startsWith(QStringLiteral("数据库配置错误！\r\n数据库文件 ") + database()))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("最新的备份 ") + backup)) << text.toStdString();
        EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("ConfigAccessError"));

        EXPECT_FALSE(ProgramFolder::Layout(folder()).isEmpty()) << "the layout notes what it left alone";
        EXPECT_THROW(ProgramFolder::UpgradeDatabase(database()), std::runtime_error);
        EXPECT_FALSE(AccessOperator::CompactDatabase(database(), {}, QStringLiteral("2000"), {}));

        EXPECT_EQ(Snapshot(database()), before);
        EXPECT_EQ(sideFiles(), QStringList());
        if (QFileInfo(database()).isDir())
            QDir(database()).removeRecursively();
    }
    // Nothing to restore from: the message says whom to ask.
    QFile::remove(backup);
    QFile::remove(database());
    EXPECT_FALSE(start());
    EXPECT_TRUE(presenter.lastText().contains(QStringLiteral("找不到数据库文件 ") + database()));
    EXPECT_TRUE(presenter.lastText().contains(QStringLiteral("中没有数据库备份，请与系统管理员联系")));
    EXPECT_FALSE(QFileInfo::exists(database())) << "a start never lays out a new database";
}

// A station database of an earlier build carries no mark: the start's upgrade gives it one and changes none of
// the station's rows; a backup made from it then carries the mark too.
TEST_F(StorageTest, TheUpgradeMarksAnEarlierStationAndKeepsItsRows)
{
    QFile::remove(database());
    EarlierSchemas::MakeDatabase(database(), EarlierSchemas::Names().first(),
                                 "insert into T_USERINFO (UserID, UserName, UserCode, IsLock) values ('u1', '李四', "
                                 "'li', 0); insert into T_VRESULT (SampleNo, RATE) values ('26030001', 12.5)");
    const std::string before = rowsText(StorageProbe::Rows(
        database(), QStringLiteral("select UserID, UserName from T_USERINFO union all select SampleNo, RATE from "
                                   "T_VRESULT"))).toStdString();
    EXPECT_FALSE(StationDatabase::Inspect(database()).marked);
    ASSERT_TRUE(start()) << presenter.lastText().toStdString();
    EXPECT_TRUE(StationDatabase::Inspect(database()).marked);
    EXPECT_EQ(StorageProbe::Rows(database(), QStringLiteral("pragma application_id")),
              QStringList{QString::number(StationDatabase::ApplicationId)});
    EXPECT_EQ(rowsText(StorageProbe::Rows(
                  database(), QStringLiteral("select UserID, UserName from T_USERINFO union all select SampleNo, RATE "
                                             "from T_VRESULT"))).toStdString(),
              before);
    const QString backup = path(QStringLiteral("backup/b.bak"));
    ASSERT_TRUE(AccessOperator::CopyDatabase(database(), backup, true));
    EXPECT_TRUE(StationDatabase::Inspect(backup).marked);
}

// A mode is narrowed only where it is wider than owner-only and the owner may write; what an administrator made
// read-only is left so, and the operator is told what to fix. Root would write anyway: the mode decides.
TEST_F(StorageTest, ModesAreNarrowedNeverWidenedAndReadOnlyIsRespected)
{
    struct Case {
        int mode;
        int after;
        bool starts;
    };
    for (const Case &c : {Case{0644, 0600, true}, Case{0664, 0600, true}, Case{0640, 0600, true},
                          Case{0600, 0600, true}, Case{0444, 0444, false}, Case{0400, 0400, false}}) {
        SCOPED_TRACE(QString::number(c.mode, 8).toStdString());
        presenter.clear();
        setMode(database(), c.mode);
        const QByteArray bytes = Snapshot(database()).bytes;
        EXPECT_EQ(start(), c.starts);
        EXPECT_EQ(Snapshot(database()).mode, c.after);
        if (!c.starts) {
            EXPECT_EQ(presenter.lastText(),
                      QStringLiteral("数据库配置错误！\r\n") +
                          StorageFault::Message(StorageFault::Cause::DatabaseNotWritable, database()));
            EXPECT_TRUE(presenter.lastText().contains(QStringLiteral("是只读的")));
            EXPECT_EQ(Snapshot(database()).bytes, bytes);
            EXPECT_EQ(sideFiles(), QStringList());
        }
    }
    // A -wal made readable by all by an earlier build is narrowed with its database; a read-only -shm stops the
    // start as the database itself would.
    setMode(database(), 0644);
    {
        SqliteShell other(database());
        other.run(QStringLiteral("insert into T_VRESULT (SampleNo) values ('x');"));
        setMode(database() + QStringLiteral("-wal"), 0644);
        EXPECT_TRUE(start()) << presenter.lastText().toStdString();
        EXPECT_EQ(Snapshot(database() + QStringLiteral("-wal")).mode, 0600);
        setMode(database() + QStringLiteral("-shm"), 0444);
        EXPECT_FALSE(start());
        EXPECT_TRUE(presenter.lastText().contains(QStringLiteral("是只读的")));
        EXPECT_EQ(Snapshot(database() + QStringLiteral("-shm")).mode, 0444);
        setMode(database() + QStringLiteral("-shm"), 0600);
    }

    // A folder without write permission: told, nothing written.
    presenter.clear();
    const FileState folderBefore = Snapshot(folder());
    setMode(folder(), 0555);
    EXPECT_FALSE(start());
    setMode(folder(), 0700);
    EXPECT_TRUE(presenter.lastText().contains(QStringLiteral("不允许写入"))) << presenter.lastText().toStdString();
    EXPECT_TRUE(presenter.lastText().contains(QDir::toNativeSeparators(QDir(folder()).absolutePath())));
    FileState folderAfter = Snapshot(folder());
    folderAfter.mode = folderBefore.mode;
    EXPECT_EQ(folderAfter.entries, folderBefore.entries);
}

// The kernel refuses to write a read-only file system even to root: the start says which permission is missing
// and the data stay as they were.
TEST_F(StorageTest, AReadOnlyFileSystemIsToldAndLeftAlone)
{
    const QString station = folder();
    const FileState before = Snapshot(database());
    const auto outcome = PrivateMounts::Run([&] {
        PrivateMounts::MountReadOnly(station);
        presenter.clear();
        EXPECT_FALSE(start());
        EXPECT_TRUE(presenter.lastText().contains(QStringLiteral("程序文件夹 ") +
                                                  QDir::toNativeSeparators(QDir(station).absolutePath()) +
                                                  QStringLiteral(" 不允许写入")))
            << presenter.lastText().toStdString();
        EXPECT_EQ(Snapshot(database()), before);
    });
    if (outcome == PrivateMounts::Outcome::Unavailable)
        GTEST_SKIP() << "this system grants no mount namespace";
    EXPECT_EQ(outcome, PrivateMounts::Outcome::Passed);
    EXPECT_EQ(Snapshot(database()), before);
}

// Another program with the database open before, during and after the start: the start compacts the same file
// in place, so what the other program commits, then or later, stays in the database.
TEST_F(StorageTest, AnotherProgramOnTheDatabaseLosesNothing)
{
    fillWithResults(8000);
    const quint64 inode = Snapshot(database()).inode;
    const qint64 bloated = QFileInfo(database()).size();
    SqliteShell viewer(database());
    EXPECT_EQ(viewer.run(QStringLiteral("select count(*) from T_VRESULT;")), QStringList{QStringLiteral("8000")});

    {
        TdmPublic dm;
        ASSERT_TRUE(dm.ConnectDatabase()) << presenter.lastText().toStdString();
        EXPECT_LT(QFileInfo(database()).size(), bloated) << "compacted";
        // The other program commits while the program runs, and the program writes too.
        viewer.run(QStringLiteral("insert into T_USERINFO (UserID, UserName) values ('v1', 'viewer'); "
                                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                                  "insert into T_VRESULT (SampleNo) select printf('V%03d', i) from n;"));
        EXPECT_TRUE(dm.ExecSQL(QStringLiteral("insert into T_VRESULT (SampleNo) values ('P1')"), false));
        EXPECT_EQ(dm.Scalar(QStringLiteral("select count(*) from T_VRESULT")), QStringLiteral("8301"));
    }
    // And after the program has ended.
    viewer.run(QStringLiteral("insert into T_VRESULT (SampleNo) values ('after');"));
    EXPECT_TRUE(viewer.errors().isEmpty()) << viewer.errors().toStdString();
    EXPECT_EQ(Snapshot(database()).inode, inode) << "the database file was replaced";
    EXPECT_EQ(StorageProbe::Rows(database(), QStringLiteral("select count(*), sum(SampleNo like 'V%'), "
                                                            "sum(SampleNo in ('P1', 'after')) from T_VRESULT")),
              QStringList{QStringLiteral("8302|300|2")});
    EXPECT_EQ(StorageProbe::Rows(database(), QStringLiteral("select UserName from T_USERINFO where UserID = 'v1'")),
              QStringList{QStringLiteral("viewer")});
    EXPECT_EQ(StorageProbe::Rows(database(), QStringLiteral("pragma integrity_check")),
              QStringList{QStringLiteral("ok")});
}

// A program that writes during the start keeps the compaction from running; the start does not wait for it to
// end (the writer commits only after the start is over), goes on without the compaction, says nothing and logs why.
// What the writer commits afterwards is kept. How long the start waits is measured in bench/.
TEST_F(StorageTest, AWriterDuringTheStartDefersTheCompaction)
{
    fillWithResults(2000);
    const FileState before = Snapshot(database());
    SqliteShell writer(database());
    writer.run(QStringLiteral("begin exclusive; insert into T_VRESULT (SampleNo) values ('during');"));
    {
        TdmPublic dm;
        ASSERT_TRUE(dm.ConnectDatabase()) << presenter.lastText().toStdString();
        EXPECT_EQ(dm.Scalar(QStringLiteral("select count(*) from T_VRESULT")), QStringLiteral("2000"));
    }
    EXPECT_TRUE(presenter.shown().isEmpty()) << presenter.lastText().toStdString();
    const LogRecord logged = Mylog::ReadLast(0).value(0);
    EXPECT_EQ(logged.category, QStringLiteral("TransAccessError"));
    EXPECT_TRUE(logged.message.contains(QStringLiteral("database is locked"))) << logged.message.toStdString();
    writer.run(QStringLiteral("commit;"));
    EXPECT_EQ(Snapshot(database()).inode, before.inode);
    EXPECT_EQ(
        StorageProbe::Rows(database(), QStringLiteral("select count(*), sum(SampleNo = 'during') from T_VRESULT")),
        QStringList{QStringLiteral("2001|1")});
}

// A program that holds the database so that not even reading is possible: the splash says that the start waits,
// and the start goes on as soon as the database is free; one that never lets go ends the start with the advice to
// close it, and the data as they were.
TEST_F(StorageTest, TheStartWaitsVisiblyForAProgramThatHoldsTheDatabase)
{
    TFrmFlash splash;
    splash.ShowAndPaint();
    auto *waiting = splash.findChild<QLabel *>(QStringLiteral("lblWaiting"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_FALSE(waiting->isVisible());

    auto holder = std::make_unique<SqliteShell>(database());
    // A WAL database read in exclusive locking mode stays locked against every other connection.
    const QString hold = QStringLiteral("pragma locking_mode = exclusive; select count(*) from Version;");
    holder->run(hold);
    QStringList notices;
    bool shownOnSplash = false;
    const auto connection = QObject::connect(&DatabaseWait::instance(), &DatabaseWait::Waiting, [&](const QString &t) {
        notices << t;
        shownOnSplash = waiting->isVisible() && waiting->text() == t;
        holder.reset();  // the other program ends
    });
    EXPECT_TRUE(start()) << presenter.lastText().toStdString();
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices.first().startsWith(QStringLiteral("数据库 NORVEXdb.mdb 正被其他程序占用，正在等待它释放")))
        << notices.first().toStdString();
    EXPECT_TRUE(shownOnSplash);
    EXPECT_FALSE(waiting->isVisible()) << "the notice goes when the wait is over";
    QObject::disconnect(connection);

    const QStringList rows = StorageProbe::AllRows(database());
    {
        SqliteShell keeper(database());
        keeper.run(hold);
        EXPECT_FALSE(start());
        EXPECT_TRUE(presenter.lastText().startsWith(QStringLiteral("数据库配置错误！\r\n数据库 ") + database() +
                                                   QStringLiteral(" 正被其他程序占用")))
            << presenter.lastText().toStdString();
        EXPECT_TRUE(presenter.lastText().contains(QStringLiteral("请关闭正在使用这个数据库的程序")));
    }
    EXPECT_EQ(rowsText(StorageProbe::AllRows(database())).toStdString(), rowsText(rows).toStdString());
}

// The database and its folder on a file system that is full: an upgrade that finds no room changes nothing and
// names the disk to free; the start-up compaction without room for its copy is left for later; nothing temporary
// stays behind; the log's records that find no room go to standard error.
TEST_F(StorageTest, AFullDiskChangesNothingAndNamesTheDisk)
{
    const QString disk = path(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString errors = path(QStringLiteral("stderr.txt"));
    const auto outcome = PrivateMounts::Run([&] {
        PrivateMounts::MountTmpfs(disk, 16 << 20);
        qputenv("QUILLFIELD_HOME", disk.toUtf8());
        // A station of an earlier build, which the start must upgrade, with data of its own.
        EarlierSchemas::MakeDatabase(TdmPublic::DatabasePath(), EarlierSchemas::Names().first(),
                                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                                     "insert into T_VRESULT (SampleNo, RATE) select printf('2603%05d', i), i from n");
        const QStringList rows = StorageProbe::AllRows(TdmPublic::DatabasePath());
        ASSERT_TRUE(PrivateMounts::Fill(disk, QStringLiteral("filler"), 0));
        const FileState before = Snapshot(TdmPublic::DatabasePath());

        presenter.clear();
        EXPECT_FALSE(start());
        const QString text = presenter.lastText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("数据库配置错误！\r\n磁盘空间不足：程序文件夹 ") +
                                    QDir::toNativeSeparators(disk)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("“") + disk + QStringLiteral("”（tmpfs"))) << text.toStdString();
        EXPECT_EQ(Snapshot(TdmPublic::DatabasePath()).bytes, before.bytes);
        for (const QString &file : StorageProbe::FilesOf(disk)) {
            for (const char *temporary : {"tmp", "-journal", ".part", ".restore", ".new"})
                EXPECT_FALSE(file.contains(QLatin1String(temporary))) << "left behind: " << file.toStdString();
        }
        // The log finds no room either: its records go to standard error, after one line that says why.
        // (The last page of the log's file may still take a few records.)
        ASSERT_TRUE(PrivateMounts::Fill(disk, QStringLiteral("more"), 0));
        std::fflush(stderr);
        const int saved = ::dup(2);
        const int redirected = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(redirected, 2);
        for (int i = 1; i <= 20; ++i)
            Mylog::WriteQuietly(QStringLiteral("record %1 without room").arg(i), QStringLiteral("DiskFull"));
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(redirected);
        ::close(saved);
        EXPECT_EQ(QFileInfo(Mylog::LogFilePath()).size() % Mylog::RecordSize, 0) << "no torn record";
        QFile::remove(disk + QStringLiteral("/more"));

        // Room to read again: the data are those of before, row by row.
        QFile::resize(disk + QStringLiteral("/filler"), 0);
        EXPECT_EQ(rowsText(StorageProbe::AllRows(TdmPublic::DatabasePath())).toStdString(),
                  rowsText(rows).toStdString());

        // With room for the upgrade but not for a copy of the data, the start goes on without its compaction.
        ASSERT_TRUE(start()) << presenter.lastText().toStdString();
        ASSERT_EQ(StorageProbe::Exec(TdmPublic::DatabasePath(),
                                     QStringLiteral("create table Bulk (B); insert into Bulk select zeroblob(1000) "
                                                    "from T_VRESULT; drop table Bulk;")),
                  QString());
        const QStringList upgraded = StorageProbe::AllRows(TdmPublic::DatabasePath());
        QFile::remove(disk + QStringLiteral("/filler"));
        ASSERT_TRUE(PrivateMounts::Fill(disk, QStringLiteral("filler"), 256 << 10));
        const quint64 inode = Snapshot(TdmPublic::DatabasePath()).inode;
        const qint64 size = QFileInfo(TdmPublic::DatabasePath()).size();
        presenter.clear();
        EXPECT_TRUE(start()) << presenter.lastText().toStdString();
        EXPECT_TRUE(presenter.shown().isEmpty());
        EXPECT_EQ(Snapshot(TdmPublic::DatabasePath()).inode, inode);
        EXPECT_EQ(QFileInfo(TdmPublic::DatabasePath()).size(), size) << "not compacted without room";
        EXPECT_EQ(rowsText(StorageProbe::AllRows(TdmPublic::DatabasePath())).toStdString(),
                  rowsText(upgraded).toStdString());
        EXPECT_TRUE(Mylog::ReadLast(0).value(0).message.contains(QStringLiteral("not enough room")));
    });
    if (outcome == PrivateMounts::Outcome::Unavailable)
        GTEST_SKIP() << "this system grants no mount namespace";
    EXPECT_EQ(outcome, PrivateMounts::Outcome::Passed);
    QFile said(errors);
    ASSERT_TRUE(said.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(said.readAll());
    EXPECT_EQ(text.count(QStringLiteral("cannot write the system log")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DiskFull record 20 without room"))) << text.toStdString();
}

namespace {

// A disk whose file system reports no capacity at all (a FUSE file system without statfs gives a total of 0 and 0
// free), and, while `failing`, whose lookups of the -wal fail with an I/O error, as when its backing store went away:
// SQLite's default VFS with xAccess failing, registered as the default while it lives.
class NoCapacityDisk
{
public:
    explicit NoCapacityDisk(StorageFault::DiskRoom room = {})
    {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "no-capacity-disk";
        vfs_.xAccess = &access;
        sqlite3_vfs_register(&vfs_, 1);
        StorageFault::SetRoomProbe([room](const QString &) { return room; });
    }
    ~NoCapacityDisk()
    {
        StorageFault::SetRoomProbe({});
        sqlite3_vfs_unregister(&vfs_);
        failing = false;
    }
    static inline bool failing = false;

private:
    static int access(sqlite3_vfs *, const char *name, int flags, int *out)
    {
        if (failing && QByteArray(name).endsWith("-wal"))
            return SQLITE_IOERR_ACCESS;
        return base_->xAccess(base_, name, flags, out);
    }
    static inline sqlite3_vfs *base_ = nullptr;
    sqlite3_vfs vfs_{};
};

}  // namespace

// A file system that reports no capacity is not full: an I/O error on it is told as the I/O error SQLite gave, and a
// backup goes ahead. Where the disk does report too little room, the same error is still the full disk's.
TEST_F(StorageTest, ADiskThatReportsNoCapacityIsNotFull)
{
    struct Case {
        const char *disk;
        StorageFault::DiskRoom room;
        bool full;
    } cases[] = {
        {"no capacity reported", {0, 0}, false},
        {"1 MiB left of 1 GiB", {qint64(1) << 30, qint64(1) << 20}, true},
    };
    for (const Case &c : cases) {
        NoCapacityDisk disk(c.room);
        const QByteArray rows = StorageProbe::AllRowsDigest(database());
        NoCapacityDisk::failing = true;
        presenter.clear();
        EXPECT_FALSE(start()) << c.disk;
        const QString text = presenter.lastText();
        EXPECT_EQ(text.contains(QStringLiteral("磁盘空间不足：")), c.full) << c.disk << ": " << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("（disk I/O error）")), !c.full) << c.disk << ": " << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("剩余")), c.full) << c.disk << ": " << text.toStdString();
        // The log keeps SQLite's own text.
        EXPECT_TRUE(Mylog::ReadLast(0).value(0).message.contains(QStringLiteral("disk I/O error"))) << c.disk;
        NoCapacityDisk::failing = false;
        EXPECT_EQ(StorageProbe::AllRowsDigest(database()), rows) << c.disk;
    }

    // A backup on a disk that reports no capacity is made, and is a station database with the same data.
    NoCapacityDisk disk;
    db();
    const QString target = path(QStringLiteral("backup/today.bak"));
    presenter.clear();
    presenter.answerFile(target);
    DatabaseMaintenance({}).BackUp();
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据库备份成功！")});
    EXPECT_EQ(StationDatabase::Inspect(target).kind, StationDatabase::Kind::Ours);
    EXPECT_EQ(StorageProbe::AllRowsDigest(target), StorageProbe::AllRowsDigest(database()));
}

// The messages name what to act on; SQLite's English reaches the operator only as the name of an I/O error.
TEST_F(StorageTest, EveryCauseHasItsOwnChineseMessage)
{
    using Cause = StorageFault::Cause;
    const QString file = database();
    struct Case {
        const char *sqliteText;
        Cause cause;
    };
    for (const Case &c : {Case{"database or disk is full", Cause::DiskFull},
                          Case{"database is locked Unable to fetch row", Cause::Locked},
                          Case{"file is not a database", Cause::Damaged},
                          Case{"database disk image is malformed", Cause::Damaged},
                          Case{"no such table: T_X", Cause::Unknown}}) {
        EXPECT_EQ(StorageFault::FromText(QString::fromLatin1(c.sqliteText), file), c.cause) << c.sqliteText;
    }
    // Read-only and I/O failures are told apart by the modes, also for root.
    EXPECT_EQ(StorageFault::FromText(QStringLiteral("attempt to write a readonly database"), file),
              Cause::DatabaseNotWritable);
    setMode(folder(), 0555);
    EXPECT_EQ(StorageFault::FromText(QStringLiteral("disk I/O error"), file), Cause::FolderNotWritable);
    setMode(folder(), 0700);
    EXPECT_EQ(StorageFault::FromText(QStringLiteral("disk I/O error"), file), Cause::IoError);

    QSet<QString> texts;
    for (const Cause cause : {Cause::DiskFull, Cause::FolderNotWritable, Cause::DatabaseNotWritable, Cause::Locked,
                              Cause::NotStationDatabase, Cause::Damaged, Cause::IoError, Cause::EmptyFile,
                              Cause::Directory, Cause::Missing, Cause::Unknown}) {
        const QString text = StorageFault::Message(cause, file);
        EXPECT_FALSE(texts.contains(text));
        texts.insert(text);
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(folder().chopped(1)))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("database"))) << text.toStdString();
    }
    EXPECT_TRUE(StorageFault::FolderInUseMessage(folder(), 4242, {}).contains(QStringLiteral("进程号 4242")));

    // A failed statement shown by the data module: Chinese, with SQLite's text in the log.
    EXPECT_FALSE(db().ExecSQL(QStringLiteral("delete from nowhere"), true));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("数据库操作失败，详细信息请查看日志！"));
    EXPECT_TRUE(Mylog::ReadLast(0).value(0).message.contains(QStringLiteral("no such table")));
}
