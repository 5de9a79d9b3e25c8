// The SPR-88 batch without its window: commands from the stored parameter, the two-reading rate, result lines
// into T_VRESULT with their species, and the batch rows.
#include "tests/pesticide/CheckResultFixture.h"

#include "pesticide/Spr88Batch.h"

namespace {
using Kind = Spr88Rules::CommandKind;
}  // namespace

class Spr88BatchTest : public CheckResultTest
{
protected:
    // Returns the highest VRESULTID, which is the new row's key while nothing else inserts at the
    // same time.
    int insertRow(const QString &channel)
    {
        exec(QStringLiteral("INSERT INTO T_VRESULT (Channel, RATE, PROVIDERTYPE) VALUES (?, 0, 'SPR88C')"), {channel});
        return scalar(QStringLiteral("select max(VRESULTID) from T_VRESULT")).toInt();
    }
    // Lists the rows as "channel=rate" pairs joined by spaces, in the order group_concat gives
    // them.
    QString rates() { return scalar("select group_concat(Channel || '=' || RATE, ' ') from T_VRESULT"); }
};

TEST_F(Spr88BatchTest, CommandsFromTheParameter)
{
    struct Case {
        const char *parameter;
        std::optional<QString> read, shake;
    };
    // The read command is "I1" plus the first four fields plus a comma: 1,1,0,012 gives I1110012.
    // The shake command is "I1,9,0" plus the third and fourth fields: 0 and 012 give I1,9,00012. A
    // fifth field is ignored. An empty parameter, or one with fewer than four fields, gives no
    // command.
    for (const Case &c : {Case{"1,1,0,012", QStringLiteral("I1110012,"), QStringLiteral("I1,9,00012,")},
                          Case{"2,3,1,005,x", QStringLiteral("I1231005,"), QStringLiteral("I1,9,01005,")},
                          Case{"", std::nullopt, std::nullopt}, Case{"1,1,0", std::nullopt, std::nullopt}}) {
        EXPECT_EQ(Spr88Rules::BuildCommand(QLatin1String(c.parameter), Kind::Read), c.read) << c.parameter;
        EXPECT_EQ(Spr88Rules::BuildCommand(QLatin1String(c.parameter), Kind::Shake), c.shake) << c.parameter;
    }
    MyReg::WriteSystemString(QStringLiteral("REACTIONMIN"), QStringLiteral("x"));
    // A REACTIONMIN that is not a number falls back to 3 minutes.
    EXPECT_EQ(Spr88Rules::ReadReactionMinutes(), 3);
    MyReg::WriteSystemString(QStringLiteral("REACTIONMIN"), QStringLiteral("20"));
    EXPECT_EQ(Spr88Rules::ReadReactionMinutes(), 20);
}

TEST_F(Spr88BatchTest, RateOfTwoReadings)
{
    struct Case {
        double c1, c2, s1, s2;
        std::optional<double> rate;
    };
    // The rate is (dC − dS) / dC × 100, rounded to two places. With dC = 1.0 − 0.7 = 0.3 and dS =
    // 0.1, the result is 66.67. Equal changes give 0, an unchanged sample gives 100, and an
    // unchanged control (dC = 0) gives no rate.
    for (const Case &c : {Case{1.20, 0.40, 1.10, 0.70, 50.0}, Case{1.0, 0.7, 1.0, 0.9, 66.67},
                          Case{1.0, 0.5, 1.0, 0.5, 0.0}, Case{0.9, 0.5, 0.9, 0.9, 100.0},
                          Case{0.8, 0.8, 1.0, 0.5, std::nullopt}})
        EXPECT_EQ(Spr88Rules::Rate(c.c1, c.c2, c.s1, c.s2), c.rate) << c.c1 << " " << c.c2;
}

TEST_F(Spr88BatchTest, ResultLineFields)
{
    struct Case {
        const char *line;
        bool read;
        const char *channel, *species, *unit;
        double rate;
    };
    // A line with fewer than eight fields, or with a rate that is not a number ("--"), is refused.
    // With eight fields the line is read but has no unit. With nine or more, the eighth field is
    // the unit.
    for (const Case &c : {Case{"3,小白菜,x,35.20,,,,城东站", true, "3", "小白菜", "", 35.2},
                          Case{"3,小白菜,x,35.20,,,,城东站,", true, "3", "小白菜", "城东站", 35.2},
                          Case{"12,O'Neil菜,x,0,a,b,c,检测站,9", true, "12", "O'Neil菜", "检测站", 0},
                          Case{"3,菜,x,35.2", false, "", "", "", 0}, Case{"3,菜,x,--,,,,站,", false, "", "", "", 0},
                          Case{"", false, "", "", "", 0}}) {
        const auto r = Spr88Rules::ParseLine(QString::fromUtf8(c.line));
        ASSERT_EQ(r.has_value(), c.read) << c.line;
        if (!r)
            continue;
        EXPECT_EQ(r->channel, QString::fromUtf8(c.channel));
        EXPECT_EQ(r->species, QString::fromUtf8(c.species));
        EXPECT_EQ(r->unit, QString::fromUtf8(c.unit));
        EXPECT_DOUBLE_EQ(r->rate, c.rate);
    }
}

TEST_F(Spr88BatchTest, ResultLinesIntoTheBatch)
{
    Spr88Batch batch;
    const QStringList lines{"3,新菜,x,35.20,,,,城东站,", "4,新菜,x,12.5,,,,", "5,白菜,x,0,,,,", "6,O'Neil,x,7,,,,",
                            "7,坏行,x"};
    QList<int> keys;
    for (const QString &line : lines)
        if (const auto key = batch.StoreResultLine(line))
            keys << *key;
    EXPECT_EQ(keys.size(), 4);
    // BatchIDs holds the stored keys in the order the lines came, and storing them makes the batch
    // active.
    EXPECT_EQ(batch.BatchIDs, keys);
    EXPECT_TRUE(batch.BatchActive);
    // The new species once, with the next "1____" key; the known one by its key; a quote stored as written.
    EXPECT_EQ(scalar("select group_concat(SpecialsID || ':' || Specials || ':' || LittleKindID || ':' || IsLock, ' ') "
                     "from (select * from T_SPECIALS order by SpecialsID)"),
              "010101:白菜:0101:0 10000:新菜:0001:0 10001:O'Neil:0001:0");
    // Sample numbers are the year and month (2603) plus a running count. Each row is stored as
    // SPR88, and only the first line carries a unit.
    EXPECT_EQ(scalar("select group_concat(SampleNo || '|' || SpecialsID || '|' || ifnull(CHECKUNIT, '') || '|' || RATE "
                     "|| '|' || TIMEDO || '|' || PROVIDERTYPE || '|' || Channel, ' ') from T_VRESULT"),
              "26030001|10000|城东站|35.2|2026-03-05 09:08:07|SPR88|3 "
              "26030002|10000||12.5|2026-03-05 09:08:07|SPR88|4 "
              "26030003|010101||0.0|2026-03-05 09:08:07|SPR88|5 "
              "26030004|10001||7.0|2026-03-05 09:08:07|SPR88|6");
    QVariantList values;
    // ListSelect binds one placeholder and one value per batch row.
    EXPECT_TRUE(batch.ListSelect(values).contains("in (?,?,?,?)"));
    EXPECT_EQ(values.size(), 4);
}

TEST_F(Spr88BatchTest, TwoReadingsStoreTheRates)
{
    Spr88Batch batch;
    batch.Add(insertRow("1"));
    batch.Add(insertRow("3"));
    batch.ControlChannel = "5";
    const QList<Spr88Row> rows{{batch.BatchIDs[0], "1"}, {batch.BatchIDs[1], "3"}};
    QVector<double> first(32, 0), second(32, 0);
    // Readings are indexed by channel minus one: channel 1 is index 0, channel 3 is index 2, and
    // control channel 5 is index 4. With dC 0.80, channel 1's dS of 0.40 gives 50 and channel 3's
    // dS of 0.60 gives 25.
    first[0] = 1.10, second[0] = 0.70;  // dS 0.40: 50
    first[2] = 1.20, second[2] = 0.60;  // dS 0.60: 25
    first[4] = 1.20, second[4] = 0.40;  // the control: dC 0.80

    // An array without the control's channel fails the reading.
    EXPECT_FALSE(batch.Receive(rows, QVector<double>(4, 1.0)));
    EXPECT_EQ(batch.ReadingStep, 0);

    EXPECT_EQ(*batch.Receive(rows, first),
              (QStringList{"第一次读取吸光度", "1通道DAT:1.1", "3通道DAT:1.2", "对照：1.2"}));
    EXPECT_EQ(batch.ReadingStep, 1);
    // The first reading only logs the values and moves to step 1. The rates wait for the second
    // reading.
    EXPECT_EQ(rates(), "1=0.0 3=0.0");
    EXPECT_EQ(*batch.Receive(rows, second),
              (QStringList{"第二次读取吸光度", "1通道DAT:0.7", "3通道DAT:0.6", "对照：0.4"}));
    EXPECT_EQ(rates(), "1=50.0 3=25.0");
    EXPECT_EQ(batch.ReadingStep, 0);
    // After the second reading the rates are stored, the step returns to 0 and the batch is no
    // longer active.
    EXPECT_FALSE(batch.BatchActive);
    EXPECT_DOUBLE_EQ(batch.ControlAbsorbance, 0.8);

    // A control that did not change leaves every rate as it was.
    batch.BatchActive = true;
    ASSERT_TRUE(batch.Receive(rows, first));
    // The control reads 1.20 both times, so dC is 0 and Rate gives nothing. The reading still
    // succeeds, but no rate is written.
    ASSERT_TRUE(batch.Receive(rows, QVector<double>{0.1, 0, 0.1, 0, 1.20} + QVector<double>(27, 0)));
    EXPECT_EQ(rates(), "1=50.0 3=25.0");
}

TEST_F(Spr88BatchTest, SecondReadingShorterThanABatchChannelChangesNothing)
{
    Spr88Batch batch;
    batch.Add(insertRow("2"));
    batch.Add(insertRow("30"));
    batch.ControlChannel = "1";
    const QList<Spr88Row> rows{{batch.BatchIDs[0], "2"}, {batch.BatchIDs[1], "30"}};
    ASSERT_TRUE(batch.Receive(rows, QVector<double>(32, 1.0)));
    // Channel 2's rate could be computed, channel 30 is missing: neither is stored.
    EXPECT_FALSE(batch.Receive(rows, QVector<double>{0.5, 0.8, 0.9}));
    EXPECT_EQ(rates(), "2=0.0 30=0.0");
}

TEST_F(Spr88BatchTest, DeletingByChannelAndTheWholeBatch)
{
    // This row belongs to no batch, so it shows that the batch's checks and deletes touch only its
    // own rows.
    const int other = insertRow("9");  // stored by someone else meanwhile
    Spr88Batch batch;
    batch.Add(insertRow("1"));
    batch.Add(insertRow("2"));
    QList<Spr88Row> rows{{batch.BatchIDs[0], "1"}, {batch.BatchIDs[1], "2"}};
    EXPECT_TRUE(batch.ChannelUsed("2"));
    EXPECT_FALSE(batch.ChannelUsed("9"));
    // With no batch row on channel 3, DeleteChannel returns false and the count stays at 3.
    EXPECT_FALSE(batch.DeleteChannel(rows, "3"));  // no row of that channel: nothing deleted
    EXPECT_EQ(scalar("select count(*) from T_VRESULT"), "3");
    EXPECT_TRUE(batch.DeleteChannel(rows, "2"));
    // Deleting channel 2 also removes its key from BatchIDs.
    EXPECT_EQ(batch.BatchIDs.size(), 1);
    EXPECT_TRUE(batch.DeleteAll());
    // DeleteAll removes the batch's remaining row and leaves the other row in place.
    EXPECT_EQ(scalar("select group_concat(VRESULTID) from T_VRESULT"), QString::number(other));
    EXPECT_FALSE(batch.ChannelUsed("1"));
}
