// The control and standard curve library without a window: saves by date and by name, loads into a channel's
// points with a factor, the revise factors, the channel match of the browser and the automatic load.
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "instruments/DATACheckerTypes.h"
#include "pesticide/ContrastBrowser.h"
#include "pesticide/ContrastLibrary.h"
#include "pesticide/CurvePoints.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QSqlQuery>
#include <QVector>

namespace {

// Mirrors one row of a point table in column order: VINDEX, XI, YI, XI2, XIYI.
struct Point {
    int index;
    double x, y, x2, xy;
};

}  // namespace

class ContrastLibraryTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
        // Keys are built from the clock, so a fixed time gives keys such as 20260504090000000.
        Clock::setNow(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
        // No user is set, so a remark has no saver part and USERID stays empty until a test sets
        // one.
        MyApp::SetUserName(QString());
        MyApp::SetUserID(QString());
    }
    void TearDown() override
    {
        MyApp::SetUserName(QString());
        MyApp::SetUserID(QString());
        ProgramFolderTest::TearDown();
    }

    // A falling control curve of the channel in T_MIN2PLUS: a reading every 5 s for 3 minutes.
    void putControl(int channel, double start = 95, double slope = -0.2)
    {
        // The channel's old control rows are cleared first, so a second call replaces the curve
        // instead of adding to it.
        CurvePoints::Clear(CurvePoints::Kind::Control, channel);
        for (int i = 0; i <= 36; ++i)
            CurvePoints::Store(CurvePoints::Kind::Control, channel, i, 5 * i, start + slope * 5 * i);
    }
    void putSample(int channel)
    {
        // Five sample rows with y = 80 - i let the load test check that a load clears its own
        // channel's samples and keeps the others'.
        for (int i = 0; i < 5; ++i)
            CurvePoints::Store(CurvePoints::Kind::Sample, channel, i, 5 * i, 80 - i);
    }
    void putPoints(const QString &table, const QString &keyColumn, const QString &key, double start, double slope,
                   int count = 37)
    {
        for (int i = 0; i < count; ++i) {
            // Points with x from 0 in steps of 5 and y = start + slope * x, with XI2 and XIYI
            // precomputed.
            const double x = 5 * i, y = start + slope * x;
            db().ExecSQL(QStringLiteral("INSERT INTO %1 (%2, VINDEX, XI, YI, XI2, XIYI) VALUES (?, ?, ?, ?, ?, ?)")
                             .arg(table, keyColumn),
                         false, {key, i, x, y, x * x, x * y});
        }
    }
    void putStandard(const QString &key, int sampleType, double start, double slope, int count = 37)
    {
        db().ExecSQL(QStringLiteral("INSERT INTO T_CONTRASTSTANDARD (CONTRASTSTANDARDID, Specials, SAMPLETYPE) "
                                    "VALUES (?, ?, ?)"),
                     false, {key, QStringLiteral("青菜"), sampleType});
        putPoints(QStringLiteral("T_CSTANDARDDATA"), QStringLiteral("CONTRASTSTANDARDID"), key, start, slope, count);
    }
    // Binds the parameters in order and expects the selected columns in Point's order.
    QVector<Point> points(const QString &sql, const QVariantList &params)
    {
        QVector<Point> out;
        QSqlQuery q(db().Database());
        q.prepare(sql);
        for (const QVariant &p : params)
            q.addBindValue(p);
        EXPECT_TRUE(q.exec());
        while (q.next())
            out << Point{q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                         q.value(4).toDouble()};
        return out;
    }
    QVector<Point> channelRows(const QString &indicator)
    {
        return points(QStringLiteral("SELECT VINDEX, XI, YI, XI2, XIYI FROM T_MIN2PLUS WHERE INDICATOR = ? "
                                     "ORDER BY VINDEX"),
                      {indicator});
    }
    QVector<Point> storedPoints(const QString &key)
    {
        return points(QStringLiteral("SELECT VINDEX, XI, YI, XI2, XIYI FROM T_CONTRAST WHERE CONTRASTNOSTDID = ? "
                                     "ORDER BY VINDEX"),
                      {key});
    }
    QStringList curves(int channel)
    {
        // Control keys of one channel, found through its indicator "C" plus channel number, in key
        // order.
        return db().GetValueList(QStringLiteral("SELECT CONTRASTNOSTDID FROM T_CONTRASTNOSTD WHERE INDICATOR = ? "
                                                "ORDER BY CONTRASTNOSTDID"),
                                 QStringLiteral("CONTRASTNOSTDID"), {QStringLiteral("C%1").arg(channel)});
    }
    QString field(const QString &column, const QString &key)
    {
        return db().Scalar(QStringLiteral("SELECT %1 FROM T_CONTRASTNOSTD WHERE CONTRASTNOSTDID = ?").arg(column), {key});
    }
    ContrastLibrary::SaveRequest byDate(int channel, bool silent = true)
    {
        // silent is true by default, so a save by date shows no message.
        ContrastLibrary::SaveRequest r;
        r.channel = channel;
        r.date = Clock::now().date();
        r.silent = silent;
        return r;
    }
    ContrastLibrary::SaveRequest byName(int channel, const QString &name)
    {
        // A save by name is not silent: its outcome shows a message.
        ContrastLibrary::SaveRequest r;
        r.channel = channel;
        r.byDate = false;
        r.name = name;
        return r;
    }
    // Reads a system setting, giving an empty string when it is not set.
    QString system(const QString &key) { return MyReg::ReadSystemString(key, QString()); }
};

TEST_F(ContrastLibraryTest, SavingByDateTwiceOnADayKeepsOneCurveOfTheChannel)
{
    putControl(1);
    putControl(2);
    QString first, second, other;
    ASSERT_EQ(ContrastLibrary::SaveControl(byDate(1), &first), ContrastLibrary::SaveOutcome::Saved);
    // The same millisecond on another channel still gets a key of its own.
    ASSERT_EQ(ContrastLibrary::SaveControl(byDate(2), &other), ContrastLibrary::SaveOutcome::Saved);
    EXPECT_EQ(first, QStringLiteral("20260504090000000"));
    // The key is the clock time as yyyyMMddhhmmsszzz; a second save in the same millisecond gets
    // the next number, ending 001.
    EXPECT_EQ(other, QStringLiteral("20260504090000001"));
    EXPECT_EQ(field(QStringLiteral("INDICATOR"), first), QStringLiteral("C1"));
    EXPECT_EQ(field(QStringLiteral("CHECKTIME"), first), QStringLiteral("2026-05-04"));
    EXPECT_EQ(field(QStringLiteral("STOREDATE"), first), QStringLiteral("2026-05-04"));
    EXPECT_EQ(field(QStringLiteral("REMARK"), first), QStringLiteral("2026-05-04:第1检测仪。"));
    EXPECT_EQ(field(QStringLiteral("USERID"), first), QString());
    EXPECT_EQ(storedPoints(first).size(), 37);
    EXPECT_TRUE(presenter.shown().isEmpty());  // silent

    // Later that day, by another user and with another curve: it replaces the first without a question.
    Clock::advance(3600 * 1000);
    MyApp::SetUserName(QStringLiteral("张三"));
    MyApp::SetUserID(QStringLiteral("u7"));
    putControl(1, 90, -0.1);
    // A factor of 2 is set before the save, to show the save resets it to 1.
    MyReg::WriteSystemString(ContrastLibrary::FactorKey(1), QStringLiteral("2"));
    ASSERT_EQ(ContrastLibrary::SaveControl(byDate(1), &second), ContrastLibrary::SaveOutcome::Saved);
    EXPECT_EQ(curves(1), QStringList{second});
    EXPECT_TRUE(storedPoints(first).isEmpty());
    const QVector<Point> stored = storedPoints(second);
    ASSERT_EQ(stored.size(), 37);
    // Last point, x = 180: y = 90 - 18 = 72 and xy = 180 * 72 = 12960.
    EXPECT_DOUBLE_EQ(stored[36].y, 90 - 0.1 * 180);
    EXPECT_DOUBLE_EQ(stored[36].xy, 180 * (90 - 0.1 * 180));
    EXPECT_EQ(field(QStringLiteral("REMARK"), second), QStringLiteral("2026-05-04:第1检测仪，由张三保存。"));
    EXPECT_EQ(field(QStringLiteral("USERID"), second), QStringLiteral("u7"));
    EXPECT_EQ(curves(2), QStringList{other});
    // The new curve is the channel's last, with factor 1.
    EXPECT_EQ(system(ContrastLibrary::LastCurveKey(1)), QStringLiteral("N") + second);
    EXPECT_EQ(system(ContrastLibrary::FactorKey(1)), QStringLiteral("1"));

    // A channel without control points stores nothing.
    presenter.clear();
    // Channel 5 has no control points, and the save is not silent, so the message shows.
    EXPECT_EQ(ContrastLibrary::SaveControl(byDate(5, false)), ContrastLibrary::SaveOutcome::NothingToSave);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("当前通道没有对照可以保存！")});
}

TEST_F(ContrastLibraryTest, SavingByNameAsksBeforeReplacing)
{
    putControl(3);
    QString first, kept, replaced;
    ASSERT_EQ(ContrastLibrary::SaveControl(byName(3, QStringLiteral("白菜")), &first), ContrastLibrary::SaveOutcome::Saved);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("对照已经正确保存！"));
    // A save by name stores the name, no STOREDATE and a remark built from the name.
    EXPECT_EQ(field(QStringLiteral("STOREC"), first), QStringLiteral("白菜"));
    EXPECT_EQ(field(QStringLiteral("STOREDATE"), first), QString());
    EXPECT_EQ(field(QStringLiteral("REMARK"), first), QStringLiteral("白菜:第3检测仪。"));
    EXPECT_EQ(ContrastLibrary::StoredNames(), QStringList{QStringLiteral("白菜")});

    Clock::advance(1000);
    // The clock moves 1 s so a new save would get a new key; declining the question cancels and
    // leaves the first curve.
    presenter.answer(false);
    EXPECT_EQ(ContrastLibrary::SaveControl(byName(3, QStringLiteral("白菜")), &kept),
              ContrastLibrary::SaveOutcome::Cancelled);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("本通道该日期或名称的对照已经存在，要覆盖么？"));
    EXPECT_EQ(curves(3), QStringList{first});

    presenter.answer(true);
    ASSERT_EQ(ContrastLibrary::SaveControl(byName(3, QStringLiteral("白菜")), &replaced),
              ContrastLibrary::SaveOutcome::Saved);
    EXPECT_EQ(curves(3), QStringList{replaced});
    // The replacement gets a key of its own rather than reusing the old one.
    EXPECT_NE(replaced, first);

    // A name too long for the remark is cut to what fits its 255 characters.
    MyApp::SetUserName(QStringLiteral("李四"));
    QString longKey;
    ASSERT_EQ(ContrastLibrary::SaveControl(byName(3, QString(300, QLatin1Char('n'))), &longKey),
              ContrastLibrary::SaveOutcome::Saved);
    EXPECT_EQ(field(QStringLiteral("REMARK"), longKey).size(), 255);
    EXPECT_EQ(field(QStringLiteral("STOREC"), longKey).size(), ContrastLibrary::MaxNameLength(3, QStringLiteral("李四")));
}

TEST_F(ContrastLibraryTest, AFailedSaveKeepsTheOldCurveAndOthersTransactionsStayOpen)
{
    putControl(1);
    QString old;
    ASSERT_EQ(ContrastLibrary::SaveControl(byDate(1), &old), ContrastLibrary::SaveOutcome::Saved);
    // The trigger aborts the insert of point 20, halfway through the new curve.
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("CREATE TRIGGER refuse_point BEFORE INSERT ON T_CONTRAST "
                                            "WHEN NEW.VINDEX = 20 BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                             false));
    Clock::advance(1000);
    putControl(1, 90, -0.1);
    EXPECT_EQ(ContrastLibrary::SaveControl(byDate(1)), ContrastLibrary::SaveOutcome::Failed);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("保存失败，请重试！")});
    // After the failure the old curve, its points and the last-curve setting are all as before, so
    // removing the old curve and writing the new one are undone together.
    EXPECT_EQ(curves(1), QStringList{old});
    const QVector<Point> kept = storedPoints(old);
    ASSERT_EQ(kept.size(), 37);
    EXPECT_DOUBLE_EQ(kept[36].y, 95 - 0.2 * 180);
    EXPECT_EQ(system(ContrastLibrary::LastCurveKey(1)), QStringLiteral("N") + old);

    // A save inside somebody else's transaction leaves it to its owner.
    db().ExecSQL(QStringLiteral("DROP TRIGGER refuse_point"), false);
    ASSERT_TRUE(db().Database().transaction());
    // Inside an open transaction the save reports Saved but does not commit; the rollback removes
    // the new curve and the old one is back.
    EXPECT_EQ(ContrastLibrary::SaveControl(byDate(1)), ContrastLibrary::SaveOutcome::Saved);
    ASSERT_TRUE(db().Database().rollback());
    EXPECT_EQ(curves(1), QStringList{old});
}

TEST_F(ContrastLibraryTest, LoadingReplacesOnlyThatChannelsRowsWithYIAndXIYIDividedByTheFactor)
{
    putPoints(QStringLiteral("T_CONTRAST"), QStringLiteral("CONTRASTNOSTDID"), QStringLiteral("n1"), 95, -0.2);
    putStandard(QStringLiteral("s1"), 0, 88, -0.15);
    struct Case {
        int channel;
        bool standard;
        QString factorText;  // as the settings hold it
        double divisor;
    };
    // ParseFactor gives 1 for "0", "-3" and unreadable text, and the number itself for "2", "1.0"
    // and "0.5".
    const Case cases[] = {{1, false, QStringLiteral("2"), 2},    {1, true, QStringLiteral("1.0"), 1},
                          {2, false, QStringLiteral("0"), 1},    {12, false, QStringLiteral("x"), 1},
                          {32, true, QStringLiteral("0.5"), 0.5}, {4, false, QStringLiteral("-3"), 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("channel %1 %2 rf %3").arg(c.channel).arg(c.standard).arg(c.factorText).toStdString());
        // Each case refills T_MIN2PLUS: five channels with 37 control rows starting at 50 +
        // channel and five sample rows each.
        db().ExecSQL(QStringLiteral("DELETE FROM T_MIN2PLUS"), false);
        for (int channel : {1, 2, 4, 12, 32}) {
            putControl(channel, 50 + channel, -0.01);
            putSample(channel);
        }
        const double rf = ContrastLibrary::ParseFactor(c.factorText);
        const auto loaded = ContrastLibrary::LoadCurve(c.channel, c.standard ? QStringLiteral("s1") : QStringLiteral("n1"),
                                                       c.standard, rf);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_TRUE(loaded->copied);
        const double start = c.standard ? 88 : 95, slope = c.standard ? -0.15 : -0.2;
        const QVector<Point> rows = channelRows(QStringLiteral("C%1").arg(c.channel));
        ASSERT_EQ(rows.size(), 37);
        ASSERT_EQ(loaded->points.size(), 37);
        for (int i = 0; i < 37; ++i) {
            const double x = 5 * i, y = start + slope * x;
            EXPECT_EQ(rows[i].index, i);
            EXPECT_DOUBLE_EQ(rows[i].x, x);
            EXPECT_DOUBLE_EQ(rows[i].x2, x * x);
            // Only YI and XIYI are divided; XI and XI2 stay. For channel 32 with rf 0.5 at i = 10:
            // y = 88 - 7.5 = 80.5, stored as 161.
            EXPECT_DOUBLE_EQ(rows[i].y, y / c.divisor);
            EXPECT_DOUBLE_EQ(rows[i].xy, x * y / c.divisor);
            EXPECT_DOUBLE_EQ(loaded->points[i].y(), rows[i].y);
        }
        // The loaded channel's sample rows are removed.
        EXPECT_TRUE(channelRows(QStringLiteral("S%1").arg(c.channel)).isEmpty());
        for (int channel : {1, 2, 4, 12, 32}) {
            if (channel == c.channel)
                continue;
            const QVector<Point> other = channelRows(QStringLiteral("C%1").arg(channel));
            ASSERT_EQ(other.size(), 37);
            // Other channels keep their first point at 50 + channel and their five samples.
            EXPECT_DOUBLE_EQ(other[0].y, 50 + channel);
            EXPECT_EQ(channelRows(QStringLiteral("S%1").arg(channel)).size(), 5);
        }
        // The last-curve setting is "S" or "N" followed by the key, and the factor setting holds
        // the divisor actually used.
        EXPECT_EQ(system(ContrastLibrary::LastCurveKey(c.channel)),
                  (c.standard ? QStringLiteral("Ss1") : QStringLiteral("Nn1")));
        EXPECT_EQ(system(ContrastLibrary::FactorKey(c.channel)).toDouble(), c.divisor);
    }

    // A curve that is gone changes nothing and says nothing; one that cannot be read says so.
    const QVector<Point> before = channelRows(QStringLiteral("C1"));
    // A missing key gives no value, no message and no change to the rows.
    EXPECT_FALSE(ContrastLibrary::LoadCurve(1, QStringLiteral("gone"), false, 1).has_value());
    EXPECT_TRUE(presenter.shown().isEmpty());
    // Renaming the table makes the read itself fail, which does show a message.
    db().ExecSQL(QStringLiteral("ALTER TABLE T_CONTRAST RENAME TO T_CONTRAST_AWAY"), false);
    EXPECT_FALSE(ContrastLibrary::LoadCurve(1, QStringLiteral("n1"), false, 1).has_value());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("载入对照失败！")});
    EXPECT_EQ(channelRows(QStringLiteral("C1")).size(), before.size());
}

TEST_F(ContrastLibraryTest, ReviseFactorsAreTheBlanksSlopeOverEachStandards)
{
    // Slopes: blank 0.2, standards 0.4 and 0.3; a standard with one point and a flat one have none.
    putStandard(QStringLiteral("b"), 1, 95, -0.2);
    putStandard(QStringLiteral("s040"), 0, 95, -0.4, 10);
    putStandard(QStringLiteral("s030"), 0, 90, 0.3, 10);
    putStandard(QStringLiteral("sone"), 0, 90, -0.3, 1);
    putStandard(QStringLiteral("sflat"), 0, 90, 0);
    putStandard(QStringLiteral("blank2"), 2, 90, -0.3);
    // Every factor starts at 7, so the checks show which rows were rewritten.
    db().ExecSQL(QStringLiteral("UPDATE T_CONTRASTSTANDARD SET REVISEFACTOR = 7"), false);
    ASSERT_TRUE(ContrastLibrary::RecomputeReviseFactors());
    auto factor = [this](const char *key) {
        return db().Scalar(QStringLiteral("SELECT REVISEFACTOR FROM T_CONTRASTSTANDARD WHERE CONTRASTSTANDARDID = ?"),
                           {QLatin1String(key)}).toDouble();
    };
    // b: 0.2 / 0.2 = 1; s040: 0.2 / 0.4 = 0.5; s030: 0.2 / 0.3 rounded to 0.667, the rising slope
    // counting like a falling one.
    EXPECT_EQ(factor("b"), 1);
    EXPECT_EQ(factor("s040"), 0.5);
    EXPECT_EQ(factor("s030"), 0.667);
    // One point or a flat line gives no slope; 20000 equals the blank's 0.2 over 0.00001.
    EXPECT_EQ(factor("sone"), 20000);
    EXPECT_EQ(factor("sflat"), 20000);
    EXPECT_EQ(factor("blank2"), 7);  // ordinary blanks keep theirs
    EXPECT_EQ(ContrastLibrary::FactorText(0.2, 0.3), QStringLiteral("0.667"));
    bool logged = false;
    for (const LogRecord &r : Mylog::ReadLast(20))
        logged = logged || r.category == QLatin1String("CalculateSlopeError");
    EXPECT_TRUE(logged);

    // Without the standard blank every factor is 0.00001 / K, "0.000" for the usual slopes.
    db().ExecSQL(QStringLiteral("DELETE FROM T_CONTRASTSTANDARD WHERE SAMPLETYPE = 1"), false);
    ASSERT_TRUE(ContrastLibrary::RecomputeReviseFactors());
    // Without the blank, s040 gets 0.00001 / 0.4 = 0.000025, stored as 0 after rounding to three
    // places; EffectiveFactor then treats 0 as 1.
    EXPECT_EQ(factor("s040"), 0);
    EXPECT_EQ(ContrastLibrary::FactorText(ContrastLibrary::NoSlope, 0.4), QStringLiteral("0.000"));
    EXPECT_EQ(ContrastLibrary::EffectiveFactor(factor("s040")), 1);
}

TEST_F(ContrastLibraryTest, ACurveOfAnotherChannelIsLoadedOnlyAfterTheQuestion)
{
    const int four = int(TDriverType::FourChannels), krvz = int(TDriverType::KRVZ517H), xmla = int(TDriverType::XMLA);
    // indicator is the curve's channel, box the ticked box on visiblePage, asked whether the
    // other-channel question must appear, channel the window that must receive the load.
    struct Case {
        const char *indicator;
        int driver;
        int visiblePage;
        int box;
        bool asked;
        int channel;  // the window loaded
    };
    // For the KRVZ and XMLA drivers a box means page * 8 + box, so page 1 box 2 is channel 10 and
    // page 3 box 8 is 32; with four channels the box is the channel. A question comes only when
    // that channel differs from the curve's.
    const Case cases[] = {
        {"C3", four, 0, 3, false, 3},   {"C3", four, 0, 2, true, 2},    {"C10", krvz, 1, 2, false, 10},
        {"C12", krvz, 1, 4, false, 12}, {"C12", krvz, 0, 2, true, 2},   {"C20", krvz, 2, 4, false, 20},
        {"C32", krvz, 3, 8, false, 32}, {"C32", xmla, 3, 8, false, 32}, {"C2", krvz, 1, 2, true, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.indicator) + " box " + std::to_string(c.box) + " page " + std::to_string(c.visiblePage));
        db().ExecSQL(QStringLiteral("DELETE FROM T_CONTRASTNOSTD"), false);
        db().ExecSQL(QStringLiteral("INSERT INTO T_CONTRASTNOSTD (CONTRASTNOSTDID, CHECKTIME, INDICATOR) "
                                    "VALUES ('k', '2026-05-04', ?)"),
                     false, {QLatin1String(c.indicator)});
        QList<int> loaded;
        ContrastBrowser::Channels channels;
        // Every window is open and idle, so only the channel match decides.
        channels.isOpen = [](int) { return true; };
        channels.isRunning = [](int) { return false; };
        channels.load = [&loaded](int channel, const QString &id, double rf) {
            EXPECT_EQ(id, QStringLiteral("k"));
            // From the control page the factor is 1.
            EXPECT_EQ(rf, 1);
            loaded << channel;
        };
        ContrastBrowser browser(c.driver, c.visiblePage, channels);
        ASSERT_TRUE(browser.Open());
        presenter.clear();
        // A yes is prepared only where the question is expected; the shown count then proves no
        // question came otherwise.
        if (c.asked)
            presenter.answer(true);
        EXPECT_TRUE(browser.Read({c.box}));
        EXPECT_EQ(presenter.shown().size(), c.asked ? 1 : 0);
        if (c.asked)
            EXPECT_EQ(presenter.lastText(), QStringLiteral("您正在装载非本通道的采集的对照数据，请确认要装载的\n"
                                                           "通道已经调0调100，并且所测样品与对照样本相同！"));
        EXPECT_EQ(loaded, QList<int>{c.channel});
    }
}

TEST_F(ContrastLibraryTest, TheAutomaticLoadBringsBackTheLastCurveWithItsFactor)
{
    putPoints(QStringLiteral("T_CONTRAST"), QStringLiteral("CONTRASTNOSTDID"), QStringLiteral("n1"), 95, -0.2);
    putStandard(QStringLiteral("s1"), 0, 88, -0.15);
    struct Case {
        const char *autoLoad;  // nullptr: not set (default "Y")
        const char *entry;
        const char *factor;
        bool loads;
        bool standard;
        double divisor;
    };
    // "sS1" with no factor loads s1 as a standard with divisor 1; an empty entry, "Ngone" and
    // AutoLoadContrast "N" load nothing.
    const Case cases[] = {
        {nullptr, "Nn1", "2", true, false, 2}, {"Y", "Ss1", "1.0", true, true, 1}, {"Y", "sS1", nullptr, true, true, 1},
        {"N", "Nn1", "2", false, false, 1},    {"Y", "Ngone", "1", false, false, 1}, {"Y", "", "1", false, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + (c.autoLoad ? c.autoLoad : "-"));
        db().ExecSQL(QStringLiteral("DELETE FROM T_MIN2PLUS"), false);
        MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("AutoLoadContrast"), false,
                           c.autoLoad ? QLatin1String(c.autoLoad) : QString());
        MyReg::WriteSystemString(ContrastLibrary::LastCurveKey(6), QLatin1String(c.entry));
        MyReg::WriteSystemString(ContrastLibrary::FactorKey(6), c.factor ? QLatin1String(c.factor) : QString());
        // Either step may give nothing: the choice when auto load is off or the entry is empty,
        // the load when the key is gone.
        const auto choice = ContrastLibrary::AutoLoadChoice(6);
        std::optional<ContrastLibrary::LoadedCurve> loaded;
        if (choice)
            loaded = ContrastLibrary::LoadCurve(6, choice->id, choice->isStandard, choice->rf);
        EXPECT_EQ(loaded.has_value(), c.loads);
        EXPECT_TRUE(presenter.shown().isEmpty());
        if (!loaded)
            continue;
        EXPECT_EQ(choice->isStandard, c.standard);
        const QVector<Point> rows = channelRows(QStringLiteral("C6"));
        ASSERT_EQ(rows.size(), 37);
        // Point 10 is x = 50: the control's 85 / 2 = 42.5 with factor 2, the standard's 80.5 with
        // factor 1.
        EXPECT_DOUBLE_EQ(rows[10].y, ((c.standard ? 88 - 0.15 * 50 : 95 - 0.2 * 50)) / c.divisor);
    }

    // A save makes the saved control the last curve again, with factor 1.
    MyReg::WriteSystemString(ContrastLibrary::FactorKey(6), QStringLiteral("2"));
    putControl(6);
    QString key;
    ASSERT_EQ(ContrastLibrary::SaveControl(byDate(6), &key), ContrastLibrary::SaveOutcome::Saved);
    const auto choice = ContrastLibrary::AutoLoadChoice(6);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->id, key);
    EXPECT_FALSE(choice->isStandard);
    EXPECT_EQ(choice->rf, 1);
}

TEST_F(ContrastLibraryTest, StandardsNeedSpeciesEnzymeAndDateAndAreStoredWhole)
{
    ContrastLibrary::StandardEntry entry;
    // The species is padded with spaces; it is stored trimmed.
    entry.species = QStringLiteral(" 青菜 ");
    entry.region = QStringLiteral("上海");
    entry.season = QStringLiteral("春");
    entry.enzyme = QStringLiteral("乙酰胆碱酯酶");
    entry.temperature = 25;
    entry.duration = 3;
    entry.date = QDate(2026, 5, 4);
    // Without points on channel 2 the save stops before any field is checked.
    EXPECT_EQ(ContrastLibrary::SaveStandard(2, entry), ContrastLibrary::StandardOutcome::NoPoints);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("通道 2 没有可保存的标准对照数据!"));
    putControl(2);

    struct Missing {
        void (*clear)(ContrastLibrary::StandardEntry &);
        const char *message;
    };
    // A species of only spaces counts as missing; each missing field gives Invalid and its own
    // message, and nothing is stored.
    const Missing missing[] = {{[](ContrastLibrary::StandardEntry &e) { e.species = QStringLiteral("  "); }, "请填写品种!"},
                               {[](ContrastLibrary::StandardEntry &e) { e.enzyme.clear(); }, "请填写酶源!"},
                               {[](ContrastLibrary::StandardEntry &e) { e.date = QDate(); }, "请填写日期!"}};
    for (const Missing &m : missing) {
        ContrastLibrary::StandardEntry e = entry;
        m.clear(e);
        EXPECT_EQ(ContrastLibrary::SaveStandard(2, e), ContrastLibrary::StandardOutcome::Invalid);
        EXPECT_EQ(presenter.lastText(), QString::fromUtf8(m.message));
    }
    EXPECT_EQ(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM T_CONTRASTSTANDARD")), QStringLiteral("0"));

    // The trigger aborts point 30, so finding no header afterwards shows a standard is stored
    // whole or not at all.
    db().ExecSQL(QStringLiteral("CREATE TRIGGER refuse_point BEFORE INSERT ON T_CSTANDARDDATA "
                                "WHEN NEW.VINDEX = 30 BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                 false);
    EXPECT_EQ(ContrastLibrary::SaveStandard(2, entry), ContrastLibrary::StandardOutcome::Failed);
    EXPECT_EQ(db().Scalar(QStringLiteral("SELECT COUNT(*) FROM T_CONTRASTSTANDARD")), QStringLiteral("0"));
    db().ExecSQL(QStringLiteral("DROP TRIGGER refuse_point"), false);

    QString key;
    ASSERT_EQ(ContrastLibrary::SaveStandard(2, entry, &key), ContrastLibrary::StandardOutcome::Saved);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("标准对照样保存完成!"));
    QSqlQuery q(db().Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Specials, Region, Season, MEIYUAN, TEMPERATURE, ANTITHESESTIME, "
                                      "CHECKTIME, SAMPLETYPE, ISLOCK, REVISEFACTOR FROM T_CONTRASTSTANDARD")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("青菜"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("上海"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("春"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("乙酰胆碱酯酶"));
    EXPECT_EQ(q.value(4).toInt(), 25);
    // The duration is stored as text.
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("3"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("2026-05-04"));
    EXPECT_EQ(q.value(7).toInt(), 0);
    EXPECT_EQ(q.value(8).toInt(), 0);
    // SAMPLETYPE 0 and ISLOCK 0 mark an ordinary, unlocked standard.
    EXPECT_TRUE(q.value(9).isNull());  // no factor until the browser next opens
    EXPECT_EQ(points(QStringLiteral("SELECT VINDEX, XI, YI, XI2, XIYI FROM T_CSTANDARDDATA WHERE CONTRASTSTANDARDID = ?"),
                     {key}).size(),
              37);
}
