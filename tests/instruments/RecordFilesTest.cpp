// The testers' record files: ".gdy", NCY-01/PCC ".dat" with its count file and the multi-channel day files, from
// byte fixtures made here; their imports on the fixture database.
#include "foundation/text/Gbk.h"
#include "foundation/settings/MyApp.h"
#include "foundation/data/PublicDM.h"
#include "instruments/RecordFiles.h"
#include "tests/instruments/RecordFileFixtures.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace RecordFileFixtures;

// GdyFile::Parse returns an empty optional for a file it will not read. Here a well-formed fixture
// is checked field by field, and then byte-level cuts and variants of it are fed in, each of which
// must be refused.
TEST(GdyFileTest, HeaderRecordsAndDamagedFiles)
{
    // The company and the submission hours checked below are not among these arguments, so gdyFile
    // writes them itself. Each record is given as item number, result text and a raw hour count.
    const QByteArray good = gdyFile("白菜", {{0, "0.5mg/kg", 492000}, {4, "阴性", 492001}});
    const auto content = GdyFile::Parse(good);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->company, "城东市场,二部");
    EXPECT_EQ(content->sampleName, "白菜");
    // Times are stored as raw hour counts and converted by HoursTime, so these checks compare
    // against the same conversion rather than a fixed QDateTime.
    EXPECT_EQ(content->submitted, GdyFile::HoursTime(483000));
    ASSERT_EQ(content->records.size(), 2);
    EXPECT_EQ(content->records[1].item, 4);
    EXPECT_EQ(content->records[1].result, "阴性");
    EXPECT_EQ(content->records[1].tested, GdyFile::HoursTime(492001));
    // Hours from 08:00 of the first day of 1970, as the tester's clock counts, whatever the zone here.
    EXPECT_EQ(GdyFile::HoursTime(25), QDateTime(QDate(1970, 1, 2), QTime(9, 0)));

    // Item 4 parses above while item 5 is refused here, so the item range ends at 4. A file with
    // no records at all is read, not treated as damaged.
    const struct {
        const char *what;
        QByteArray bytes;
        bool damaged;
    } cases[] = {
        {"no records", gdyFile("", {}), false},
        {"truncated record", good.left(good.size() - 1), true},
        {"more records declared than written", gdyFile("白菜", {{1, "1", 1}}, 2), true},
        {"truncated header", good.left(8), true},
        {"item number 5", gdyFile("白菜", {{5, "1", 1}}), true},
    };
    // Negating the optional turns it into "refused". The check therefore fails both when a good
    // file is refused and when a damaged one is read, and the streamed text names the case.
    for (const auto &c : cases)
        EXPECT_EQ(!GdyFile::Parse(c.bytes), c.damaged) << c.what;

    // SplitUnit splits off a trailing unit only when it is mg/kg in any letter case, right after
    // the value, and writes it as "mg/Kg". A spaced "5 mg/L", an incomplete "mg/k" or a plain word
    // comes back whole with an empty unit.
    const struct {
        const char *result;
        const char *value;
        const char *unit;
    } units[] = {{"0.5mg/kg", "0.5", "mg/Kg"}, {"12MG/KG", "12", "mg/Kg"}, {"3mG/kG", "3", "mg/Kg"},
                 {"阴性", "阴性", ""},        {"mg/k", "mg/k", ""},     {"5 mg/L", "5 mg/L", ""}};
    // The pair comparison checks value and unit together, so a unit that is split but left in the
    // value also fails.
    for (const auto &u : units)
        EXPECT_EQ(GdyFile::SplitUnit(QString::fromUtf8(u.result)),
                  std::make_pair(QString::fromUtf8(u.value), QString::fromUtf8(u.unit)))
            << u.result;
}

// TimeText builds the test time from two small numbers and a third argument, and formats it as
// "yyyy-MM-dd hh:mm:ss". ParseRecord decodes one fixed-size record, and ParseAll decodes as many
// records as the count file says.
TEST(NcyDatFileTest, RecordFieldsTimeAndCount)
{
    // a = 22: 22 mod 17 = 5 gives 1, 22 div 17 = 1 gives 3; b = 10 gives 450: 454 minutes.
    EXPECT_EQ(NcyDatFile::TimeText(22, 10, 57813), "1999-12-26 07:34:00");
    // The same two numbers with 0 as the third argument give midnight of another day, so the third
    // argument takes part in the date, not only in the minutes.
    EXPECT_EQ(NcyDatFile::TimeText(22, 10, 0), "1999-12-30 00:00:00");
    EXPECT_EQ(NcyDatFile::TimeText(0, 40, 57814), "2000-01-04 06:00:00");  // 1800 minutes: one day on
    EXPECT_EQ(NcyDatFile::TimeText(16, 0, 57812), "1999-12-18 00:02:00");  // below E1D5 goes back

    // Default NcyFields describe one complete record. ncyRecord packs it into the RecordSize
    // layout that ParseRecord reads. The second argument numbers the record, which is the number
    // ParseAll's problem text reports.
    NcyFields f;
    const auto r = NcyDatFile::ParseRecord(ncyRecord(f), 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->cardNo, "12345678");
    EXPECT_EQ(r->name, "张三摊位");
    EXPECT_EQ(r->variety, "白菜");
    EXPECT_EQ(r->quantity, "300");
    EXPECT_EQ(r->origin, "本地");
    EXPECT_EQ(r->result, "35.5");
    EXPECT_EQ(r->inspector, "李四");
    EXPECT_EQ(r->tested, "1999-12-26 07:34:00");
    EXPECT_EQ(r->remark, "ok");

    // With the variety flag cleared, this fixture's variety still reads as 白菜. The card field,
    // padded with zero bytes, is cut at its first zero, so "123" comes back without padding.
    NcyFields noFlag;
    noFlag.varietyFlag = false;
    noFlag.card = QByteArray("123\0\0\0", 6);  // a text ends at a zero byte
    const auto r2 = NcyDatFile::ParseRecord(ncyRecord(noFlag), 2);
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->cardNo, "123");
    EXPECT_EQ(r2->variety, "白菜");

    // An all-zero record with one length byte set too high: ParseRecord returns no record instead
    // of reading the card number past the record's end.
    QByteArray overlong(NcyDatFile::RecordSize, '\0');
    overlong[2] = char(200);  // the card number would run past the record's 156 bytes
    EXPECT_FALSE(NcyDatFile::ParseRecord(overlong, 1));

    // ParseAll takes the record count from outside the data. The same two records pass with a
    // count of 2 and fail with 3, and the problem text names the first record that is missing.
    const QByteArray dat = ncyRecord(f) + ncyRecord(noFlag);
    EXPECT_EQ(NcyDatFile::ParseAll(dat, 2)->size(), 2);
    QString problem;
    EXPECT_FALSE(NcyDatFile::ParseAll(dat, 3, &problem));  // the count says more than the file holds
    EXPECT_TRUE(problem.contains("record 3"));
    // 200 bytes hold the first 156-byte record and only part of the second. A record cut short
    // makes the whole ParseAll fail, not just that record.
    EXPECT_FALSE(NcyDatFile::ParseAll(dat.left(200), 2));

    // CountFromCnt reads the second comma-separated field, with blanks trimmed. The count comes
    // out as nothing when that field is missing or empty, is not a number, or is negative, and
    // also for an empty text.
    const struct {
        const char *cnt;
        std::optional<int> count;
    } counts[] = {{"PCC,2,20261214", 2}, {"x, 17 ,y,z", 17}, {"2,", std::nullopt}, {"a,b,c", std::nullopt},
                  {"", std::nullopt},   {"a,-1,b", std::nullopt}};
    for (const auto &c : counts)
        EXPECT_EQ(NcyDatFile::CountFromCnt(c.cnt), c.count) << c.cnt;
}

// Day-file lines are fixed-column text. Cut puts each field back in its column, ReadLine turns a
// line into a rate, a channel and a time, and Lines splits a file's bytes into lines.
TEST(DayFilesTest, CuttingAndReadingLines)
{
    // Channels follow letter times 8 plus digit for A to D, so C3 gives 2 × 8 + 3 = 19 and D8
    // gives 32. Other letters such as E give the digit alone. Inside the rate, "1\0" is replaced
    // by "00", so "1\045" reads as 0045 = 45. ReadLine needs a '%' that is not the first byte, and
    // a line of at least 38 bytes.
    const struct {
        const char *what;
        QByteArray line;
        std::optional<double> rate;
        int channel;
        const char *time;
    } cases[] = {
        {"plain", dayLine("35.2", "2026", "08:30:15", "C3 "), 35.2, 19, "2026-12-14 08:30:15"},
        {"blank in rate", dayLine(" 7.5", "2026", "08:30:15", "A1 "), 7.5, 1, "2026-12-14 08:30:15"},
        // The zero byte and what stood before it are replaced by zeros: every later field keeps its column.
        {"rate starts with a zero byte", dayLine(QByteArray("\0" "5.2", 4), "2026", "09:00:00", "D8 "), 5.2, 32,
         "2026-12-14 09:00:00"},
        {"zero byte inside the rate", dayLine(QByteArray("1\0" "45", 4), "2026", "09:00:00", "B2 "), 45, 10,
         "2026-12-14 09:00:00"},
        {"zero byte in column 20", dayLine("12.0", QByteArray("\0" "026", 4), "10:00:00", "A4 "), 12, 4,
         "2026-12-14 10:00:00"},
        {"zero bytes in the channel", dayLine("12.0", "2026", "10:00:00", QByteArray("C\0" "5", 3)), 12, 21,
         "2026-12-14 10:00:00"},
        {"other letter", dayLine("12.0", "2026", "10:00:00", "E5 "), 12, 5, "2026-12-14 10:00:00"},
        {"rate no number", dayLine("ab.c", "2026", "10:00:00", "A1 "), std::nullopt, 0, ""},
        {"time no time", dayLine("12.0", "2026", "10:99:00", "A1 "), std::nullopt, 0, ""},
        {"no channel", dayLine("12.0", "2026", "10:00:00", QByteArray(3, '\0')), std::nullopt, 0, ""},
        {"no percent", QByteArray(60, '1'), std::nullopt, 0, ""},
        {"too short", dayLine("12.0", "2026", "10:00:00", "A1 ").left(37), std::nullopt, 0, ""},
        {"percent at the start", "%" + QByteArray(60, '1'), std::nullopt, 0, ""},
    };
    // ASSERT_EQ on has_value stops the test before an empty reading could be dereferenced below.
    // The continue skips the value checks for lines that are meant to be refused.
    for (const auto &c : cases) {
        const auto reading = DayFiles::ReadLine(c.line);
        ASSERT_EQ(reading.has_value(), c.rate.has_value()) << c.what;
        if (!reading)
            continue;
        EXPECT_DOUBLE_EQ(reading->rate, *c.rate) << c.what;
        EXPECT_EQ(reading->channel, c.channel) << c.what;
        EXPECT_EQ(reading->tested.toString("yyyy-MM-dd hh:mm:ss"), c.time) << c.what;
    }
    // Cut is the step that replaces zero bytes. A leading zero byte turns into the digit 0 and
    // leaves every column where it was, so both lines cut to the same bytes.
    EXPECT_EQ(DayFiles::Cut(dayLine(QByteArray("\0" "5.2", 4), "2026", "09:00:00", "D8 ")),
              DayFiles::Cut(dayLine("05.2", "2026", "09:00:00", "D8 ")));

    // Lines splits at LF, drops a trailing CR and stops at the first empty line, so "c" after the
    // blank line is never returned. Zero bytes stay inside a line, and a last line without a
    // newline is kept.
    EXPECT_EQ(DayFiles::Lines("a\r\nb\n\r\nc\n"), (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(DayFiles::Lines(QByteArray("a\0b\nc", 5)), (QList<QByteArray>{QByteArray("a\0b", 3), "c"}));
}

// The fixture gives each test its own program folder and the database the imports write to. rows
// lets a test compare a whole result set with one QStringList.
class RecordFilesImportTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // db() is called for its effect alone, before any query below goes through dmPublic.
        db();
        // These values reach the stored rows: CheckUser 检测员甲 in the .gdy import and UserID U1 in
        // the auto-saved day readings.
        MyApp::SetUserName("检测员甲");
        MyApp::SetUserID("U1");
    }
    // Each row becomes one string, with its cells converted to text and joined by '|'. A failed
    // query is reported through EXPECT_TRUE and yields an empty list.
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

TEST_F(RecordFilesImportTest, GdyFileIsWhollyImportedOrNotAtAll)
{
    // The kind tables chain S9 to L9 to G9. The import finds 叶菜类 and 蔬菜类 through the sample name
    // 测试白菜.
    ASSERT_TRUE(dmPublic->ExecSQL("insert into T_GreatKind (GreatKindID, GreatKind) values ('G9', '蔬菜类')", false));
    ASSERT_TRUE(dmPublic->ExecSQL(
        "insert into T_LittleKind (LittleKindID, GreatKindID, LittleKind) values ('L9', 'G9', '叶菜类')", false));
    ASSERT_TRUE(dmPublic->ExecSQL(
        "insert into T_SPECIALS (SpecialsID, LittleKindID, Specials) values ('S9', 'L9', '测试白菜')", false));

    const auto content = GdyFile::Parse(gdyFile("测试白菜", {{0, "0.5MG/KG", 492000}, {3, "阴性", 492001}}));
    // The callback receives the count done and the total after each record, so two records give
    // (1,2) then (2,2).
    QList<std::pair<int, int>> progress;
    EXPECT_EQ(GdyFile::Apply(*content, [&](int n, int t) { progress << std::make_pair(n, t); }),
              GdyFile::Outcome::Imported);
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    const QString when = GdyFile::HoursTime(492000).toString("yyyy-MM-dd hh:mm:ss");
    // Item 0 is stored as 甲醛 and item 3 as 亚硝酸盐. "0.5MG/KG" becomes value 0.5 with unit mg/Kg,
    // while 阴性 keeps no unit. The company and the user come from the header and from SetUp.
    EXPECT_EQ(rows("select f.SampleName, f.LittleKind, f.GreatKind, f.Company, f.CheckUser, f.CheckType, "
                   "i.CheckProject, i.ResultValue, coalesce(i.Unit, '') from T_FoodCheck f join T_FoodCheckItem i "
                   "on i.FoodCheckID = f.FoodCheckID order by f.CheckDate"),
              (QStringList{"测试白菜|叶菜类|蔬菜类|城东市场,二部|检测员甲|1|甲醛|0.5|mg/Kg",
                           "测试白菜|叶菜类|蔬菜类|城东市场,二部|检测员甲|1|亚硝酸盐|阴性|"}));
    // CheckDate comes from the record's hours (492000), while SONGJIANDATE comes from the header's
    // submission hours (483000).
    EXPECT_EQ(rows("select min(CheckDate), min(SONGJIANDATE) from T_FoodCheck"),
              QStringList{when + "|" + GdyFile::HoursTime(483000).toString("yyyy-MM-dd hh:mm:ss")});

    // A blank sample name is stored as 未知样品, with 未知分类 for both kinds.
    const auto unknown = GdyFile::Parse(gdyFile(" ", {{1, "1", 1}}));
    EXPECT_EQ(GdyFile::Apply(*unknown), GdyFile::Outcome::Imported);
    EXPECT_EQ(rows("select SampleName, LittleKind, GreatKind from T_FoodCheck where SampleName = '未知样品'"),
              QStringList{"未知样品|未知分类|未知分类"});

    // A record the table refuses (a result wider than its column) rolls back the records before it.
    const auto bad = GdyFile::Parse(gdyFile("测试白菜", {{1, "1", 2}, {2, QString(21, '9'), 3}}));
    ASSERT_TRUE(bad);
    EXPECT_EQ(GdyFile::Apply(*bad), GdyFile::Outcome::Damaged);
    EXPECT_EQ(rows("select count(*) from T_FoodCheck"), QStringList{"3"});
    // A file with no records gives Empty, not Imported, and writes nothing.
    EXPECT_EQ(GdyFile::Apply(*GdyFile::Parse(gdyFile("x", {}))), GdyFile::Outcome::Empty);
    EXPECT_EQ(GdyFile::Message(GdyFile::Outcome::Imported, 2), "成功导入数据,包含 2 项检测数据!");
}

// Each NCY record becomes one T_VRESULT row. A record whose result is not a number is counted as
// refused instead of stopping the others.
TEST_F(RecordFilesImportTest, NcyRecordsBecomeResultsAndRefusedRowsAreCounted)
{
    // Only 白菜 exists among the specials, so the 萝卜 row gets no SpecialsID. 本地 matches P77 for both
    // rows.
    ASSERT_TRUE(dmPublic->ExecSQL("insert into T_SPECIALS (SpecialsID, Specials) values ('S77', '白菜')", false));
    ASSERT_TRUE(dmPublic->ExecSQL(
        "insert into T_PRODUCEPLACE (ProducePlaceID, ProducePlace) values ('P77', '本地')", false));
    NcyFields good;
    NcyFields quote;
    // The name with an apostrophe is stored unchanged, as O'Brien in the second row shows. The
    // variety is GBK-encoded because record text is read as GBK.
    quote.name = "O'Brien";
    quote.variety = Gbk::encode("萝卜");
    NcyFields noNumber;
    noNumber.result = "abc";
    const auto records =
        NcyDatFile::ParseAll(ncyRecord(good) + ncyRecord(quote) + ncyRecord(noNumber), 3);
    ASSERT_TRUE(records);
    const auto applied = NcyDatFile::Apply(*records);
    EXPECT_EQ(applied.imported, 2);
    EXPECT_EQ(applied.refused, 1);
    // The columns are filled as follows: SampleNo from the card number, RATE from the result,
    // SONGJIANBASENUM from the quantity, TIMEDO from the test time, COMPANY from the name,
    // CHECKUNIT from the inspector and Descript from the remark. PROVIDERTYPE is NCY01 for every
    // row.
    EXPECT_EQ(rows("select SampleNo, coalesce(SpecialsID, ''), coalesce(ProducePlaceID, ''), RATE, SONGJIANBASENUM, "
                   "TIMEDO, COMPANY, CHECKUNIT, Descript, PROVIDERTYPE from T_VRESULT order by VRESULTID"),
              (QStringList{"12345678|S77|P77|35.5|300|1999-12-26 07:34:00|张三摊位|李四|ok|NCY01",
                           "12345678||P77|35.5|300|1999-12-26 07:34:00|O'Brien|李四|ok|NCY01"}));
}

TEST_F(RecordFilesImportTest, DayFilesListedByTheirDatesAndSavedOnce)
{
    const QDir dir(path("day"));
    QDir().mkpath(dir.path());
    const auto write = [&](const QString &name, const QByteArray &bytes) { writeFile("day/" + name, bytes); };
    // The third line follows a blank line, and Lines stops there, so only two readings of this
    // file are saved.
    write("20261213.txt", dayLine("35.2", "2026", "08:30:15", "C3 ") + "\r\n" +
                              dayLine("12.0", "2026", "08:31:00", "A1 ") + "\r\n\r\n" +
                              dayLine("99.0", "2026", "08:32:00", "A2 ") + "\r\n");
    write("20261214.txt", dayLine("x", "2026", "08:30:15", "C3 ") + "\n");
    write("20261215.txt", "");
    write("2026121.txt", "");
    write("2026121x.txt", "");
    write("20261214.dat", "");
    // List keeps .txt files whose 8-digit names are dates in the range, in date order. A 7-digit
    // name, a non-digit name, a .dat file and a day outside the range are left out. The 14th's
    // file is listed even though its line does not read.
    EXPECT_EQ(DayFiles::List(dir.path(), QDate(2026, 12, 13), QDate(2026, 12, 14)),
              (QStringList{dir.filePath("20261213.txt"), dir.filePath("20261214.txt")}));
    EXPECT_TRUE(DayFiles::List(dir.path(), QDate(2026, 12, 16), QDate(2026, 12, 20)).isEmpty());

    const auto files = DayFiles::List(dir.path(), QDate(2026, 12, 13), QDate(2026, 12, 13));
    // The second Apply also reports 2, yet the table holds two rows, so saved is not a count of
    // newly inserted rows.
    EXPECT_EQ(DayFiles::Apply(files).saved, 2);
    EXPECT_EQ(DayFiles::Apply(files).saved, 2);  // the auto-save duplicate rule: stored once
    // TIMEDO is taken from each line's own time, not from the file's name, and C3 is stored as
    // channel 19.
    EXPECT_EQ(rows("select Channel, RATE, TIMEDO, PROVIDERTYPE, UserID from T_AUTOSAVE_VRESULT order by TIMEDO"),
              (QStringList{"19|35.2|2026-12-14 08:30:15|TAVONT|U1", "1|12|2026-12-14 08:31:00|TAVONT|U1"}));
}
