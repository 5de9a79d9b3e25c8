// Pesticide results through TCheckResultProc: what each operation stores, reads back and refuses.
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PublicUnit.h"
#include "instruments/CheckResultProc.h"
#include "instruments/ProviderTypes.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Parses fixed yyyy-MM-dd hh:mm:ss text into a QDateTime; an ill-formed text gives an invalid one.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace

// A fixture over a program folder's database; it adds the dictionary rows that result lookups join
// against.
class CheckResultProcTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The species and place dictionaries belong to the foundation; a folder without them still tests us.
        db().ExecSQL(QStringLiteral("create table if not exists T_SPECIALS (SpecialsID text collate nocase, "
                                    "Specials text collate nocase, LittleKindID text)"),
                     false);
        db().ExecSQL(QStringLiteral("create table if not exists T_PRODUCEPLACE (ProducePlaceID text collate nocase, "
                                    "ProducePlace text collate nocase, ProducePlaceType text)"),
                     false);
        // Two species and two places. LoadResult and LoadDefaults look names up by these ids, and
        // P1 is the first place row.
        db().ExecSQL(QStringLiteral("insert into T_SPECIALS (SpecialsID, Specials) values ('S1', '白菜'), "
                                    "('S2', '菠菜')"),
                     false);
        db().ExecSQL(QStringLiteral("insert into T_PRODUCEPLACE (ProducePlaceID, ProducePlace) values "
                                    "('P1', '山东'), ('P2', '河北')"),
                     false);
    }

    // One column of one T_VRESULT row, NULL kept apart from an empty text.
    QVariant stored(int id, const QString &column, const QString &table = QStringLiteral("T_VRESULT"))
    {
        QSqlQuery q(db().Database());
        // Column and table are pasted into the text because SQL binds values, not names; only the
        // id is bound.
        q.prepare(QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                  QStringLiteral(" where VRESULTID = ?"));
        q.addBindValue(id);
        // A missing row fails the test here, and q.value(0) then returns an invalid QVariant.
        EXPECT_TRUE(q.exec() && q.next()) << column.toStdString();
        return q.value(0);
    }

    int count(const QString &sql)
    {
        return db().Scalar(sql).toInt();
    }

    // A record whose texts exercise the storing rules: an apostrophe, double quotes, a blank
    // barcode, a null description and a padded name.
    ResultRecord sample()
    {
        ResultRecord r;
        r.Channel = QStringLiteral("3");
        r.SpecialsID = QStringLiteral("S2");
        r.ProducePlaceID = QStringLiteral("P1");
        r.UserID = QStringLiteral("U01");
        r.CheckUnit = QStringLiteral("城东检测站");
        r.Rate = 45.678;
        r.TimeDo = at("2026-03-03 09:15:42");
        r.Producer = QStringLiteral("O'Brien");
        r.BarCode = QStringLiteral("  ");
        r.Company = QStringLiteral("甲\"乙\"商行");
        r.ICTNames = QStringLiteral("批发市场");
        r.ProviderType = QStringLiteral("QCARD");
        r.SongJianDate = at("2026-03-02 17:30:00");
        r.SongJianBaseNum = 12.5;
        r.UseUnitID = 2;
        r.Descript = QString();
        r.SampleNo = QStringLiteral("26030001");
        r.VResultGUID = QStringLiteral("{A0000000-0000-0000-0000-000000000001}");
        r.DealWithUnitID = 3;
        r.Farmer = QStringLiteral(" 张三 ");
        return r;
    }
};

TEST_F(CheckResultProcTest, InsertStoresEachColumnByItsRuleAndLoadReadsItBack)
{
    ResultRecord r = sample();
    TCheckResultProc proc;
    // InsertResult fills VResultID with the new row's id.
    ASSERT_TRUE(proc.InsertResult(r));
    EXPECT_GT(r.VResultID, 0);
    const int id = r.VResultID;

    // The apostrophe and the double quotes come back exactly as written.
    EXPECT_EQ(stored(id, QStringLiteral("PRODUCER")).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(stored(id, QStringLiteral("COMPANY")).toString(), QStringLiteral("甲\"乙\"商行"));
    EXPECT_TRUE(stored(id, QStringLiteral("BARCODE")).isNull()) << "blank text is NULL";
    EXPECT_TRUE(stored(id, QStringLiteral("Descript")).isNull());
    EXPECT_EQ(stored(id, QStringLiteral("Farmer")).toString(), QStringLiteral("张三")) << "trimmed";
    EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("RATE")).toDouble(), 45.678) << "insert keeps the rate in full";
    EXPECT_EQ(stored(id, QStringLiteral("TIMEDO")).toString(), QStringLiteral("2026-03-03 09:15:42"));
    EXPECT_EQ(stored(id, QStringLiteral("SONGJIANDATE")).toString(), QStringLiteral("2026-03-02")) << "date only";
    EXPECT_TRUE(stored(id, QStringLiteral("PRODUCEDATE")).isNull()) << "no production date";
    EXPECT_TRUE(stored(id, QStringLiteral("ISSEND")).isNull()) << "uploads own the sent flag";

    // The next insert gets the next id, even after the highest row is gone.
    ResultRecord second = sample();
    ASSERT_TRUE(proc.InsertResult(second));
    EXPECT_EQ(second.VResultID, id + 1);
    // Deleting the newest row before the next insert shows ids are not reused: the third insert
    // gets id+2, not id+1 again.
    db().ExecSQL(QStringLiteral("delete from T_VRESULT where VRESULTID = ?"), false, {second.VResultID});
    ResultRecord third = sample();
    ASSERT_TRUE(proc.InsertResult(third));
    EXPECT_EQ(third.VResultID, id + 2);

    ResultRecord loaded;
    // LoadResult joins the dictionaries: S2 gives 菠菜 and P1 gives 山东, and unit ids 2 and 3 give 斤
    // and 克. The date-only SONGJIANDATE comes back at midnight.
    proc.LoadResult(id, loaded);
    EXPECT_EQ(loaded.VResultID, id);
    EXPECT_EQ(loaded.Specials.str(), QStringLiteral("菠菜"));
    EXPECT_EQ(loaded.ProducePlace.str(), QStringLiteral("山东"));
    EXPECT_EQ(loaded.UseUnitName, QStringLiteral("斤"));
    EXPECT_EQ(loaded.DealWithUnitName, QStringLiteral("克"));
    EXPECT_EQ(loaded.TimeDo, at("2026-03-03 09:15:42"));
    EXPECT_EQ(loaded.SongJianDate, at("2026-03-02 00:00:00"));
    EXPECT_FALSE(loaded.ProduceDate.isValid());
    EXPECT_EQ(loaded.Company.str(), r.Company.str());
    EXPECT_EQ(loaded.ProviderType.str(), QStringLiteral("QCARD"));
    EXPECT_DOUBLE_EQ(loaded.SongJianBaseNum, 12.5);
}

TEST_F(CheckResultProcTest, EmptyKeyTextsStayEmptyTextsAndRatesKeepFifteenDigits)
{
    ResultRecord r;
    r.Rate = 1.0 / 3.0;
    r.TimeDo = at("2026-03-03 10:00:00");
    TCheckResultProc proc;
    ASSERT_TRUE(proc.InsertResult(r));
    // An empty key text is stored as '' rather than NULL, unlike the blank BARCODE above.
    for (const char *column : {"Channel", "SpecialsID", "ProducePlaceID", "UserID", "PROVIDERTYPE"}) {
        const QVariant v = stored(r.VResultID, QLatin1String(column));
        EXPECT_FALSE(v.isNull()) << column;
        EXPECT_EQ(v.toString(), QString()) << column;
    }
    // 1/3 is stored with fifteen significant digits.
    EXPECT_EQ(stored(r.VResultID, QStringLiteral("RATE")).toDouble(), 0.333333333333333);
}

TEST_F(CheckResultProcTest, UpdateRoundsNumbersToTwoDecimalsAndLeavesTheProviderType)
{
    ResultRecord r = sample();
    TCheckResultProc proc;
    ASSERT_TRUE(proc.InsertResult(r));
    // Update rounds to two decimals: 45.678 to 45.68, 2.675 to 2.68, 0.005 to 0.01. The double
    // nearest 2.675 lies just below it, so rounding the binary value would give 2.67; the
    // expectation needs 2.68.
    r.Rate = 45.678;
    r.SongJianBaseNum = 2.675;
    r.DealWithAmount = 0.005;
    // The provider type set here is ignored by the update; QCARD stays.
    r.ProviderType = QStringLiteral("OTHERS");
    // On update, a blank UserID becomes NULL while a null Channel becomes ''.
    r.UserID = QStringLiteral("   ");
    r.Channel = QString();
    r.ProduceDate = at("2026-02-28 00:00:00");
    ASSERT_TRUE(proc.UpdateResult(r));
    EXPECT_DOUBLE_EQ(stored(r.VResultID, QStringLiteral("RATE")).toDouble(), 45.68);
    EXPECT_DOUBLE_EQ(stored(r.VResultID, QStringLiteral("SONGJIANBASENUM")).toDouble(), 2.68);
    EXPECT_DOUBLE_EQ(stored(r.VResultID, QStringLiteral("DealWithAmount")).toDouble(), 0.01);
    EXPECT_EQ(stored(r.VResultID, QStringLiteral("PROVIDERTYPE")).toString(), QStringLiteral("QCARD"));
    EXPECT_TRUE(stored(r.VResultID, QStringLiteral("UserID")).isNull()) << "the update writes a blank checker as NULL";
    EXPECT_EQ(stored(r.VResultID, QStringLiteral("Channel")).toString(), QString());
    EXPECT_FALSE(stored(r.VResultID, QStringLiteral("Channel")).isNull());
    // PRODUCEDATE keeps its time, unlike the date-only SONGJIANDATE.
    EXPECT_EQ(stored(r.VResultID, QStringLiteral("PRODUCEDATE")).toString(), QStringLiteral("2026-02-28 00:00:00"));
}

TEST_F(CheckResultProcTest, UpdateOfARowThatIsGoneFailsAndSaysSo)
{
    ResultRecord r = sample();
    // An id with no row: the update returns false and shows a message that the record no longer
    // exists and was not saved.
    r.VResultID = 4711;
    TCheckResultProc proc;
    EXPECT_FALSE(proc.UpdateResult(r));
    EXPECT_EQ(presenter.lastText(), QStringLiteral("要修改的检测记录已不存在，修改没有保存！"));
    // The failed update inserts nothing either.
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_VRESULT")), 0);
}

TEST_F(CheckResultProcTest, LoadOfAMissingRowOrAFailedReadGivesMinusOne)
{
    TCheckResultProc proc;
    ResultRecord loaded;
    // Setting 99 first shows that a failed load overwrites the id with -1.
    loaded.VResultID = 99;
    proc.LoadResult(12345, loaded);
    EXPECT_EQ(loaded.VResultID, -1);
    // The missing row is also logged, with category ExecSQLError.
    EXPECT_EQ(Mylog::ReadLast(0).value(0).category, QStringLiteral("ExecSQLError"));

    ResultRecord r = sample();
    ASSERT_TRUE(proc.InsertResult(r));
    // Dropping T_SPECIALS makes the load's query fail, which LoadResult also reports as -1.
    db().ExecSQL(QStringLiteral("drop table T_SPECIALS"), false);
    proc.LoadResult(r.VResultID, loaded);
    EXPECT_EQ(loaded.VResultID, -1);
}

TEST_F(CheckResultProcTest, RecordTextsAreCutToTheirWidthInCharacters)
{
    ResultRecord r;
    r.Company = QString(100, QChar(0x7532));  // 100 CJK characters: 200 GBK bytes, cut to 80 characters
    EXPECT_EQ(r.Company.str().size(), 80);
    // SpecialsID is cut to 8 characters.
    r.SpecialsID = QStringLiteral("ABCDEFGHIJ");
    EXPECT_EQ(r.SpecialsID.str(), QStringLiteral("ABCDEFGH"));
    // A character outside the basic plane is never split in half.
    r.Channel = QStringLiteral("123456789") + QString::fromUcs4(U"\U00020000");
    EXPECT_EQ(r.Channel.str(), QStringLiteral("123456789"));
    r.Channel = QStringLiteral("12");
    EXPECT_EQ(r.Channel.str(), QStringLiteral("12"));
}

TEST_F(CheckResultProcTest, AutoSaveNumbersPerDayAndProviderAndStoresADuplicateOnce)
{
    TCheckResultProc proc;
    // Saves one result with the given provider, channel, rate and time. With index 0 the procedure
    // numbers it; any other index, as on the PR202 rows, is stored as given.
    auto autoSave = [&](const char *provider, const char *channel, double rate, const char *time, int index) {
        ResultRecord r;
        r.ProviderType = QLatin1String(provider);
        r.Channel = QLatin1String(channel);
        r.UserID = QStringLiteral("U01");
        r.Rate = rate;
        r.TimeDo = at(time);
        return proc.AutoSaveResult(r, index);
    };
    // IndexNo of the row for that provider, channel and time.
    auto indexOf = [&](const char *provider, const char *channel, const char *time) {
        return db().Scalar(QStringLiteral("select IndexNo from T_AUTOSAVE_VRESULT where PROVIDERTYPE = ? and "
                                          "Channel = ? and TIMEDO = ?"),
                           {QLatin1String(provider), QLatin1String(channel), QLatin1String(time)});
    };
    EXPECT_TRUE(autoSave("TAVONT", "1", 33.3, "2026-03-03 08:00:00", 0));
    EXPECT_TRUE(autoSave("TAVONT", "1", 33.3, "2026-03-03 08:00:00", 0)) << "the duplicate still reports success";
    // Channel 2 at 23:59:59 still falls on 03-03, so it is TAVONT's second that day.
    EXPECT_TRUE(autoSave("TAVONT", "2", 61.25, "2026-03-03 23:59:59", 0));
    EXPECT_TRUE(autoSave("TAVONT", "1", 33.3, "2026-03-04 00:00:00", 0));
    EXPECT_TRUE(autoSave("RP410", "1", 10, "2026-03-03 09:00:00", 0));
    EXPECT_TRUE(autoSave("PR202", "4", 70, "2026-03-03 09:00:00", 57));
    // Same PR202 channel and time, but another rate and index: this makes a second row, not a
    // duplicate.
    EXPECT_TRUE(autoSave("PR202", "4", 70.5, "2026-03-03 09:00:00", 12));

    // Seven saves with one duplicate dropped leave six rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_AUTOSAVE_VRESULT")), 6);
    EXPECT_EQ(indexOf("TAVONT", "1", "2026-03-03 08:00:00"), QStringLiteral("1"));
    EXPECT_EQ(indexOf("TAVONT", "2", "2026-03-03 23:59:59"), QStringLiteral("2"));
    EXPECT_EQ(indexOf("TAVONT", "1", "2026-03-04 00:00:00"), QStringLiteral("1")) << "a new day starts at 1";
    EXPECT_EQ(indexOf("RP410", "1", "2026-03-03 09:00:00"), QStringLiteral("1")) << "each provider counts alone";
    EXPECT_EQ(db().Scalar(QStringLiteral("select group_concat(IndexNo) from (select IndexNo from T_AUTOSAVE_VRESULT "
                                         "where PROVIDERTYPE = 'PR202' order by IndexNo)")),
              QStringLiteral("12,57"))
        << "the tester's own record numbers";
    EXPECT_EQ(db().Scalar(QStringLiteral("select UserID from T_AUTOSAVE_VRESULT where Channel = '2'")),
              QStringLiteral("U01"));
}

TEST_F(CheckResultProcTest, AutoSaveJoinsACallersTransactionAndLeavesNothingWhenItFails)
{
    TCheckResultProc proc;
    ResultRecord r;
    r.ProviderType = QStringLiteral("TAVONT");
    r.Channel = QStringLiteral("1");
    r.Rate = 20;
    r.TimeDo = at("2026-03-03 08:00:00");
    // An import wraps its saves in a transaction of its own: rolling it back takes the auto-save with it.
    ASSERT_TRUE(db().Database().transaction());
    EXPECT_TRUE(proc.AutoSaveResult(r, 0));
    ASSERT_TRUE(db().Database().rollback());
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_AUTOSAVE_VRESULT")), 0);

    // A refused insert stores nothing and reports false.
    db().ExecSQL(QStringLiteral("create trigger refuse before insert on T_AUTOSAVE_VRESULT "
                                "begin select raise(abort, 'refused'); end"),
                 false);
    EXPECT_FALSE(proc.AutoSaveResult(r, 0));
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_AUTOSAVE_VRESULT")), 0);
    db().ExecSQL(QStringLiteral("drop trigger refuse"), false);
    // With the trigger gone, the same record saves, so the failed attempt left nothing behind.
    EXPECT_TRUE(proc.AutoSaveResult(r, 0));
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_AUTOSAVE_VRESULT")), 1);
}

TEST_F(CheckResultProcTest, NextSampleNoContinuesTheMonthsSerial)
{
    // Sample numbers begin with yymm of the frozen clock, 2603.
    Clock::setNow(at("2026-03-03 10:00:00"));
    TCheckResultProc proc;
    // No numbers exist yet, so the serial starts at 1 in four digits. With 2 extra digits, stored
    // numbers are read as yymm, four serial digits and two more. The new number carries only yymm
    // and the serial.
    EXPECT_EQ(proc.NextSampleNo(4, 2), QStringLiteral("26030001"));
    for (const char *no : {"2603004207", "2602009901", "26030099", "2603AB0000", "26030041011"})
        db().ExecSQL(QStringLiteral("insert into T_VRESULT (SampleNo) values (?)"), false, {QLatin1String(no)});
    // 2603 0042 07 is the month's highest with four serial digits and two more; the others do not count: another
    // month, a number without the two extra digits, letters in the serial, one digit too many.
    EXPECT_EQ(proc.NextSampleNo(4, 2), QStringLiteral("26030043"));
    // With no extra digits, only 26030099 matches, so its serial 99 gives 0100.
    EXPECT_EQ(proc.NextSampleNo(4, 0), QStringLiteral("26030100"));
    // Serial 9999 plus one is 10000, five digits.
    db().ExecSQL(QStringLiteral("insert into T_VRESULT (SampleNo) values ('2603999900')"), false);
    EXPECT_EQ(proc.NextSampleNo(4, 2), QStringLiteral("260310000")) << "the serial grows past the width";
}

TEST_F(CheckResultProcTest, NewResultGUIDIsTheStationTailAndTheTime)
{
    // Frozen at 10:11:12.345 so the time part of the GUID is fixed.
    Clock::setNow(at("2026-03-03 10:11:12").addMSecs(345));
    MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegID"), false, QStringLiteral("ST0012345"));
    // The last five characters of MyRegID, 12345, followed by yyMMddhhmmsszzz, 260303101112345: 20
    // characters.
    EXPECT_EQ(NewResultGUID(), QStringLiteral("12345260303101112345"));
    MyReg::WriteString(QStringLiteral("System"), QStringLiteral("MyRegID"), false, QStringLiteral("1234"));
    // A MyRegID shorter than five characters gives 99999 in their place.
    EXPECT_EQ(NewResultGUID(), QStringLiteral("99999260303101112345"));
    EXPECT_EQ(NewResultGUID().size(), 20);
}

TEST_F(CheckResultProcTest, LoadDefaultsTakesTheRememberedNamesOrTheFirstRows)
{
    // The current user and the remembered species, place and producer names that LoadDefaults
    // reads.
    MyApp::SetUserID(QStringLiteral("U07"));
    MyReg::WriteString(QStringLiteral("AutoFillResultText"), QStringLiteral("Specials"), false, QStringLiteral("菠菜"));
    MyReg::WriteString(QStringLiteral("AutoFillResultText"), QStringLiteral("Habitat"), false, QStringLiteral("火星"));
    MyReg::WriteString(QStringLiteral("AutoFillResultText"), QStringLiteral("Producer"), false, QStringLiteral("某厂"));
    TCheckResultProc proc;
    ResultRecord r;
    r.Rate = 12;
    // Remembered names are matched in the dictionaries: 菠菜 gives S2, and the unknown place falls
    // back to the first T_PRODUCEPLACE row. Company stays empty, and a new braced uppercase GUID
    // is set.
    proc.LoadDefaults(r);
    EXPECT_EQ(r.UserID.str(), QStringLiteral("U07"));
    EXPECT_EQ(r.SpecialsID.str(), QStringLiteral("S2"));
    EXPECT_EQ(r.Specials.str(), QStringLiteral("菠菜"));
    EXPECT_EQ(r.ProducePlaceID.str(), QStringLiteral("P1")) << "an unknown place gives the first row";
    EXPECT_EQ(r.ProducePlace.str(), QStringLiteral("山东"));
    EXPECT_EQ(r.Producer.str(), QStringLiteral("某厂"));
    EXPECT_TRUE(r.Company.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(r.VResultGUID.str())
                    .hasMatch());

    // A failing read leaves the caller's record as it was.
    db().ExecSQL(QStringLiteral("drop table T_PRODUCEPLACE"), false);
    ResultRecord kept;
    kept.Rate = 12;
    kept.Company = QStringLiteral("原值");
    // With T_PRODUCEPLACE gone the read fails, and Company, SpecialsID and Rate keep their earlier
    // values.
    TCheckResultProc().LoadDefaults(kept);
    EXPECT_EQ(kept.Company.str(), QStringLiteral("原值"));
    EXPECT_TRUE(kept.SpecialsID.isEmpty());
    EXPECT_EQ(kept.Rate, 12);
}

TEST(ProviderTypesTest, NamesAndKinds)
{
    // Fifteen provider names; the first is in code=name form.
    EXPECT_EQ(ProviderTypes::ProviderTypeNames().size(), 15);
    EXPECT_EQ(ProviderTypes::ProviderTypeNames().first(), QStringLiteral("TAVONT=TAVO"));
    // DisplayName ignores case (qcard) and maps KRVZ517H to TAVO. It gives SPR88C back as it is
    // and an empty code an empty name.
    const std::vector<std::pair<const char *, QString>> names{
        {"QCARD", QStringLiteral("速测卡")},     {"qcard", QStringLiteral("速测卡")},
        {"MK3", QStringLiteral("热电")},         {"YXXPR8T", QStringLiteral("永旭YXXPR-8T")},
        {"KRVZ517H", QStringLiteral("TAVO")},    {"SPR88C", QStringLiteral("SPR88C")},
        {"", QString()}};
    for (const auto &[code, name] : names)
        EXPECT_EQ(ProviderTypes::DisplayName(QLatin1String(code)), name) << code;
    // CodeForKind maps kind numbers to codes; 17 and -1 give TAVONT, as 0 does.
    const std::vector<std::pair<int, const char *>> kinds{
        {0, "TAVONT"}, {1, "QCARD"}, {2, "OTHERS"}, {4, "PR202"}, {6, "SPR88C"}, {13, "KRVZ517H"},
        {16, "SAFTDAXT16KJ2"}, {17, "TAVONT"}, {-1, "TAVONT"}};
    for (const auto &[kind, code] : kinds)
        EXPECT_EQ(ProviderTypes::CodeForKind(kind), QLatin1String(code)) << kind;
}
