/*
 * Exercises the upload bookkeeping. MarkKeysSent stamps ISSEND and UPLOADDATE on the rows whose
 * keys were packed. UploadPackage::NewPackagePath reserves a fresh package file that the package
 * writers then fill. BatchUpload builds the WHERE text and bound values that pick a batch's rows,
 * either by period or by check kind. Each test fills tables with direct SQL in the fixture's own
 * database and reads the outcome back through db().
 */
#include "exchange/BatchUpload.h"
#include "exchange/SentMarks.h"
#include "exchange/UploadPackage.h"
#include "foundation/settings/Clock.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QFileInfo>
#include <QSqlQuery>

class SentMarksTest : public ProgramFolderTest
{
protected:
    // Fails the test with the statement text when ExecSQL returns false; a fatal assertion in a
    // helper only leaves the helper, so the test's later lines still run.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        ASSERT_TRUE(db().ExecSQL(sql, false, params)) << sql.toStdString();
    }
    // Reads the column aliased "v" from every result row, so each query passed here must name its
    // value "as v".
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        return db().GetValueList(sql, QStringLiteral("v"), params);
    }
};

TEST_F(SentMarksTest, MarksExactlyTheKeysBeyondTheParameterLimit)
{
    // 40,000 results: more keys than SQLite takes bound parameters.
    QSqlDatabase conn = db().Database();
    conn.transaction();
    QSqlQuery q(conn);
    q.prepare(QStringLiteral("INSERT INTO T_VRESULT (VRESULTID, TIMEDO) VALUES (?, '2024-05-01 08:00:00')"));
    // One prepared insert is reused for ids 1 to 40,000, all inside a single transaction that is
    // committed after the loop.
    for (int id = 1; id <= 40000; ++id) {
        q.addBindValue(id);
        ASSERT_TRUE(q.exec());
    }
    conn.commit();
    QStringList keys;
    // Even ids only, 2, 4, … 40,000, give 20,000 keys, so a correct mark leaves exactly the 20,000
    // odd rows untouched.
    for (int id = 2; id <= 40000; id += 2)
        keys << QString::number(id);
    keys << QStringLiteral("99999");  // a key without a row changes nothing

    const QDateTime at(QDate(2024, 5, 3), QTime(9, 30));
    // The time is stored as text, so 9:30 on 3 May is looked for below as "2024-05-03 09:30:00".
    ASSERT_TRUE(MarkKeysSent(QStringLiteral("T_VRESULT"), QStringLiteral("VRESULTID"), keys, at));

    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_VRESULT where ISSEND=1 and UPLOADDATE=? "
                                         "and VRESULTID % 2 = 0"),
                          {QStringLiteral("2024-05-03 09:30:00")}),
              QStringLiteral("20000"));
    // Odd rows keep both columns NULL: no row outside the key list is touched.
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_VRESULT where ISSEND is null and UPLOADDATE is null")),
              QStringLiteral("20000"));
}

TEST_F(SentMarksTest, TextKeysIgnoreCaseAndErrorsAreReported)
{
    // The doubled quote stores o'brien, and the two braced keys differ from the keys passed below
    // only in letter case.
    exec(QStringLiteral("INSERT INTO T_FoodCheck (FoodCheckID, CheckType) VALUES ('{ab-1}', 1), ('{AB-2}', 1), "
                        "('o''brien', 1)"));
    // "{AB-1}" must match the stored "{ab-1}" regardless of case, and the apostrophe must reach
    // SQL as a value without breaking the statement; '{AB-2}' is not passed and stays unmarked.
    ASSERT_TRUE(MarkKeysSent(QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID"),
                             {QStringLiteral("{AB-1}"), QStringLiteral("o'brien")}, Clock::now()));
    // By character code 'o' sorts before '{', hence this order.
    EXPECT_EQ(column(QStringLiteral("select FoodCheckID as v from T_FoodCheck where IsSend=1 order by 1")),
              (QStringList{QStringLiteral("o'brien"), QStringLiteral("{ab-1}")}));

    // An empty key list marks nothing and still counts as success.
    EXPECT_TRUE(MarkKeysSent(QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID"), {}, Clock::now()));
    QString error;
    // An unknown table makes the call return false and fill the optional error text.
    EXPECT_FALSE(MarkKeysSent(QStringLiteral("T_NoSuch"), QStringLiteral("ID"), {QStringLiteral("1")}, Clock::now(),
                              &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SentMarksTest, PackagesWithinOneMillisecondAreTwoFiles)
{
    db();
    // With the clock frozen, both paths below are taken in the same millisecond.
    Clock::setNow(QDateTime(QDate(2024, 5, 1), QTime(8, 3, 4, 56)));
    const QString first = UploadPackage::NewPackagePath();
    WritePesticidePackage(QStringLiteral("S1"), QStringLiteral("p"), first, QString());
    const QString second = UploadPackage::NewPackagePath();
    WriteDailyReportPackage(QStringLiteral("S1"), QStringLiteral("p"), second, QString());
    // UDF followed by the frozen time as two-digit year, month, day, hour, minute, second and
    // three-digit milliseconds: 2024-05-01 08:03:04.056 gives UDF240501080304056.
    EXPECT_EQ(first, path(QStringLiteral("datatrans/UDF240501080304056.txt")));
    // A second reservation in the same millisecond still gets its own name, so the daily report
    // cannot overwrite the pesticide package.
    EXPECT_NE(first, second);
    // Each writer ends its file with its own trailing line, showing each file holds the package
    // written to it.
    EXPECT_TRUE(readFile(QStringLiteral("datatrans/") + QFileInfo(first).fileName()).endsWith("v2010_1\r\n"));
    EXPECT_TRUE(readFile(QStringLiteral("datatrans/") + QFileInfo(second).fileName()).endsWith("v1DayReport\r\n"));
    // The reserved name is the owner's alone from the start.
    EXPECT_EQ(QFileInfo(UploadPackage::NewPackagePath()).permissions() & 0x0077, QFile::Permissions{});
}

TEST_F(SentMarksTest, PeriodConditionsSelectTheirRows)
{
    exec(QStringLiteral("INSERT INTO T_VRESULT (VRESULTID, TIMEDO, ISSEND) VALUES "
                        "(1, '2024-05-10 23:59:59', NULL), (2, '2024-05-10 00:00:00', 1), (3, '2024-05-11 00:00:00', 0), "
                        "(4, '2024-05-03 08:00:00', 0), (5, '2024-05-02 23:00:00', NULL), (6, '2024-04-10 09:00:00', 0), "
                        "(7, '2024-04-09 09:00:00', 0)"));
    // A fixed now of 10 May 09:00, so Today, Week and Month resolve to the same days on every run.
    const QDateTime now(QDate(2024, 5, 10), QTime(9, 0));
    using P = BatchUpload::Period;
    struct Case {
        const char *name;
        P period;
        std::optional<QDate> begin, end;
        bool includeSent;
        QStringList ids;
    };
    // From the expected ids: Today stops before row 3 at 11 May; Week reaches row 4 (3 May 08:00)
    // but not row 5 (2 May 23:00); Month reaches row 6 (10 April 09:00) but not row 7; Range dates
    // cover whole days; with neither date even the sent row 2 is kept.
    const QList<Case> cases{
        {"today, unsent", P::Today, {}, {}, false, {"1"}},
        {"today, sent too", P::Today, {}, {}, true, {"1", "2"}},
        {"week counts back from now", P::Week, {}, {}, false, {"1", "4"}},
        {"month counts back from now", P::Month, {}, {}, false, {"1", "4", "5", "6"}},
        {"range with both dates", P::Range, QDate(2024, 5, 2), QDate(2024, 5, 3), false, {"4", "5"}},
        {"range from a start", P::Range, QDate(2024, 5, 10), {}, false, {"1", "3"}},
        {"range up to an end", P::Range, {}, QDate(2024, 4, 10), false, {"6", "7"}},
        {"range without dates takes every row", P::Range, {}, {}, false, {"1", "2", "3", "4", "5", "6", "7"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto cond = BatchUpload::PeriodCondition(c.period, c.begin, c.end, c.includeSent, now);
        EXPECT_EQ(column(QStringLiteral("select VRESULTID as v from T_VRESULT ") + cond.where + " order by 1",
                         cond.values),
                  c.ids);
    }
}

TEST_F(SentMarksTest, KindConditionsTakeWholeDays)
{
    exec(QStringLiteral("INSERT INTO T_FoodCheck (FoodCheckID, CheckType, CheckDate, IsSend) VALUES "
                        "('a', 1, '2024-05-01 00:00:00', NULL), ('b', 1, '2024-05-03 23:59:59', 0), "
                        "('c', 1, '2024-05-04 00:00:00', NULL), ('d', 2, '2024-05-02 10:00:00', NULL), "
                        "('e', 1, '2024-05-02 10:00:00', 1), ('f', 1, '2024-04-30 23:59:59', NULL)"));
    const auto &kind = BatchUpload::KindOf(2);
    // The condition is appended straight after the table name, so its text must bring its own
    // leading separator.
    const auto select = [&](const BatchUpload::Condition &c) {
        return column(QStringLiteral("select FoodCheckID as v from T_FoodCheck") + c.where + " order by 1", c.values);
    };
    // Whole days: a at 1 May 00:00 and b at 3 May 23:59:59 are in; c at 4 May 00:00, f on 30 April
    // and the sent row e are out.
    EXPECT_EQ(select(BatchUpload::KindCondition(kind, QDate(2024, 5, 1), QDate(2024, 5, 3), false)),
              (QStringList{"a", "b"}));
    EXPECT_EQ(select(BatchUpload::KindCondition(kind, QDate(2024, 5, 1), QDate(2024, 5, 3), true)),
              (QStringList{"a", "b", "e"}));
    // Without dates every unsent row of the kind is taken, whatever its date; e stays out as sent,
    // unlike the dateless period range.
    EXPECT_EQ(select(BatchUpload::KindCondition(kind, {}, {}, false)), (QStringList{"a", "b", "c", "f"}));
    // KindOf(3) picks the single CheckType 2 row, where KindOf(2) above picked the CheckType 1
    // rows.
    EXPECT_EQ(select(BatchUpload::KindCondition(BatchUpload::KindOf(3), {}, {}, false)), QStringList{"d"});
}
