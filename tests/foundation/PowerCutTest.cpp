// What the program reports as saved is still there after a power cut: the disk is watched as one that keeps
// unsynced writes in memory (tests/support/PowerCut), each save is cut right after it and right before each of its
// syncs, and the disk is read back as the next start would find it: whole after the save, whole or absent before.
#include "foundation/data/AccessOperator.h"
#include "foundation/dictionaries/Dictionary.h"
#include "foundation/settings/IniFile.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PasswordHash.h"
#include "platform/DurableFile.h"
#include "platform/ReportExport.h"
#include "platform/RtfTemplate.h"
#include "platform/XlsxWriter.h"
#include "resources/ProgramFolder.h"
#include "tests/support/PowerCut.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class PowerCutTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        cut = std::make_unique<PowerCut>(folder());
        db();  // opened on the watched disk
    }
    void TearDown() override
    {
        ProgramFolderTest::TearDown();
        cut.reset();
    }
    std::unique_ptr<PowerCut> cut;
};

QString databaseIn(const QString &disk)
{
    return disk + QStringLiteral("/NORVEXdb.mdb");
}

// The rows a save wrote, counted on a disk after a cut: none, all of them, or (a damaged file) half.
Held rowsHeld(const QString &disk, const QString &countSql, int whole)
{
    return PowerCut::DatabaseHeld(databaseIn(disk), countSql, QString::number(whole), QStringLiteral("0"));
}

QByteArray liveBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The fault the station met: in WAL mode with synchronous=NORMAL a commit is only in the -wal until a checkpoint, and
// a connection that stays open loses every commit since to a cut. The program's connections keep theirs.
TEST_F(PowerCutTest, CommitsOnAConnectionLeftOpenSurviveOnlyWhenTheyAreSynced)
{
    const QString count = QStringLiteral("select count(*) from T_GreatKind;");
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(TdmPublic::DatabasePath()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA synchronous=NORMAL; "
                           "insert into T_GreatKind (GreatKindID, GreatKind) values ('100001', '蔬菜'); "
                           "insert into T_GreatKind (GreatKindID, GreatKind) values ('100002', '水果');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    QTemporaryDir first;
    cut->image().writeTo(first.path());
    EXPECT_EQ(PowerCut::Shell(databaseIn(first.path()), count), QStringList{QStringLiteral("0")});
    sqlite3_close(other);

    ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind) values (?, ?)"), false,
                             {QStringLiteral("100003"), QStringLiteral("食用菌")}));
    QTemporaryDir second;
    cut->image().writeTo(second.path());
    EXPECT_EQ(PowerCut::Shell(databaseIn(second.path()), count), QStringList{QStringLiteral("3")});
}

// The file layer: a file written and never synced is lost with the cut, also where a later folder sync made its
// name durable; one written through DurableFile holds the old bytes or the new ones at every moment. A folder made
// through it is there after the cut, with the folders above it that it made.
TEST_F(PowerCutTest, AFileIsWholeOnlyThroughTheDurableWrite)
{
    QDir().mkpath(path(QStringLiteral("plain/deeper")));
    ASSERT_TRUE(DurableFile::MakeFolder(path(QStringLiteral("made/deeper/"))));
    const QSet<QString> folders = cut->image().folders;
    EXPECT_TRUE(folders.contains(QStringLiteral("made")) && folders.contains(QStringLiteral("made/deeper")));
    EXPECT_FALSE(folders.contains(QStringLiteral("plain/deeper")));  // its folder's new name was never synced

    {
        QFile plain(path(QStringLiteral("plain.txt")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("written, never synced");
    }
    DurableFile::SyncFolder(folder());
    EXPECT_EQ(cut->image().file(QStringLiteral("plain.txt")), QByteArray());

    const QByteArray before = "[System]\r\nMyRegID=1\r\n";
    ASSERT_TRUE(DurableFile::Write(path(QStringLiteral("kept.ini")), before));
    const QByteArray after = QByteArray("[System]\r\nMyRegID=2\r\n").repeated(1000);
    EXPECT_EQ(cut->CheckCuts([&] { return DurableFile::Write(path(QStringLiteral("kept.ini")), after); },
                               [&](const QString &disk) {
                                   return PowerCut::FileHeld(disk, QStringLiteral("kept.ini"), before, after);
                               }), "");
}

// Each save of the foundation, cut right after it and before each of its syncs.
TEST_F(PowerCutTest, EverySaveIsWholeAfterItAndWholeOrAbsentAtEachSync)
{
    struct SavePath {
        const char *name;
        std::function<bool()> save;
        std::function<Held(const QString &disk)> held;
    };
    const QString report = path(QStringLiteral("TMP/report.pdf"));
    const QString rtf = path(QStringLiteral("TMP/report.rtf"));
    const QString workbook = path(QStringLiteral("TMP/list.xlsx"));
    const QString document = path(QStringLiteral("TMP/result.doc"));
    const QString backup = path(QStringLiteral("backup/2026-03-05数据库备份.bak"));
    const QByteArray settingsBefore = readFile(QStringLiteral("SysSetup.ini"));
    const QList<SavePath> paths = {
        {"a dictionary row",
         [] {
             TDictionary kinds(DictionaryKind::GreatKind);
             kinds.Open();
             kinds.qryMain().append();
             kinds.qryMain().setFieldValue(QStringLiteral("GreatKind"), QStringLiteral("蔬菜"));
             return kinds.qryMain().post();
         },
         [](const QString &disk) {
             return rowsHeld(disk, QStringLiteral("select count(*) from T_GreatKind where GreatKind = '蔬菜';"), 1);
         }},
        {"a user with a password",
         [] {
             TDictionary users(DictionaryKind::UserInfo);
             users.Open();
             users.qryMain().append();
             users.qryMain().setFieldValue(QStringLiteral("UserCode"), QStringLiteral("zhang"));
             users.qryMain().setFieldValue(QStringLiteral("UserName"), QStringLiteral("张三"));
             users.TypedPassword = QStringLiteral("s3cret");
             return users.qryMain().post();
         },
         [](const QString &disk) {
             const QStringList hash = PowerCut::Shell(
                 databaseIn(disk), QStringLiteral("select Password from T_UserInfo where UserCode = 'zhang';"));
             if (!hash.isEmpty() &&
                 PasswordHash::Verify(hash[0], QStringLiteral("s3cret")) != PasswordHash::Verdict::Matched)
                 return Held::half(QStringLiteral("the password does not match"));
             return rowsHeld(disk, QStringLiteral("select count(*) from T_UserInfo where UserCode = 'zhang';"), 1);
         }},
        {"settings",
         [] {
             const QString system = QStringLiteral("System");
             return MyReg::WriteIniStrings(MyReg::SysSetupFile(),
                                           {{system, QStringLiteral("MyRegID"), QStringLiteral("31010")},
                                            {system, QStringLiteral("MyRegPwd"), QStringLiteral("pw")}});
         },
         [&](const QString &disk) {
             return PowerCut::FileHeld(disk, QStringLiteral("SysSetup.ini"), settingsBefore,
                                       readFile(QStringLiteral("SysSetup.ini")));
         }},
        {"a backup",
         [&] {
             return AccessOperator::CopyDatabase(TdmPublic::DatabasePath(), backup, false);
         },
         [&](const QString &disk) {
             const QString relative = QStringLiteral("backup/2026-03-05数据库备份.bak");
             if (!QFile::exists(disk + QLatin1Char('/') + relative))
                 return Held::absent();
             const QStringList check =
                 PowerCut::Shell(disk + QLatin1Char('/') + relative,
                                 QStringLiteral("pragma integrity_check; pragma application_id;"));
             return check == QStringList{QStringLiteral("ok"), QString::number(0x514C4644)}
                        ? Held::whole()
                        : Held::half(check.join(QLatin1Char(' ')));
         }},
        {"a PDF report",
         [&] {
             PreparedReport r;
             r.pages << ReportPage{};
             ReportItem text;
             text.rect = QRectF(20, 20, 100, 10);
             text.text = QStringLiteral("检测报告");
             r.pages[0].items << text;
             return ReportExport::write(r, report);
         },
         [&](const QString &disk) {
             return PowerCut::FileHeld(disk, QStringLiteral("TMP/report.pdf"), {}, liveBytes(report));
         }},
        {"an RTF report, written page by page",
         [&] {
             PreparedReport r;
             for (int i = 0; i < 40; ++i) {
                 ReportItem text;
                 text.rect = QRectF(20, 20, 100, 10);
                 text.text = QStringLiteral("检测报告第%1页").arg(i + 1);
                 r.pages << ReportPage{{210, 297}, {text}};
             }
             return ReportExport::write(r, rtf);
         },
         [&](const QString &disk) {
             return PowerCut::FileHeld(disk, QStringLiteral("TMP/report.rtf"), {}, liveBytes(rtf));
         }},
        {"a workbook",
         [&] {
             XlsxWriter w(workbook);
             w.addSheet(QStringLiteral("检测数据"));
             for (int row = 0; row < 200; ++row)
                 w.writeText(row, 0, QStringLiteral("样品%1").arg(row));
             return w.close();
         },
         [&](const QString &disk) {
             return PowerCut::FileHeld(disk, QStringLiteral("TMP/list.xlsx"), {}, liveBytes(workbook));
         }},
        {"a Word document",
         [&] {
             RtfTemplate t;
             t.setVariable(QStringLiteral("Title"), QStringLiteral("检测结果"));
             return t.generate(path(QStringLiteral("result.rtf")), document);
         },
         [&](const QString &disk) {
             return PowerCut::FileHeld(disk, QStringLiteral("TMP/result.doc"), {}, liveBytes(document));
         }},
    };
    for (const SavePath &p : paths) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(cut->CheckCuts(p.save, p.held), "");
    }
}

// quillfield-layout on a new folder: after a cut every file it put there is whole or not there yet (a later layout
// adds it), never an empty template that a later layout would keep; when it has ended, all of them are there.
TEST_F(PowerCutTest, ANewFolderHoldsWholeFilesAtEveryMoment)
{
    QMap<QString, QByteArray> resources;
    const QString base = QStringLiteral(":/programfolder/");
    for (QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString source = it.next();
        resources.insert(QStringLiteral("station/") + source.mid(base.size()), liveBytes(source));
    }
    ASSERT_FALSE(resources.isEmpty());
    const auto held = [&](const QString &disk) {
        int present = 0;
        for (auto r = resources.cbegin(); r != resources.cend(); ++r) {
            const Held file = PowerCut::FileHeld(disk, r.key(), {}, r.value());
            if (file.kind == Held::Half)
                return file;
            present += file.kind == Held::Whole;
        }
        const QString database = disk + QStringLiteral("/station/NORVEXdb.mdb");
        if (QFile::exists(database)) {
            const QStringList mark = PowerCut::Shell(database, QStringLiteral("pragma application_id; "
                                                                              "select count(*) from T_USERINFO;"));
            if (mark.value(0) != QString::number(0x514C4644) || mark.size() != 2)
                return Held::half(QStringLiteral("database: ") + mark.join(QLatin1Char(' ')));
            ++present;
        }
        if (present == 0)
            return Held::absent();
        return present == resources.size() + 1 ? Held::whole() : Held::absent();
    };
    const auto layout = [&] {
        return ProgramFolder::Layout(path(QStringLiteral("station")), ProgramFolder::StarterData::Omit).isEmpty();
    };
    EXPECT_EQ(cut->CheckCuts(layout, held), "");
}

// The log is not synced record by record, but a record written before a save is on the disk with the save.
TEST_F(PowerCutTest, LogRecordsWrittenBeforeASaveSurviveIt)
{
    Mylog::Write(QStringLiteral("written before the save"), QStringLiteral("PowerCut"));
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_GreatKind (GreatKindID, GreatKind) values (?, ?)"), false,
                             {QStringLiteral("100001"), QStringLiteral("茶叶")}));
    Mylog::Write(QStringLiteral("written after the save"), QStringLiteral("PowerCut"));
    const QByteArray log = cut->image().file(QStringLiteral("SystemLogs.log"));
    ASSERT_EQ(log.size() % Mylog::RecordSize, 0);
    QStringList messages;
    for (int at = 0; at < log.size(); at += Mylog::RecordSize)
        messages << Mylog::DecodeRecord(log.mid(at, Mylog::RecordSize)).message;
    EXPECT_TRUE(messages.contains(QStringLiteral("written before the save"))) << messages.join('|').toStdString();

    // A save of a file takes them along too.
    ASSERT_TRUE(MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegID"), false, QStringLiteral("1")));
    EXPECT_TRUE(cut->image().file(QStringLiteral("SystemLogs.log")) == liveBytes(Mylog::LogFilePath()));
}
