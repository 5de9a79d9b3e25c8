// Other testers' export files: the device label, the importer's dictionary additions, duplicates and refusals on
// an in-memory table, the Mecasys maps, and the two windows once each on a workbook made here.
#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/data/PublicDM.h"
#include "foundation/text/WinColor.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/data/BulkStatement.h"
#include "instruments/AccessTable.h"
#include "instruments/MecasysImport.h"
#include "instruments/OtherDeviceImport.h"
#include "instruments/forms/ImportMecasys.h"
#include "instruments/forms/LoadOData.h"
#include "instruments/forms/RegisterInstrumentWindows.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/WorkbookParts.h"

#include <QApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// Builds an in-memory table from the given column names and rows, each row being its cell texts in
// column order.
TMemDataSet memTable(const QStringList &fields, const QList<QStringList> &rows)
{
    TMemDataSet t;
    t.fieldNames = fields;
    for (const QStringList &r : rows)
        t.records << r;
    return t;
}

// A workbook whose row 2 holds the field names and rows 3 on the records, every cell an inline text.
void writeWorkbook(const QString &file, const QStringList &fields, const QList<QStringList> &rows)
{
    QByteArray xml;
    QList<QStringList> all{fields};
    all += rows;
    // Entry r of the list becomes sheet row r + 2, so the field names sit in row 2. Cell columns
    // are lettered from A by index, which covers at most 26 columns.
    for (int r = 0; r < all.size(); ++r) {
        const QByteArray number = QByteArray::number(r + 2);
        xml += "<row r=\"" + number + "\">";
        for (int c = 0; c < all[r].size(); ++c)
            xml += "<c r=\"" + QByteArray(1, char('A' + c)) + number + "\" t=\"inlineStr\"><is><t>" +
                   all[r][c].toHtmlEscaped().toUtf8() + "</t></is></c>";
        xml += "</row>";
    }
    WorkbookParts::WriteWorkbook(file, WorkbookParts::Sheet(xml));
}

// The column names of a device file, matching the columns that the [TESTER] section of
// Equipments.ini maps.
const QStringList DeviceFields = {"编号", "品种", "检测员", "单位", "抑制率", "检测时间", "被检单位", "产地", "条码"};

}  // namespace

TEST(OtherDeviceLabelTest, NameAndCode)
{
    // The name is the text before the first "(", and the code is what follows it up to the last
    // ")". With no "(" both are empty. With no ")" the code runs to the end of the label.
    const struct {
        const char *label, *name, *code;
    } cases[] = {{"TESTER(CODE1)", "TESTER", "CODE1"},
                 {"检测仪(A(B))", "检测仪", "A(B)"},
                 {"NOPAREN", "", ""},
                 {"X(open", "X", "open"}};
    for (const auto &c : cases) {
        const auto label = OtherDevice::ParseLabel(QString::fromUtf8(c.label));
        EXPECT_EQ(label.name, QString::fromUtf8(c.name)) << c.label;
        EXPECT_EQ(label.code, QString::fromUtf8(c.code)) << c.label;
    }
    // A time at midnight is stored as its date alone. Other times are padded to yyyy-MM-dd
    // hh:mm:ss. Text that is not a time gives an empty string.
    EXPECT_EQ(OtherDevice::StoredTime("2026-12-01 00:00:00"), "2026-12-01");
    EXPECT_EQ(OtherDevice::StoredTime("2026/12/1 8:05:09"), "2026-12-01 08:05:09");
    EXPECT_EQ(OtherDevice::StoredTime("soon"), "");
    // A zip header is not an Access file, while the Jet header bytes are accepted.
    EXPECT_FALSE(AccessTable::IsAccessHeader("PK\x03\x04 not an access file at all"));
    EXPECT_TRUE(AccessTable::IsAccessHeader(QByteArray("\0\x01\0\0Standard Jet DB\0\x01", 21)));
}

class OtherDeviceImportTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // Opens the database before anything writes to it.
        db();
        // A fixed clock, down to the millisecond, makes the generated IDs checked below
        // predictable.
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0, 5)));
        // LK99 is the kind that new species are filed under. U1 and STATION are the check units
        // the import can match.
        exec("insert into T_LittleKind (LittleKindID, LittleKind) values ('LK99', '其它类')");
        exec("insert into T_CHECKUNIT (CheckUnitID, CheckUnit) values ('U1', '城东检测站'), ('STATION', '本站')");
        // Equipments.ini is GBK-encoded. It names the device label and maps each stored field to a
        // column of that device's file.
        writeFile("Equipments.ini",
                  Gbk::encode("[LoadExcel]\r\nEquipments=TESTER(CODE1)\r\n[TESTER]\r\nSampleNo=编号\r\n"
                              "specialsid=品种\r\nUSERS=检测员\r\ncheckunit=单位\r\nrate=抑制率\r\ntimedo=检测时间\r\n"
                              "company=被检单位\r\nfrp_id=产地\r\nbarcode=条码\r\n"));
        // Registering the windows lets WindowRegistry::show build them by kind. TearDown clears
        // the registry so that the next test registers afresh.
        RegisterInstrumentWindows(WindowRegistry::instance());
    }
    void TearDown() override
    {
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }
    // Fails the test at once when a statement does not run.
    void exec(const QString &sql) { ASSERT_TRUE(dmPublic->ExecSQL(sql, false)) << sql.toStdString(); }
    // Each result row comes back as its cells joined with '|', and the expectations compare these
    // strings whole.
    QStringList rows(const QString &sql)
    {
        QStringList out;
        QSqlQuery q(dmPublic->Database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join('|');
        }
        return out;
    }
};

TEST_F(OtherDeviceImportTest, AddsNamesImportsOnceAndStopsAtARowThatCannotBeWritten)
{
    // The first row has quotes in its sample number and company. The second row lacks sample
    // number, species, company, place and barcode, and its unit names no stored check unit.
    const TMemDataSet file = memTable(
        DeviceFields, {{"S'1", "火龙果", "王五", "检测站", "35.5", "2026-12-01 00:00:00", "O'Hara", "火星", "B1"},
                       {"", "", "赵六", "无此单位", "60", "2026-12-02 08:00:00", "", "", ""}});
    OtherDevice::Importer importer(OtherDevice::ReadFieldMap("TESTER"), "CODE1");
    // Both rows are new on the first run, and the final text reports the imported and existing
    // counts.
    EXPECT_EQ(OtherDevice::FinalText(importer.Import(file, {0, 1})),
              "数据导入完毕，共有2条数据被导入;\r\n0条数据已经存在！");
    // The row without sample number and company imports again; the other exists.
    EXPECT_EQ(OtherDevice::FinalText(importer.Import(file, {0, 1})),
              "数据导入完毕，共有1条数据被导入;\r\n1条数据已经存在！");

    // The joins show what the importer stored. Both rows show the U1 unit, and a missing species
    // or place becomes 其它. A midnight time keeps only its date, and every row gets 散户, ISSEND 0
    // and the label's code.
    EXPECT_EQ(rows("select v.SampleNo, s.Specials, u.UserName, v.CHECKUNIT, v.RATE, v.TIMEDO, v.COMPANY, "
                   "p.ProducePlace, v.BARCODE, v.ICTNames, v.ISSEND, v.PROVIDERTYPE from T_VRESULT v "
                   "left join T_SPECIALS s on s.SpecialsID = v.SpecialsID left join T_USERINFO u on u.UserID = v.UserID "
                   "left join T_PRODUCEPLACE p on p.ProducePlaceID = v.ProducePlaceID order by v.VRESULTID"),
              (QStringList{"S'1|火龙果|王五|城东检测站|35.5|2026-12-01|O'Hara|火星|B1|散户|0|CODE1",
                           "|其它|赵六|城东检测站|60|2026-12-02 08:00:00||其它||散户|0|CODE1",
                           "|其它|赵六|城东检测站|60|2026-12-02 08:00:00||其它||散户|0|CODE1"}));
    // New species under "其它类" with the next five-digit number as key and sort.
    const QStringList species = rows("select SpecialsID, LittleKindID, SpecialsSort, IsLock from T_SPECIALS "
                                     "where Specials in ('火龙果', '其它') order by SpecialsID");
    ASSERT_EQ(species.size(), 2);
    EXPECT_TRUE(species[0].startsWith("1")) << species[0].toStdString();
    // The two new species take consecutive keys and use the same number as their sort.
    const int first = species[0].section('|', 0, 0).toInt();
    EXPECT_EQ(species, (QStringList{QString("%1|LK99|%1|0").arg(first), QString("%1|LK99|%1|0").arg(first + 1)}));
    // Users added in the same millisecond get the next free one, and no password anyone can type.
    const QStringList users = rows("select UserID, UserCode, IsLock, Password from T_USERINFO "
                                   "where UserName in ('王五', '赵六') order by UserID");
    ASSERT_EQ(users.size(), 2);
    // User IDs follow the fixed clock, so 2026-12-14 09:30:00.005 gives 261214093000005. The
    // second user added in that millisecond takes the next number.
    EXPECT_EQ(users[0].section('|', 0, 0), "261214093000005");
    EXPECT_EQ(users[1].section('|', 0, 0), "261214093000006");
    // The stored password is a hash, and an empty password does not verify against it.
    EXPECT_TRUE(PasswordHash::IsHash(users[0].section('|', 3)));
    EXPECT_EQ(PasswordHash::Verify(users[0].section('|', 3), ""), PasswordHash::Verdict::Wrong);
    // The company ID also comes from the fixed clock, and the quote in O'Hara is stored as it is.
    EXPECT_EQ(rows("select INSPECTEDCOMPANYID from T_INSPECTEDCOMPANY where CompanyName = 'O''Hara'"),
              QStringList{"2026121493000005"});
    const QStringList places = rows("select ProducePlaceID, PlaceSort from T_PRODUCEPLACE where ProducePlace = '火星'");
    ASSERT_EQ(places.size(), 1);
    const int sort = places[0].section('|', 1).toInt();
    // A new place's ID is "1" followed by its sort padded to three digits; for example, sort 7
    // gives 1007.
    EXPECT_EQ(places[0].section('|', 0, 0), "1" + QString("%1").arg(sort, 3, 10, QChar('0')));

    // A rate that is no number ends the import; the row before it stays.
    const TMemDataSet bad = memTable(DeviceFields, {{"S2", "火龙果", "王五", "", "12", "2026-12-03", "", "", ""},
                                                    {"S3", "火龙果", "王五", "", "abc", "2026-12-03", "", "", ""}});
    // The text rate in the second row makes the import throw, but S2, the row before it, is
    // already written.
    EXPECT_THROW(importer.Import(bad, {0, 1}), AppError);
    EXPECT_EQ(rows("select count(*) from T_VRESULT where SampleNo in ('S2', 'S3')"), QStringList{"1"});
    // A mapped column missing from the file refuses the import before anything is written.
    TMemDataSet missing = bad;
    missing.fieldNames[1] = "别的";
    // Renaming the 品种 column leaves a mapped column missing, so the import throws before writing
    // any row.
    EXPECT_THROW(importer.Import(missing, {0}), AppError);
    // Four rows remain: three from the first two imports, plus S2.
    EXPECT_EQ(rows("select count(*) from T_VRESULT"), QStringList{"4"});
}

// Rows are written in groups of RowsPerTransaction. A crash halfway through the second group leaves the first
// group stored and nothing of the second; the same import again reports the stored rows as existing and stores the
// rest, so that every row of the file is stored once.
TEST_F(OtherDeviceImportTest, ACrashLosesOnlyTheOpenGroupAndTheSameImportAgainStoresEveryRowOnce)
{
    // The file is two full groups plus 100 rows, and the crash comes 50 rows into the second
    // group.
    const int total = 2 * OtherDevice::RowsPerTransaction + 100;
    const int crashAt = OtherDevice::RowsPerTransaction + 50;
    QList<QStringList> lines;
    QList<int> all;
    for (int i = 0; i < total; ++i) {
        // Each row gets its own minute and second, counting up from 08:00:00.
        const QString time = QStringLiteral("2026-12-01 08:%1:%2")
                                 .arg(i / 60 % 60, 2, 10, QChar('0'))
                                 .arg(i % 60, 2, 10, QChar('0'));
        lines << QStringList{QStringLiteral("N%1").arg(i), "火龙果", "王五", "检测站", "35.5", time, "城东", "火星", ""};
        all << i;
    }
    const TMemDataSet file = memTable(DeviceFields, lines);
    const OtherDevice::FieldMap map = OtherDevice::ReadFieldMap("TESTER");

    // The import runs in a child process that ends at once, as in a power cut, when row `crashAt` is inserted.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child must end with code 3, which comes from the trigger. Reaching std::_Exit(0) means
    // the crash row was never inserted, and the test fails.
    EXPECT_EXIT(
        {
            // A connection of the child's own: the parent's stays as it was.
            dmPublic->CloseAll();
            dmPublic->Reopen();
            sqlite3 *handle = BulkStatement::Handle(dmPublic->Database());
            sqlite3_create_function(
                handle, "crash_here", 0, SQLITE_UTF8, nullptr,
                [](sqlite3_context *, int, sqlite3_value **) { std::_Exit(3); }, nullptr, nullptr);
            const QByteArray trigger = "create temp trigger crash after insert on T_VRESULT when new.SampleNo = 'N" +
                                       QByteArray::number(crashAt) + "' begin select crash_here(); end";
            sqlite3_exec(handle, trigger.constData(), nullptr, nullptr, nullptr);
            OtherDevice::Importer(map, "CODE1").Import(file, all);
            std::_Exit(0);
        },
        testing::ExitedWithCode(3), "");

    // The parent sees only the first group: RowsPerTransaction rows, from N0 to
    // N(RowsPerTransaction - 1).
    EXPECT_EQ(rows("select count(*), max(cast(substr(SampleNo, 2) as integer)) from T_VRESULT"),
              QStringList{QStringLiteral("%1|%2")
                              .arg(OtherDevice::RowsPerTransaction)
                              .arg(OtherDevice::RowsPerTransaction - 1)});
    // Running the same import again handles every row, counts the stored group as existing and
    // writes the rest.
    const OtherDevice::Counts again = OtherDevice::Importer(map, "CODE1").Import(file, all);
    EXPECT_EQ(again.handled, total);
    EXPECT_EQ(again.imported, total - OtherDevice::RowsPerTransaction);
    EXPECT_EQ(rows("select count(*), count(distinct SampleNo) from T_VRESULT"),
              QStringList{QStringLiteral("%1|%1").arg(total)});
    // The user named in every row exists exactly once, even after the rerun.
    EXPECT_EQ(rows("select count(*) from T_USERINFO where UserName = '王五'"), QStringList{"1"});
}

TEST_F(OtherDeviceImportTest, CheckUnitByTextStationOrFirst)
{
    // With MyRegID naming a unit, a text that matches no unit falls back to that unit.
    MyReg::WriteString("System", "MyRegID", false, "STATION");
    const QStringList fields{"单位", "检测时间"};
    OtherDevice::Importer importer({{"checkunit", "单位"}, {"timedo", "检测时间"}}, "C");
    importer.Import(memTable(fields, {{"东检测", "2026-12-01 01:00:00"}, {"nothing", "2026-12-01 02:00:00"}}), {0, 1});
    MyReg::WriteString("System", "MyRegID", false, "NONE");
    importer.Import(memTable(fields, {{"nothing", "2026-12-01 03:00:00"}}), {0});
    // 东检测 is found inside 城东检测站. While MyRegID names STATION, "nothing" takes that unit. Once
    // MyRegID names no unit, "nothing" takes the first unit, 城东检测站.
    EXPECT_EQ(rows("select CHECKUNIT from T_VRESULT order by TIMEDO"), (QStringList{"城东检测站", "本站", "城东检测站"}));
}

TEST_F(OtherDeviceImportTest, WindowShowsTheFileImportsAndPaints)
{
    const QString book = path("device.xlsx");
    writeWorkbook(book, DeviceFields,
                  {{"A1", "白菜", "王五", "", "70", "2026-12-10 08:00:00", "甲", "", ""},
                   {"A2", "白菜", "王五", "", "20", "2026-12-10 09:00:00", "乙", "", ""},
                   {"A3", "白菜", "王五", "", "20", "2026-12-10 10:00:00", "丙", "", ""}});
    // A row already in T_VRESULT, which the window lists before any import.
    exec("insert into T_VRESULT (RATE, TIMEDO, PROVIDERTYPE) values (10, '2026-12-09 08:00:00', 'NOSUCH')");
    // The colour dialog will answer 255.
    presenter.answerColor(255);
    bool acted = false;
    // show runs the window modally, so the checks run from a zero timer once the window's loop
    // starts. acted proves that they ran.
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<TfrmLoadOData *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        acted = true;
        EXPECT_EQ(w->windowTitle(), "TESTER设备数据导入");
        EXPECT_EQ(w->dbgLoad->model()->rowCount(), 3);
        EXPECT_EQ(w->dbgLoad->columnWidth(0), 77);
        EXPECT_TRUE(w->rdbLoadChoice->isChecked());
        EXPECT_EQ(w->localModel()->rowCount(), 1);
        EXPECT_EQ(w->localModel()->index(0, 9).data().toString(), "TAVO");
        // The first and the third row chosen.
        auto *selection = w->dbgLoad->selectionModel();
        selection->select(w->dbgLoad->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(w->dbgLoad->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w->btnLoad->click();
        auto *local = w->localModel();
        ASSERT_EQ(local->rowCount(), 3);
        // After the load the local list holds three rows, newest time first: A3 with company 丙,
        // then A1, then the earlier row.
        EXPECT_EQ(local->index(0, 2).data().toString(), "丙");
        // Rows just imported are painted in the import colour, and rows with a rate of 50 or more
        // get colour 255 as text.
        const QColor imported = WinColor::ToColor(15780518);
        EXPECT_EQ(local->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), imported);
        EXPECT_EQ(local->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), WinColor::ToColor(255));  // 70 >= 50
        EXPECT_FALSE(local->index(2, 0).data(Qt::BackgroundRole).isValid());  // the row that was there before
        // Label2Click asks for a new import colour, receives 255 and repaints the imported rows.
        // The colour is stored as LoadColor, and the dialog was asked once with 15780518.
        w->Label2Click();
        EXPECT_EQ(local->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
        w->reject();
    });
    WindowRegistry::instance().show(WindowKind::LoadOData, nullptr, {0, book, "TESTER(CODE1)"});
    EXPECT_TRUE(acted);
    // Only the chosen rows, A1 and A3, were imported.
    EXPECT_EQ(presenter.texts(), QStringList{"数据导入完毕，共有2条数据被导入;\r\n0条数据已经存在！"});
    EXPECT_EQ(MyReg::ReadSystemString("LoadColor", ""), "255");
    EXPECT_EQ(presenter.colorRequests, QList<int>{15780518});
}

TEST_F(OtherDeviceImportTest, CreationFailuresReachTheCaller)
{
    const QString book = path("device.xlsx");
    writeWorkbook(book, DeviceFields, {});
    writeFile("notaccess.mdb", "this is text");
    // The header of a Jet 4 file and nothing behind it: libmdb finds no catalogue.
    writeFile("hollow.mdb", QByteArray("\0\x01\0\0Standard Jet DB\0\x01\0\0\0", 24) + QByteArray(8192, '\0'));
    // Returns the message of the AppError that show throws, or "shown" when the window is built
    // without one.
    const auto failure = [&](int kind, const QString &file, const QString &label) -> QString {
        try {
            WindowRegistry::instance().show(WindowKind::LoadOData, nullptr, {kind, file, label});
        } catch (const AppError &e) {
            return e.message();
        }
        return "shown";
    };
    // A label without "(" and a label with no section in Equipments.ini both fail on the field
    // map.
    EXPECT_EQ(failure(0, book, "NOPAREN"), "没有正确获得NOPAREN设备字段对应表");
    EXPECT_EQ(failure(0, book, "OTHER(X)"), "没有正确获得OTHER(X)设备字段对应表");
    // A file that is not Access and a Jet header with no catalogue both give the configuration
    // error.
    EXPECT_EQ(failure(1, path("notaccess.mdb"), "TESTER(CODE1)"), "配置文件错误！");
    EXPECT_EQ(failure(1, path("hollow.mdb"), "TESTER(CODE1)"), "配置文件错误！");
    // With RateNow set to "50.5", building the window throws instead of returning.
    MyReg::WriteString("CheckPesticideOptions", "RateNow", false, "50.5");
    EXPECT_NE(failure(0, book, "TESTER(CODE1)"), "shown");
}

// What reaches the process's standard output and standard error while `run` runs.
static QByteArray processOutput(const std::function<void()> &run)
{
    // Both streams are written into this temporary file while run executes.
    QTemporaryFile capture;
    EXPECT_TRUE(capture.open());
    // Flushing first keeps earlier buffered output out of the capture. Flushing after run puts
    // run's output into the capture before the descriptors are restored.
    std::fflush(stdout);
    std::fflush(stderr);
    // Copies of the real descriptors let them be put back afterwards, after which the copies are
    // closed.
    const int out = dup(STDOUT_FILENO), err = dup(STDERR_FILENO);
    dup2(capture.handle(), STDOUT_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    run();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(out);
    close(err);
    capture.seek(0);
    return capture.readAll();
}

TEST_F(OtherDeviceImportTest, ADamagedAccessFileIsOneLogRecordAndNothingOnTheProgramsOutput)
{
    // libmdb finds no catalogue in these and says so on its own.
    writeFile("hollow.mdb", QByteArray("\0\x01\0\0Standard Jet DB\0\x01\0\0\0", 24) + QByteArray(8192, '\0'));
    // A Jet header followed by 24576 bytes from a fixed formula, so every run sees the same file.
    QByteArray garbled("\0\x01\0\0Standard Jet DB\0\0\0\0\0", 24);
    for (int i = 0; i < 6 * 4096; ++i)
        garbled += char((i * 7919 + 13) >> 3);
    writeFile("garbled.mdb", garbled);
    // The log file holds fixed-size records, so its size divided by RecordSize counts them.
    const auto logRecords = [] { return QFileInfo(Mylog::LogFilePath()).size() / Mylog::RecordSize; };
    for (const char *name : {"hollow.mdb", "garbled.mdb"}) {
        const qint64 before = logRecords();
        QString message;
        const QByteArray said = processOutput([&] {
            try {
                WindowRegistry::instance().show(WindowKind::LoadOData, nullptr, {1, path(name), "TESTER(CODE1)"});
            } catch (const AppError &e) {
                message = e.message();
            }
        });
        // Nothing reaches standard output or standard error, including whatever the library would
        // print itself.
        EXPECT_EQ(said, QByteArray()) << name;
        EXPECT_EQ(message, "配置文件错误！") << name;
        // Each failure adds exactly one log record, in the category LoadExclError.
        EXPECT_EQ(logRecords(), before + 1) << name;
        EXPECT_EQ(Mylog::ReadLast(0).value(0).category, "LoadExclError") << name;
    }
    // The program's own output goes on as before.
    EXPECT_EQ(processOutput([] { std::printf("after"); }), QByteArray("after"));
}

TEST_F(OtherDeviceImportTest, MecasysRowsByTheMapsAndTheirDuplicates)
{
    // A field joined with + reads two columns. The date and time give 2026-12-10 08:00:00, while
    // 单位 and 摊位 give "市场 3号", or just "市场" when the stall is empty. A column the sheet lacks
    // leaves the field empty.
    writeFile("Mecasys.ini", Gbk::encode("[main]\r\nSampleName=样品名称\r\nCheckDate=日期+时间\r\n"
                                         "Company=单位+ 摊位\r\nCheckUser=\r\nRemark=备注\r\n"
                                         "[items]\r\nCheckProject=检测项目\r\nResultValue=结果\r\nUnit=没有的列\r\n"
                                         "StandardValue=结果\r\n"));
    const QStringList fields{"样品名称", "日期", "时间", "检测项目", "结果", "单位", "摊位", "备注"};
    const QList<QStringList> sheetRows = {{"白菜", "2026-12-10", "08:00:00", "甲醛", "0.1", "市场", "3号", "x"},
                                          {"萝卜", "2026-12-10", "08:05:00", "甲醛", "0.2", "市场", "", "x"},
                                          {"菠菜", "2026-12-10", "08:06:00", "甲醛", "0.3", "", "", "x"}};
    const QString book = path("m.xlsx");
    writeWorkbook(book, fields, sheetRows);
    bool acted = false;
    // The window opens modally, so the test selects rows 0 and 1 from a zero timer and loads them.
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<TFrmImportMecasys *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        acted = true;
        EXPECT_TRUE(w->rdbLoadAll->isChecked());
        w->rdbLoadChoice->setChecked(true);
        auto *selection = w->dbgLoad->selectionModel();
        selection->select(w->dbgLoad->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(w->dbgLoad->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w->btnLoad->click();
        w->reject();
    });
    WindowRegistry::instance().show(WindowKind::ImportMecasys, nullptr, {book});
    EXPECT_TRUE(acted);
    // Two rows were chosen, both were imported, and none was a duplicate.
    EXPECT_EQ(presenter.texts(), QStringList{"共有2条数据,成功导入2条,有0条数据重复导入！"});
    // GreatKind and HabitatName hold the fixed placeholder texts shown here, not values from the
    // sheet.
    EXPECT_EQ(rows("select f.SampleName, f.CheckDate, f.Company, coalesce(f.Remark, ''), f.GreatKind, f.HabitatName, "
                   "f.CheckProject, i.ResultValue, coalesce(i.Unit, ''), coalesce(i.StandardValue, '') from T_FoodCheck f "
                   "join T_FoodCheckItem i on i.FoodCheckID = f.FoodCheckID order by f.CheckDate"),
              (QStringList{"白菜|2026-12-10 08:00:00|市场 3号||<样品大类>|<产地>|甲醛|0.1||",
                           "萝卜|2026-12-10 08:05:00|市场||<样品大类>|<产地>|甲醛|0.2||"}));

    const TMemDataSet sheet = memTable(fields, sheetRows);
    // Importing all three rows directly counts the two already stored as duplicates and imports
    // the third.
    const auto again = Mecasys::Import(sheet, {0, 1, 2});
    EXPECT_EQ(Mecasys::FinalText(again), "共有3条数据,成功导入1条,有2条数据重复导入！");
    // A sheet without rows, and a file that is not there.
    writeWorkbook(path("empty.xlsx"), fields, {});
    presenter.clear();
    // An empty sheet reports that there is no data to import, while a missing file adds no text of
    // its own.
    WindowRegistry::instance().show(WindowKind::ImportMecasys, nullptr, {path("empty.xlsx")});
    WindowRegistry::instance().show(WindowKind::ImportMecasys, nullptr, {path("none.xlsx")});
    EXPECT_EQ(presenter.texts(), QStringList{"没有可供导入的数据！"});
}
