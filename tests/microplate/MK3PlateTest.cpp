// The 96-well inhibition test's rules and plate state: rates and verdicts, the cell texts, well choice, the reader
// parameters, both readings with the guard against a second reading without a first, and the stored rows.
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyReg.h"
#include "microplate/MK3Plate.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QSqlQuery>

namespace {

// Row by row, as the readers send a plate: value i is row i div 12, column i mod 12.
int mk3Index(int column, int row)
{
    return (row - 1) * 12 + (column - 1);
}

QVector<double> mk3Plate(double value, std::initializer_list<std::tuple<int, int, double>> wells = {})
{
    QVector<double> values(96, value);
    for (const auto &[column, row, v] : wells)
        values[mk3Index(column, row)] = v;
    return values;
}

}  // namespace

TEST(MK3Rules, RatesAndVerdicts)
{
    struct Case {
        double blankDiff, diff, threshold;
        const char *text;
        const char *result;
        bool red;
    };
    const Case cases[] = {
        {0.5, 0.2, 50, "60.0", "阳性*", true},     // the worked example
        {0.5, 0.3, 50, "40.0", "阴性", false},
        {0.4, 0.2, 50, "50.0", "阳性*", true},     // at the threshold
        {0.3, 0.1, 50, "66.7", "阳性*", true},     // one decimal
        {0.5, 0.6, 50, "0.00", "阴性", true},      // the channel rose more than the blank
        {0.5, -0.1, 50, "100.00", "阳性*", true},  // the channel's OD fell
        {0, 0.3, 50, "0", "阴性", true},           // a blank that did not change
        {0, 0.3, 0, "0", "阳性*", true},
        {0, 0.3, -5, "0", "阳性*", true},
        {0.5, 0.2, 120, "60.0", "阴性", false},    // a stored threshold outside 0..100 is taken as it is
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.blankDiff << " " << c.diff << " " << c.threshold);
        const MK3Plate::Rate rate = MK3Plate::RateOf(c.blankDiff, c.diff, c.threshold);
        EXPECT_EQ(rate.text, QString::fromUtf8(c.text));
        EXPECT_EQ(rate.result, QString::fromUtf8(c.result));
        const auto shown = MK3Plate::RateOfCellText(QStringLiteral("0.1\n0.2\n") + rate.text + QLatin1Char('%'));
        ASSERT_TRUE(shown);
        EXPECT_EQ(MK3Plate::IsRedRate(*shown, c.threshold), c.red);
    }
}

TEST(MK3Rules, NumbersHeadersAndReaderSettings)
{
    EXPECT_EQ(MK3Plate::ChannelOf(1, 1), 1);
    EXPECT_EQ(MK3Plate::ChannelOf(1, 8), 8);
    EXPECT_EQ(MK3Plate::ChannelOf(2, 1), 9);
    EXPECT_EQ(MK3Plate::ChannelOf(12, 8), 96);
    EXPECT_EQ(MK3Plate::ChannelText(7), QStringLiteral("07"));
    EXPECT_EQ(MK3Plate::ColumnHeader(1), QStringLiteral("1"));
    EXPECT_EQ(MK3Plate::ColumnHeader(12), QStringLiteral("  12"));
    EXPECT_EQ(MK3Plate::RowHeader(8), QStringLiteral("  H"));

    const std::array<int, 5> five{1, 2, 3, 4, 5};
    EXPECT_EQ(MK3Plate::ReaderParameters(QStringLiteral("1,2,3,4,5")), five);
    EXPECT_EQ(MK3Plate::ReaderParameters(QStringLiteral(" 1, 2,3,4,5")), five);
    for (const char *bad : {"", "1,2,3,4", "1,2,3,4,5,6", "1,2,x,4,5", "1,2,3,4,256", "1,-2,3,4,5", "1.5,2,3,4,5"})
        EXPECT_FALSE(MK3Plate::ReaderParameters(QString::fromLatin1(bad))) << bad;

    EXPECT_EQ(MK3Plate::MK3ShakeSpeed(QStringLiteral("1,10")), 1);
    EXPECT_EQ(MK3Plate::MK3ShakeSpeed(QStringLiteral("0,05")), 0);
    EXPECT_FALSE(MK3Plate::MK3ShakeSpeed(QStringLiteral("3,10")));
    EXPECT_FALSE(MK3Plate::MK3ShakeSpeed(QString()));
    EXPECT_EQ(MK3Plate::MK3ShakeTime(QStringLiteral("1,10")), QStringLiteral("10"));

    // The rate of a cell is read from its last line with "%", so a species line added below it keeps the colour.
    EXPECT_EQ(MK3Plate::RateOfCellText(QStringLiteral("0.1\n0.3\n60.0%\n白菜")), 60.0);
    EXPECT_FALSE(MK3Plate::RateOfCellText(QStringLiteral("0.1")));
}

TEST(MK3Session, WellChoice)
{
    MK3Session s;
    s.Select(MK3Session::Mode::Blank, 3, 2, 1, 1);  // corners in any order; the last cell wins
    EXPECT_EQ(s.BlankColumn(), 3);
    EXPECT_EQ(s.BlankRow(), 2);

    s.Select(MK3Session::Mode::Channel, 2, 1, 3, 3);  // the blank (3, 2) is left out
    EXPECT_EQ(s.ChannelKeys(), (QStringList{"2,1", "2,2", "2,3", "3,1", "3,3"}));
    EXPECT_FALSE(s.IsChannel(3, 2));
    s.Select(MK3Session::Mode::Channel, 2, 1, 2, 1);  // listed once
    EXPECT_EQ(s.ChannelKeys().size(), 5);

    s.Select(MK3Session::Mode::Unselect, 2, 2, 3, 3);
    EXPECT_EQ(s.ChannelKeys(), (QStringList{"2,1", "3,1"}));
    s.Select(MK3Session::Mode::Channel, 11, 7, 20, 20);  // clipped to the plate
    EXPECT_EQ(s.ChannelKeys(), (QStringList{"2,1", "3,1", "11,7", "11,8", "12,7", "12,8"}));

    s.Clear();
    EXPECT_TRUE(s.ChannelKeys().isEmpty());
    EXPECT_FALSE(s.HasBlank());
}

TEST(MK3Session, TwoReadingsGiveTheRowsInPlateOrder)
{
    MK3Session s;
    s.Select(MK3Session::Mode::Blank, 12, 1, 12, 1);
    for (auto [c, r] : {std::pair{2, 1}, {1, 2}, {1, 1}, {12, 8}})
        s.Select(MK3Session::Mode::Channel, c, r, c, r);

    // A second reading with no first one kept computes nothing.
    EXPECT_EQ(s.TakePlate(mk3Plate(0.1), 96, 50), MK3Session::Outcome::Error);
    EXPECT_FALSE(s.ResultsOpen());

    s.StartCheck();
    EXPECT_EQ(s.TakePlate(mk3Plate(0.1), 95, 50), MK3Session::Outcome::Error);  // not a whole plate
    const QVector<double> first = mk3Plate(0.3, {{12, 1, 0.25}, {1, 1, 0.125}});
    ASSERT_EQ(s.TakePlate(first, 96, 50), MK3Session::Outcome::FirstReading);
    EXPECT_EQ(s.CellText(1, 1), QStringLiteral("0.125"));
    EXPECT_EQ(s.CellText(12, 1), QStringLiteral("0.25"));
    EXPECT_EQ(s.CellText(5, 5), QString());  // neither channel nor blank
    EXPECT_FALSE(s.ResultsOpen());

    s.SecondReadingRequested();
    // Blank +0.5; A1 +0.2, A2 +0.6, B1 -0.1, H12 +0.3.
    const QVector<double> second =
        mk3Plate(0.3, {{12, 1, 0.75}, {1, 1, 0.325}, {2, 1, 0.9}, {1, 2, 0.2}, {12, 8, 0.6}});
    ASSERT_EQ(s.TakePlate(second, 96, 50), MK3Session::Outcome::Finished);
    const QList<MK3ResultRow> &rows = s.Results();
    ASSERT_EQ(rows.size(), 4);
    QStringList channels, rates, results;
    for (const MK3ResultRow &r : rows) {
        channels << r.Channel;
        rates << r.rate;
        results << r.result;
    }
    EXPECT_EQ(channels, (QStringList{"01", "09", "02", "96"}));
    EXPECT_EQ(rates, (QStringList{"60.0%", "0.00%", "100.00%", "40.0%"}));
    EXPECT_EQ(results, (QStringList{"阳性*", "阴性", "阳性*", "阴性"}));
    EXPECT_EQ(rows[0].one, QStringLiteral("0.125"));
    EXPECT_EQ(rows[0].two, QStringLiteral("0.325"));
    EXPECT_EQ(s.CellText(1, 1), QStringLiteral("0.125\n0.325\n60.0%"));
    EXPECT_EQ(s.CellText(12, 1), QStringLiteral("0.25\n0.75\n空白"));

    // The first reading has been used.
    EXPECT_EQ(s.TakePlate(second, 96, 50), MK3Session::Outcome::Error);
    EXPECT_EQ(s.Results().size(), 4);
}

class MK3StoreTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        Clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(9, 30, 0)));
    }
};

TEST_F(MK3StoreTest, OnePrefixPerPlateAndTheChannelAfterIt)
{
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_VRESULT (SampleNo, RATE) values ('2405000305', 1)"), false));
    MK3Session s;
    s.Select(MK3Session::Mode::Blank, 2, 1, 2, 1);
    s.Select(MK3Session::Mode::Channel, 1, 7, 1, 7);  // channel 7
    s.Select(MK3Session::Mode::Channel, 3, 1, 3, 1);  // channel 17
    s.StartCheck();
    ASSERT_EQ(s.TakePlate(mk3Plate(0.1), 96, 50), MK3Session::Outcome::FirstReading);
    s.SecondReadingRequested();
    ASSERT_EQ(s.TakePlate(mk3Plate(0.1, {{2, 1, 0.6}, {1, 7, 0.3}, {3, 1, 0.6}}), 96, 50),
              MK3Session::Outcome::Finished);

    ASSERT_TRUE(s.StoreResults(QStringLiteral("HZTM96H"), Clock::now()));
    QSqlQuery q(db().Database());
    ASSERT_TRUE(q.exec(QStringLiteral("select VRESULTID, SampleNo, Channel, RATE, PROVIDERTYPE, TIMEDO, VResultGUID "
                                      "from T_VRESULT where PROVIDERTYPE is not null order by VRESULTID")));
    QStringList stored;
    QList<int> ids;
    while (q.next()) {
        ids << q.value(0).toInt();
        stored << QStringList{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                              q.value(4).toString(), q.value(5).toString()}
                      .join(QLatin1Char('|'));
        EXPECT_FALSE(q.value(6).toString().isEmpty());
    }
    // Row 1 (channel 17) comes before row 7 (channel 7).
    EXPECT_EQ(stored, (QStringList{"2405000417|17|0|HZTM96H|2024-05-10 09:30:00",
                                   "2405000407|07|60|HZTM96H|2024-05-10 09:30:00"}));
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(s.Results()[0].vresultid, ids[0]);
    EXPECT_EQ(s.Results()[1].vresultid, ids[1]);
}

TEST_F(MK3StoreTest, ThresholdAsStored)
{
    EXPECT_EQ(MK3Plate::ReadThreshold(), 50);
    for (auto [text, value] : {std::pair{"abc", 50.0}, {"120", 120.0}, {"-5", -5.0}, {"42.5", 42.5}}) {
        ASSERT_TRUE(MyReg::WriteString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"), false,
                                       QString::fromLatin1(text)));
        EXPECT_EQ(MK3Plate::ReadThreshold(), value) << text;
    }
}
