// The food-check records that instruments hand over finished: their columns, bill numbers, the three item variants
// of the project lookup, refusals that store nothing, and the selections the other-methods query is reopened on.
#include "foodcheck/InstrumentRecords.h"
#include "tests/support/ProgramFolderFixture.h"

#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

class InstrumentRecordsTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        // Fixed clock: records without their own time take 10:11:12 on 2026-04-09, and the year 26
        // shows in the bill numbers.
        Clock::setNow(QDateTime(QDate(2026, 4, 9), QTime(10, 11, 12)));
        // The user name set here becomes CheckUser, and the MyRegID written below becomes FarmID
        // of each record.
        MyApp::SetUserID(QStringLiteral("U7"));
        MyApp::SetUserName(QStringLiteral("李四"));
        MyReg::WriteSystemString(QStringLiteral("MyRegID"), QStringLiteral("3301000042"));
        // This dictionary row is what the project lookup finds for 甲醛. Its standard, limit and
        // unit are copied into items for that project.
        run(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject, CheckStandard, StandardValue, "
                           "Unit) values ('000001', '甲醛', 'GB 5009.1', '<=10', 'mg/kg')"));
    }
    // Parameters are bound by position. A failing ASSERT leaves only this helper, but the error
    // text is printed.
    void run(const QString &sql, const QVariantList &params = {})
    {
        QSqlQuery q(db().adoConn());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // Chosen columns of the record and its item, joined by "|" (NULL as "null").
    QString row(const QString &key, const QStringList &columns)
    {
        // Only the first joined row is read, which is enough because each record here has a single
        // item.
        QSqlQuery q(db().adoConn());
        q.prepare(QStringLiteral("select ") + columns.join(',') +
                  QStringLiteral(" from T_FoodCheck f join T_FoodCheckItem i on i.FoodCheckID = f.FoodCheckID "
                                 "where f.FoodCheckID = ?"));
        q.addBindValue(key);
        // A missing row yields a text starting with "no row: " instead of an abort, so the
        // mismatch shows in the expectation.
        if (!q.exec() || !q.next())
            return QStringLiteral("no row: ") + q.lastError().text();
        QStringList values;
        for (int c = 0; c < columns.size(); ++c)
            values << (q.value(c).isNull() ? QStringLiteral("null") : q.value(c).toString());
        return values.join('|');
    }
    int count(const QString &table) { return db().Scalar(QStringLiteral("select count(*) from ") + table).toInt(); }
    // Runs a selection's statement with its values bound by position and collects the SampleName
    // column in the order the query returns, so the expected lists check the order too.
    QStringList keysOf(const InstrumentRecords::Selection &s)
    {
        QSqlQuery q(db().adoConn());
        EXPECT_TRUE(q.prepare(s.select)) << q.lastError().text().toStdString();
        for (int i = 0; i < s.values.size(); ++i)
            q.bindValue(i, s.values[i]);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList keys;
        while (q.next())
            keys << q.record().value(QStringLiteral("SampleName")).toString();
        return keys;
    }
};

TEST_F(InstrumentRecordsTest, QELDRecordsNumberTheYearAndTakeTheDictionary)
{
    // The first time has no zero padding ("2026-4-9 8:05:00"), but it is stored as "2026-04-09
    // 08:05:00".
    const auto first = InstrumentRecords::StoreQELDRecord("甲醛", "2026-4-9 8:05:00", "7", 3.456);
    const auto second = InstrumentRecords::StoreQELDRecord("二氧化硫", "2026-04-09 08:06:00", "8", 2.0);
    ASSERT_TRUE(first && second);
    // Bill numbers are J plus the two-digit year plus a four-digit count, so the first two records
    // get J260001 and J260002. The value 3.456 is kept with two decimals as 3.46, and sample "7"
    // becomes "7号样品".
    EXPECT_EQ(row(*first, {"f.BillNo", "f.VerdictID", "f.FarmID", "f.CheckUser", "f.CheckType", "f.CheckMethod",
                           "f.GreatKind", "f.LittleKind", "f.SampleName", "f.CheckDate", "f.SONGJIANDATE",
                           "f.CheckProject", "f.Instrument"}),
              "J260001|1|3301000042|李四|1|仪器检测|食品大类|食品小类|7号样品|2026-04-09 08:05:00|2026-04-09 08:05:00|"
              "甲醛|QELD");
    // Found in the dictionary: its standard and unit, the value as the remark.
    EXPECT_EQ(row(*first, {"i.VerdictID", "i.CheckProject", "i.ResultValue", "i.Unit", "i.CheckStandard",
                           "i.StandardValue", "i.Remark"}),
              "1|甲醛|3.46|mg/kg|GB 5009.1|<=10|3.46");
    // Not there: no unit or standard, the check time as the remark.
    EXPECT_EQ(row(*second, {"f.BillNo", "i.ResultValue", "i.Unit", "i.CheckStandard", "i.Remark"}),
              "J260002|2.00|null|null|2026-04-09 08:06:00");

    // A dictionary that cannot be read: neither standard nor remark.
    run(QStringLiteral("alter table T_CheckProject rename to T_CheckProjectAway"));
    // With the dictionary table renamed away, the lookup fails, yet the record is still stored.
    const auto third = InstrumentRecords::StoreQELDRecord("甲醛", "2026-04-09 08:07:00", "9", 1);
    // The table is renamed back before the ASSERT so that a failing ASSERT cannot leave the
    // dictionary under the other name.
    run(QStringLiteral("alter table T_CheckProjectAway rename to T_CheckProject"));
    ASSERT_TRUE(third);
    // The third record of the year continues the count with J260003.
    EXPECT_EQ(row(*third, {"f.BillNo", "i.ResultValue", "i.Unit", "i.CheckStandard", "i.Remark"}),
              "J260003|1.00|null|null|null");

    // A new year starts the count again, so the first 2027 record gets J270001.
    Clock::setNow(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
    const auto nextYear = InstrumentRecords::StoreQELDRecord("甲醛", "2027-01-01 00:00:00", "1", 0);
    ASSERT_TRUE(nextYear);
    EXPECT_EQ(row(*nextYear, {"f.BillNo"}), "J270001");
}

TEST_F(InstrumentRecordsTest, OptizenReadingsAndANCResults)
{
    // A reading has no time of its own, so both of its dates take the clock's 10:11:12. Channel
    // "3" becomes "第3通道样品", and the value and unit are kept as given.
    const auto reading = InstrumentRecords::StoreOptizenReading("亚硝酸盐", "3", "0.25", "<mg/kg>");
    ASSERT_TRUE(reading);
    EXPECT_EQ(row(*reading, {"f.GreatKind", "f.LittleKind", "f.SampleName", "f.CheckDate", "f.SONGJIANDATE",
                             "f.CheckProject", "f.Instrument", "i.ResultValue", "i.Unit", "i.Remark"}),
              "食品大类|食品小类|第3通道样品|2026-04-09 10:11:12|2026-04-09 10:11:12|亚硝酸盐|null|0.25|<mg/kg>|0.25");

    // This ANC record gets J260002 because the Optizen reading above took J260001, so the count is
    // shared by all instruments. The apostrophe in "O'Neil" is stored intact. The result text
    // becomes both the verdict and the item's value.
    const auto anc = InstrumentRecords::StoreANCRecord("甲醛", "2026-04-09 09:00:00", "O'Neil", "阴性");
    ASSERT_TRUE(anc);
    EXPECT_EQ(row(*anc, {"f.BillNo", "f.GreatKind", "f.LittleKind", "f.SampleName", "f.CheckDate", "f.CheckVerdict",
                         "f.Instrument", "i.ResultValue", "i.Unit", "i.CheckStandard", "i.Remark"}),
              "J260002|牲畜|生猪|O'Neil号尿样|2026-04-09 09:00:00|阴性|null|阴性|mg/kg|GB 5009.1|阴性");
    // For a project that is not in the dictionary there is no unit, and the check time becomes the
    // remark.
    const auto unknown = InstrumentRecords::StoreANCRecord("克伦特罗", "2026-04-09 09:01:00", "S2", "1.2");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(row(*unknown, {"i.Unit", "i.Remark"}), "null|2026-04-09 09:01:00");
}

TEST_F(InstrumentRecordsTest, WhatTheTablesCannotTakeStoresNothingAndIsLogged)
{
    QString error;
    // An ANC datagram short of its fields, a QELD time that is no date, a value wider than the item's column.
    EXPECT_FALSE(InstrumentRecords::StoreANCRecord("", "", "S1", "", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(InstrumentRecords::StoreQELDRecord("甲醛", "yesterday", "1", 1.0));
    // The value is 21 characters long, wider than the item's value column takes.
    EXPECT_FALSE(InstrumentRecords::StoreANCRecord("甲醛", "2026-04-09 09:00:00", "S1", QString(21, '9')));
    EXPECT_FALSE(InstrumentRecords::StoreOptizenReading("甲醛", "1", "1.0", "<far too long a unit>"));
    // Neither table gains a row, so a refusal leaves no record without its item.
    EXPECT_EQ(count("T_FoodCheck"), 0);
    EXPECT_EQ(count("T_FoodCheckItem"), 0);
    QStringList categories;
    // ReadLast returns the newest log entry first. The four categories therefore run opposite to
    // the order of the calls above, one entry per refusal.
    for (const LogRecord &r : Mylog::ReadLast(999))  // newest first
        categories << r.category;
    EXPECT_EQ(categories, (QStringList{"OptizenRecord", "ANCRecord", "QELDRecord", "ANCRecord"}));
}

TEST_F(InstrumentRecordsTest, TheQueryIsReopenedOnTheRecordsOfEachInstrument)
{
    // 23:59:59 on the 5th falls just before the range, while midnight on the 6th is its first
    // moment when today is the 9th.
    const auto old = InstrumentRecords::StoreQELDRecord("甲醛", "2026-04-05 23:59:59", "old", 1);
    const auto inRange = InstrumentRecords::StoreQELDRecord("甲醛", "2026-04-06 00:00:00", "early", 1);
    const auto channel = InstrumentRecords::StoreOptizenReading("甲醛", "1", "1", "%");
    // Moving the clock back a day dates the next reading on the 8th.
    Clock::setNow(QDateTime(QDate(2026, 4, 8), QTime(10, 0)));
    const auto yesterday = InstrumentRecords::StoreOptizenReading("甲醛", "2", "1", "%");
    const auto anc1 = InstrumentRecords::StoreANCRecord("甲醛", "2026-04-09 11:00:00", "A", "1");
    const auto anc2 = InstrumentRecords::StoreANCRecord("甲醛", "2026-04-09 12:00:00", "B", "1");
    ASSERT_TRUE(old && inRange && channel && yesterday && anc1 && anc2);
    const QDate today(2026, 4, 9);
    // Only today's Optizen reading is selected: neither the reading of the 8th nor today's ANC
    // records.
    EXPECT_EQ(keysOf(InstrumentRecords::OptizenRefresh(today)), QStringList{"第1通道样品"});
    // The QELD query takes every instrument's records from the 6th onward, newest check time
    // first: B at 12:00, A at 11:00, channel 1 at 10:11 on the 9th, channel 2 on the 8th, then
    // "early" on the 6th.
    EXPECT_EQ(keysOf(InstrumentRecords::QELDRefresh(today)),
              (QStringList{"B号尿样", "A号尿样", "第1通道样品", "第2通道样品", "early号样品"}));
    // ANC records are chosen by their keys, newest check time first.
    EXPECT_EQ(keysOf(InstrumentRecords::ANCRefresh({*anc1, *anc2})), (QStringList{"B号尿样", "A号尿样"}));
    // An empty key list still gives a statement that prepares and runs, and it returns no rows.
    EXPECT_TRUE(keysOf(InstrumentRecords::ANCRefresh({})).isEmpty());
}
