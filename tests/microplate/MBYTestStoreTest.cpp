// A plate test stored as one T_CheckRecord row with a food-check record and item per numbered sample, whole or
// not at all.
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "microplate/MBYModel.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Fixture for saving a plate test: SetUp seeds the check project, user, registry ID and clock,
// then fills the model with four numbered samples, each set up for a different storage case, plus
// one unnumbered sample.
class MBYTestStoreTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The items are expected to copy this project's type, standard, standard value and unit,
        // and the record's CheckProject is read back from it.
        db().ExecSQL(QStringLiteral("insert into T_CheckProject (CheckProjectID, CheckProject, CheckProjectType, "
                                    "CheckStandard, StandardValue, Unit) values ('P01', '克伦特罗', '兽药', 'GB 1', "
                                    "'≤10', 'μg/kg')"),
                     false);
        MyApp::SetUserName(QStringLiteral("张三"));
        MyReg::WriteSystemString(QStringLiteral("MyRegID"), QStringLiteral("3301000042"));
        // Pins the clock so CheckDate can be compared exactly, as "2026-04-01 09:30:05", in both
        // the record and the food-check row.
        Clock::setNow(QDateTime(QDate(2026, 4, 1), QTime(9, 30, 5)));

        // The apostrophe checks that quoted text is stored and read back unchanged.
        model.SolutionName = QStringLiteral("克伦特罗'方案");
        model.Solution.CheckProjectID = QStringLiteral("P01");
        model.Solution.DataFitting = 2;
        model.Solution.DiluteF = 2.5;
        model.Solution.RowSNum = 6;
        // Gives each well a distinct OD of 0.001 × (index + 1), so a value's position in CKValues
        // shows which well it came from: A1 is 0.001, B1 0.002 and H12 0.096.
        for (int r = 0; r < Plate::Rows; ++r)
            for (int c = 0; c < Plate::Columns; ++c)
                model.ODMatrix[r][c] = 0.001 * (Plate::IndexOf(r, c) + 1);
        // Each pair is stored in StandardA reversed, as second:first, so {0.5, 0} becomes "0:0.5".
        model.Standards = {{0.5, 0}, {0.25, 15.625}};
        // The tests expect FK to take the first coefficient (0.1) and FZ the second (2.5).
        model.Coefficients = {0.1, 2.5};
        model.SetSampleCount();
        // The apostrophe in S'1 is matched later as 'S''1' in SQL; 1.23456 is expected back as
        // "1.235".
        sample &a = model.Samples[0][0];
        a.SampleNo = QStringLiteral("S'1");
        a.Value = 1.23456;
        a.Verdict = 1;
        a.ODs = QStringLiteral("0.001,0.009");
        a.Wells = QStringLiteral("A1,A2");
        a.Reagent = QStringLiteral("试剂盒");
        a.KitMaker = QStringLiteral("厂家");
        a.KitBatch = QStringLiteral("B7");
        sample &b = model.Samples[1][0];
        b.SampleNo = QStringLiteral("S2");
        b.Value = 0.3;
        b.Verdict = 2;
        b.Missing = NoValue::NotConvertible;  // no curve value: no verdict, no result
        b.Wells = QStringLiteral("B1,B2");
        sample &c = model.Samples[2][0];  // a bound that settles the verdict
        c.SampleNo = QStringLiteral("S3");
        c.Value = 20;
        c.Bound = ValueBound::Above;
        c.Verdict = 2;
        c.Wells = QStringLiteral("C1,C2");
        sample &d = model.Samples[3][0];  // a bound that straddles a threshold
        d.SampleNo = QStringLiteral("S4");
        d.Value = 0.5;
        d.Bound = ValueBound::Below;
        d.Straddles = true;
        d.Wells = QStringLiteral("D1,D2");
        model.Samples[4][0].Value = 9;  // no number: not stored
    }

    // Helpers that run a query on the fixture's database and return its first value.
    QString scalar(const QString &sql) { return db().Scalar(sql); }
    QVariant value(const QString &sql)
    {
        QSqlQuery q(db().Database());
        // Returns the text "no row", not an invalid variant, so a failed query or an empty result
        // cannot equal any expected value.
        return q.exec(sql) && q.next() ? q.value(0) : QVariant(QStringLiteral("no row"));
    }
    // The table name is concatenated straight into the SQL, so only literal names are passed.
    int count(const char *table) { return scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt(); }

    MBYMod model;
};

TEST_F(MBYTestStoreTest, TheTestItsRecordsAndItems)
{
    // The CalInfo text, CRLF included, must come back verbatim from T_CheckRecord.
    ASSERT_TRUE(model.SaveMBYTest(QStringLiteral("阴性均值：0.1\r\n标准曲线：Y=2.5X+0.1")));
    EXPECT_EQ(count("T_CheckRecord"), 1);
    const QString id = scalar(QStringLiteral("select CheckRecordID from T_CheckRecord"));
    // Only the length of the generated ID is pinned; its content is later compared against each
    // child row.
    EXPECT_EQ(id.size(), 38);
    EXPECT_EQ(scalar(QStringLiteral("select Solutions from T_CheckRecord")), QStringLiteral("克伦特罗'方案"));
    EXPECT_EQ(scalar(QStringLiteral("select CheckDate from T_CheckRecord")), QStringLiteral("2026-04-01 09:30:05"));
    EXPECT_EQ(scalar(QStringLiteral("select CKJudge from T_CheckRecord")), QStringLiteral("0"));
    const QStringList ods = scalar(QStringLiteral("select CKValues from T_CheckRecord")).split(QLatin1Char(','));
    ASSERT_EQ(ods.size(), 96);
    EXPECT_EQ(ods[0], QStringLiteral("0.001"));   // A1
    EXPECT_EQ(ods[1], QStringLiteral("0.002"));   // B1
    EXPECT_EQ(ods[95], QStringLiteral("0.096"));  // H12

    // Four rows each: samples S'1 to S4. The fifth sample has a value but no SampleNo, so it gets
    // no row.
    EXPECT_EQ(count("T_FoodCheck"), 4);
    EXPECT_EQ(count("T_FoodCheckItem"), 4);
    QSqlQuery q(db().Database());
    ASSERT_TRUE(q.exec(QStringLiteral("select * from T_FoodCheck f join T_FoodCheckItem i on i.FoodCheckID = "
                                      "f.FoodCheckID where f.BillNo = 'S''1'")));
    ASSERT_TRUE(q.next());
    const QSqlRecord r = q.record();
    // The joined select * can repeat a column name. at() returns the nth match, ignoring case, so
    // at("CheckProject", 1) takes the second CheckProject column. A missing column gives "no
    // column", which fails any comparison.
    const auto at = [&](const char *column, int nth = 0) {
        int seen = 0;
        for (int i = 0; i < r.count(); ++i)
            if (r.fieldName(i).compare(QLatin1String(column), Qt::CaseInsensitive) == 0 && seen++ == nth)
                return q.value(i);
        return QVariant(QStringLiteral("no column"));
    };
    EXPECT_EQ(at("CheckRecordID").toString(), id);
    EXPECT_EQ(at("FarmID").toString(), QStringLiteral("3301000042"));
    EXPECT_EQ(at("CheckUser").toString(), QStringLiteral("张三"));
    EXPECT_EQ(at("CheckDate").toString(), QStringLiteral("2026-04-01 09:30:05"));
    EXPECT_EQ(at("VerdictID").toInt(), 1);
    EXPECT_EQ(at("SampleName").toString(), QStringLiteral("其它"));
    EXPECT_EQ(at("Instrument").toString(), QStringLiteral("全自动酶标仪"));
    EXPECT_EQ(at("GreatKind").toString(), QStringLiteral("其它"));
    EXPECT_EQ(at("LittleKind").toString(), QStringLiteral("其它"));
    EXPECT_EQ(at("CheckType").toInt(), 2);
    EXPECT_EQ(at("SampleType").toInt(), 0);
    EXPECT_EQ(at("CheckProjectType").toString(), QStringLiteral("兽药"));
    EXPECT_EQ(at("CheckProject", 1).toString(), QStringLiteral("克伦特罗"));
    EXPECT_EQ(at("CheckStandard").toString(), QStringLiteral("GB 1"));
    EXPECT_EQ(at("StandardValue").toString(), QStringLiteral("≤10"));
    // The stored result is rounded to three decimals: 1.23456 becomes "1.235".
    EXPECT_EQ(at("ResultValue").toString(), QStringLiteral("1.235"));
    EXPECT_EQ(at("SampleA").toString(), QStringLiteral("0.001,0.009"));
    // Concentration before OD for each standard, comma-separated.
    EXPECT_EQ(at("StandardA").toString(), QStringLiteral("0:0.5,15.625:0.25"));
    EXPECT_EQ(at("FZ").toDouble(), 2.5);  // the slope
    EXPECT_EQ(at("FK").toDouble(), 0.1);  // the intercept
    EXPECT_EQ(at("Dilute").toDouble(), 2.5);
    EXPECT_EQ(at("Reagent").toString(), QStringLiteral("试剂盒"));
    EXPECT_EQ(at("RgtPoduce").toString(), QStringLiteral("厂家"));
    EXPECT_EQ(at("RgtBatch").toString(), QStringLiteral("B7"));
    // The unit comes from the check project, not from the sample.
    EXPECT_EQ(at("Unit").toString(), QStringLiteral("μg/kg"));  // the check project's
    EXPECT_EQ(scalar(QStringLiteral("select CalInfo from T_CheckRecord")),
              QStringLiteral("阴性均值：0.1\r\n标准曲线：Y=2.5X+0.1"));

    // Each sample's wells, and why a sample has no value, beside its record.
    QSqlQuery wells(db().Database());
    // T_CheckRecordSample keeps each sample's wells and no-value reason, keyed by FoodCheckID and
    // CheckRecordID.
    ASSERT_TRUE(wells.exec(QStringLiteral("select f.BillNo, s.CheckRecordID, s.Wells, s.NoValue from "
                                          "T_CheckRecordSample s join T_FoodCheck f on f.FoodCheckID = s.FoodCheckID "
                                          "order by f.BillNo")));
    QStringList rows;
    while (wells.next())
        rows << QStringList{wells.value(0).toString(), wells.value(1).toString() == id ? "test" : "other",
                            wells.value(2).toString(), wells.value(3).toString()}
                    .join(QLatin1Char('|'));
    // Only S2, set to NotConvertible, stores a nonzero NoValue (2); the rest store 0.
    EXPECT_EQ(rows, (QStringList{"S'1|test|A1,A2|0", "S2|test|B1,B2|2", "S3|test|C1,C2|0", "S4|test|D1,D2|0"}));

    // Without a value no result and no verdict (VerdictID 0 would be "可疑"); a bound is its text, with its verdict
    // or, where it straddles a threshold, none; record and item alike.
    QSqlQuery results(db().Database());
    ASSERT_TRUE(results.exec(QStringLiteral("select f.BillNo, i.ResultValue, f.VerdictID, i.VerdictID from "
                                            "T_FoodCheck f join T_FoodCheckItem i on i.FoodCheckID = f.FoodCheckID "
                                            "where BillNo <> 'S''1' order by f.BillNo")));
    rows.clear();
    // Shows SQL NULL as "null", so it cannot be mistaken for an empty string.
    const auto shown = [](const QVariant &v) { return v.isNull() ? QStringLiteral("null") : v.toString(); };
    while (results.next())
        rows << QStringList{results.value(0).toString(), shown(results.value(1)), shown(results.value(2)),
                            shown(results.value(3))}
                    .join(QLatin1Char('|'));
    // S3's upper bound is stored as ">20" and keeps verdict 2. S4's lower bound straddles a
    // threshold, so it is stored as "<0.5" with no verdict.
    EXPECT_EQ(rows, (QStringList{"S2|null|null|null", "S3|>20|2|2", "S4|<0.5|null|null"}));
}

// The two passes are no coefficients with DataFitting 1 and four coefficients with DataFitting 3;
// neither is a line, so FZ and FK must be null.
TEST_F(MBYTestStoreTest, WithoutALineFZAndFKAreNull)
{
    // A ratio (S/CO) and a cubic's concentrations: only the concentrations take the project's unit.
    for (const arrayd &coefficients : {arrayd{}, arrayd{1, 2, 3, 4}}) {
        model.Coefficients = coefficients;
        model.Solution.DataFitting = coefficients.isEmpty() ? 1 : 3;
        // With no standards, StandardA must also be null.
        model.Standards.clear();
        ASSERT_TRUE(model.SaveMBYTest());
        QSqlQuery q(db().Database());
        ASSERT_TRUE(q.exec(QStringLiteral("select i.FZ, i.FK, i.StandardA, i.Unit from T_FoodCheckItem i join "
                                          "T_FoodCheck f on i.FoodCheckID = f.FoodCheckID where f.BillNo = 'S''1'")));
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).isNull());
        EXPECT_TRUE(q.value(1).isNull());
        EXPECT_TRUE(q.value(2).isNull());
        EXPECT_EQ(q.value(3).toString(), coefficients.isEmpty() ? QString() : QStringLiteral("μg/kg"));
        // Clearing the item and food-check rows leaves one 'S''1' row for the next pass.
        // T_CheckRecord is not cleared, because the query never reads it.
        db().ExecSQL(QStringLiteral("delete from T_FoodCheckItem"), false);
        db().ExecSQL(QStringLiteral("delete from T_FoodCheck"), false);
    }
}

// The trigger aborts any item insert whose RgtBatch is 'bad', so the failure comes after S'1's
// rows are already written.
TEST_F(MBYTestStoreTest, AFailingSampleLeavesNothingAndIsLogged)
{
    // The second sample's item is refused by the database after the first sample is written.
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("create trigger refuse_item before insert on T_FoodCheckItem when "
                                            "new.RgtBatch = 'bad' begin select raise(abort, 'refused'); end"),
                             false));
    model.Samples[1][0].KitBatch = QStringLiteral("bad");
    EXPECT_FALSE(model.SaveMBYTest());
    // All three tables being empty shows that the record and S'1's rows were undone along with the
    // failed one.
    EXPECT_EQ(count("T_CheckRecord"), 0);
    EXPECT_EQ(count("T_FoodCheck"), 0);
    EXPECT_EQ(count("T_FoodCheckItem"), 0);
    const auto log = Mylog::ReadLast(0);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].category, QStringLiteral("SaveMBYTest"));
    // The logged message must start by naming the failing sample, 样品S2.
    EXPECT_TRUE(log[0].message.startsWith(QStringLiteral("样品S2"))) << log[0].message.toStdString();

    // A value the record cannot hold is refused the same way, before anything is written.
    model.Samples[1][0].KitBatch = QStringLiteral("B8");
    // A 26-character sample number is expected to be refused before any row is written; the log is
    // not checked here.
    model.Samples[1][0].SampleNo = QString(26, QLatin1Char('9'));
    EXPECT_FALSE(model.SaveMBYTest());
    EXPECT_EQ(count("T_CheckRecord"), 0);
    EXPECT_EQ(count("T_FoodCheck"), 0);
}

}  // namespace
