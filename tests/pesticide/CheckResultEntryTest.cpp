/*
 * Exercises the pesticide result entry from its pure rules through storage and printing. The first
 * four tests call the CheckResultRules functions directly; the rest run on CheckResultTest's
 * seeded database, frozen clock and recorded presenter texts. Each test drives a TCheckResultEntry
 * the way the window does: Create, then SetProviderKind, field edits and RateChanged or
 * VerdictChanged, and only then ValidateInput, Save or BuildPrintRequest. Saved rows are read back
 * through SQL, the history list and the recheck picker, and the certificate built from the entry
 * must equal the one the history builds from the stored row.
 */
#include "tests/pesticide/CheckResultFixture.h"

#include "pesticide/CheckDataSel.h"
#include "pesticide/CheckResultEntry.h"
#include "pesticide/ResultHistory.h"

#include "foundation/query/QueryListModel.h"

#include "foundation/data/PublicDM.h"

using namespace CheckResultRules;

// A verdict is 1 once the rate reaches the threshold and 0 below it. 49.995 already yields 1, so
// it is not handled as lying below 50.00. An empty rate yields 0 rather than a failure.
TEST(CheckResultRulesTest, VerdictAtTheThresholdIsAFail)
{
    struct Case {
        const char *rate, *threshold;
        int verdict;
    };
    for (const Case &c : {Case{"50.00", "50.00", 1}, Case{"49.99", "50.00", 0}, Case{"49.995", "50.00", 1},
                          Case{"100.00", "50.00", 1}, Case{"0.00", "0.00", 1}, Case{"", "50.00", 0}}) {
        SCOPED_TRACE(std::string(c.rate) + " vs " + c.threshold);
        EXPECT_EQ(Verdict(QLatin1String(c.rate), QLatin1String(c.threshold)), c.verdict);
    }
}

// The arguments are density, calibration rate, temperature and reading. The reading is rounded to
// a whole number before the 20 to 80 check, and anything outside that range prints dashes.
TEST(CheckResultRulesTest, ConcentrationEstimateInsideTwentyToEighty)
{
    // r / rate x density - (temperature - 10) x r / 350 x (70 - r) / 35, never below 0.
    EXPECT_EQ(Concentration(1, 50, 10, QStringLiteral("19.6")), QStringLiteral("0.40000(ppm)"));  // rounds to 20
    EXPECT_EQ(Concentration(1, 50, 10, QStringLiteral("19.4")), QStringLiteral("-------(ppm)"));
    EXPECT_EQ(Concentration(1, 50, 10, QStringLiteral("80.4")), QStringLiteral("1.60000(ppm)"));
    EXPECT_EQ(Concentration(1, 50, 10, QStringLiteral("80.6")), QStringLiteral("-------(ppm)"));  // rounds to 81
    // Worked: 35 / 40 × 2 = 1.75, less (24 − 10) × 35 / 350 × (70 − 35) / 35 = 1.4, leaves 0.35.
    EXPECT_EQ(Concentration(2, 40, 24, QStringLiteral("35")), QStringLiteral("0.35000(ppm)"));
    // 20 / 50 = 0.4, less 15 × 20 / 350 × 50 / 35 ≈ 1.22, is negative and is clamped to zero.
    EXPECT_EQ(Concentration(1, 50, 25, QStringLiteral("20")), QStringLiteral("0.00000(ppm)"));  // negative gives 0
    // A zero density or a zero calibration rate gives dashes instead of a division.
    EXPECT_EQ(Concentration(0, 50, 10, QStringLiteral("40")), QStringLiteral("-------(ppm)"));
    EXPECT_EQ(Concentration(1, 0, 10, QStringLiteral("40")), QStringLiteral("-------(ppm)"));
    EXPECT_EQ(Concentration(1, 50, 10, QString()), QStringLiteral("-------(ppm)"));
}

// Only QCARD makes the verdict editable, only OTHERS the rate, and only the two NORVEX codes show
// the measure. A channel label appears only for TAVONT, SPR88 and YXXPR8T, and TAVO on channel 0
// gets none.
TEST(CheckResultRulesTest, ProviderLayouts)
{
    struct Case {
        const char *provider, *channel, *caption, *label;
        bool rate, verdict, measure;
    };
    for (const Case &c : {Case{"QCARD", "1", "速测卡检测结果", "", false, true, false},
                          Case{"OTHERS", "1", "其它检测仪检测结果", "", true, false, false},
                          Case{"TAVONT", "3", "NORVEX第3通道检测结果", "第3通道", false, false, true},
                          Case{"TAVO", "0", "NORVEX第0通道检测结果", "", false, false, true},
                          Case{"GDYN", "2", "吉大检测仪检测结果", "", false, false, false},
                          Case{"SPR88", "4", "农药残留检测结果（第4通道）", "第4通道", false, false, false},
                          Case{"YXXPR8T", "5", "永旭YXXPR-8T检测仪检测结果（第5通道）", "第5通道", false, false,
                               false},
                          Case{"RUIXIN", "0", "瑞鑫检测仪检测结果", "", false, false, false}}) {
        SCOPED_TRACE(c.provider);
        const ProviderLayout l = LayoutFor(QString::fromUtf8(c.provider), QString::fromUtf8(c.channel));
        EXPECT_EQ(l.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(l.channelLabel, QString::fromUtf8(c.label));
        EXPECT_EQ(l.rateEditable, c.rate);
        EXPECT_EQ(l.verdictEditable, c.verdict);
        EXPECT_EQ(l.measureVisible, c.measure);
    }
}

TEST(CheckResultRulesTest, ACascadeOfEightShowsEveryTitleBarInsideTheArea)
{
    // 1366x768 less a task bar; windows of 468x730 under title bars of 28.
    const QRect area(0, 0, 1366, 740);
    const QSize frame(468, 730);
    QList<QRect> at;
    // Nine positions are taken so that the ninth shows the wrap. The height is 740 − 7 × 28 = 544,
    // and the x step is (1366 − 468) / 7 truncated to 128, which puts the eighth window at 896.
    for (int i = 0; i < 9; ++i)
        at << CascadeFrame(area, frame, i, 28);
    // A title bar down and the free width across per window, the height cut to make room for the eight.
    EXPECT_EQ(at[0], QRect(0, 0, 468, 544));
    EXPECT_EQ(at[1], QRect(128, 28, 468, 544));
    EXPECT_EQ(at[7], QRect(896, 196, 468, 544));
    EXPECT_TRUE(area.contains(at[7]));
    // The ninth begins again, a title bar to the right.
    EXPECT_EQ(at[8], QRect(28, 0, 468, 544));
    // A tall area keeps the height; a low one keeps 400 pixels and steps down less; a window wider than the area
    // keeps to its left edge.
    EXPECT_EQ(CascadeFrame(QRect(0, 0, 1600, 1000), frame, 2, 28), QRect(320, 56, 468, 730));
    // The height is held at the 400 floor, so the y step becomes (500 − 400) / 7 = 14, giving 98
    // for the eighth window. The x step is (1024 − 468) / 7 = 79, giving 553.
    EXPECT_EQ(CascadeFrame(QRect(0, 0, 1024, 500), frame, 7, 28), QRect(553, 98, 468, 400));
    // 400 is narrower than 468, so x stays at 10. The height is 800 − 196 = 604 and y is 10 + 3 ×
    // 28.
    EXPECT_EQ(CascadeFrame(QRect(10, 10, 400, 800), frame, 3, 28), QRect(10, 94, 468, 604));
}

// Only 0 through 100 inclusive are taken as given; text that is not a number, out of range or
// empty falls back to 50.
TEST_F(CheckResultTest, PassThresholdFallsBackToFifty)
{
    for (const auto &[text, expected] : std::initializer_list<std::pair<const char *, double>>{
             {"60", 60}, {"0", 0}, {"100", 100}, {"abc", 50}, {"120", 50}, {"-1", 50}, {"", 50}}) {
        SCOPED_TRACE(text);
        setOption("CheckPesticideOptions", "RateNow", QString::fromUtf8(text));
        EXPECT_EQ(ReadPassRateThreshold(), expected);
    }
}

TEST_F(CheckResultTest, ConcentrationLooksTheCalibrationUpByItsName)
{
    exec(QStringLiteral("INSERT INTO T_PesticideMeasure (PesticideName, Density, MeasureRate, MeasureTemperature) "
                        "VALUES ('甲胺磷''s', 1, 50, 10)"));
    // The name containing a quote is found exactly. 40 / 50 × 1 at temperature 10 gives no
    // correction.
    EXPECT_EQ(ConcentrationFor(QStringLiteral("甲胺磷's"), QStringLiteral("40")), QStringLiteral("0.80000(ppm)"));
    // An unknown or empty name gives an empty string, not the dashes of an out-of-range reading.
    EXPECT_EQ(ConcentrationFor(QStringLiteral("敌敌畏"), QStringLiteral("40")), QString());
    EXPECT_EQ(ConcentrationFor(QString(), QStringLiteral("40")), QString());
}

TEST_F(CheckResultTest, SampleNumbersCountOnFromTheDataModulesSerial)
{
    db().SampleSerial = QStringLiteral("0041");
    // Each number is the frozen clock's year and month digits plus the serial incremented and
    // zero-padded to the width, and the serial is written back.
    EXPECT_EQ(NextSampleNumber(4), QStringLiteral("26030042"));
    EXPECT_EQ(NextSampleNumber(4), QStringLiteral("26030043"));
    EXPECT_EQ(db().SampleSerial, QStringLiteral("0043"));
    db().SampleSerial = QStringLiteral("9999");
    // 9999 grows to five digits instead of wrapping.
    EXPECT_EQ(NextSampleNumber(4), QStringLiteral("260310000"));
    db().SampleSerial.clear();
    // An empty serial starts at 0001.
    EXPECT_EQ(NextSampleNumber(4), QStringLiteral("26030001"));
}

TEST_F(CheckResultTest, CreationFillsListsCheckerAndRememberedValues)
{
    // Replaces the fixture's remembered species with a name that T_SPECIALS lacks.
    remember("Specials", QStringLiteral("不存在"));
    remember("Producer", QStringLiteral("绿源"));
    TCheckResultEntry entry;
    entry.Create();
    EXPECT_EQ(entry.units.value(0).first, QStringLiteral("公斤"));  // the standard unit first
    EXPECT_EQ(entry.values.baseUnit, QStringLiteral("公斤"));
    EXPECT_EQ(entry.values.dealResult, entry.disposeResults.value(0));
    // The type locked with 1 is left out, while a NULL lock counts as unlocked.
    EXPECT_EQ(entry.companyTypes, (QStringList{QStringLiteral("批发市场"), QStringLiteral("超市")}));
    EXPECT_EQ(entry.values.checker, QStringLiteral("张三"));
    EXPECT_EQ(entry.values.userID, QStringLiteral("U1"));
    // A remembered species the dictionary no longer knows is cleared; the place is kept with its key.
    EXPECT_EQ(entry.values.specials, QString());
    EXPECT_EQ(entry.values.specialsID, QString());
    EXPECT_EQ(entry.values.habitat, QStringLiteral("本地"));
    EXPECT_EQ(entry.values.habitatID, QStringLiteral("P1"));
    EXPECT_EQ(entry.values.producer, QStringLiteral("绿源"));
    EXPECT_EQ(entry.values.testDate, QStringLiteral("2026-03-05"));
    // The serial is empty here, so this is the first number of the month.
    EXPECT_EQ(entry.values.sampleNo, QStringLiteral("26030001"));

    // With no current user, the checker is left empty.
    MyApp::SetUserID(QString());
    TCheckResultEntry noUser;
    noUser.Create();
    EXPECT_EQ(noUser.values.checker, QString());
}

namespace {
// A complete new typed-in result.
void fill(TCheckResultEntry &entry)
{
    // Create must run first because it fills the rows the next lines overwrite. Kind 2 is stored
    // as OTHERS, whose rate is editable. RateChanged comes last so the verdict follows 30.00
    // against 50.00 and stays 0.
    entry.Create();
    entry.SetProviderKind(2);
    entry.values.rate = QStringLiteral("30.00");
    entry.values.threshold = QStringLiteral("50.00");
    entry.values.testTime = QStringLiteral("09:08:07");
    entry.values.guid = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
    entry.RateChanged();
}
}  // namespace

TEST_F(CheckResultTest, InputCheckInItsOrder)
{
    struct Case {
        const char *name;
        std::function<void(CheckResultValues &)> change;
        const char *message;
    };
    // Each change also breaks a check that comes later, so the expected message proves that the
    // earlier check wins. A place key or company that is only spaces counts as missing.
    const Case cases[] = {
        {"species", [](CheckResultValues &v) { v.specialsID.clear(); v.habitatID.clear(); }, "请选择检测样品的品种！"},
        {"place", [](CheckResultValues &v) { v.habitatID = QStringLiteral(" "); v.company.clear(); },
         "请选择检测样品的产地！"},
        {"company", [](CheckResultValues &v) { v.company = QStringLiteral("  "); v.userID.clear(); },
         "请先填写被检测单位"},
        {"checker", [](CheckResultValues &v) { v.userID.clear(); }, "请设定检测员！"},
        {"failed without handling", [](CheckResultValues &v) { v.verdict = 1; v.dealResult.clear(); },
         "检测结果不合格，请填写处理结果！"},
        {"failed and sold", [](CheckResultValues &v) { v.verdict = 1; v.dealResult = QStringLiteral("销售"); },
         "检测结果不合格，不能销售！请重新填写处理结果"},
        {"passed and sold", [](CheckResultValues &v) { v.dealResult = QStringLiteral("销售"); }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        presenter.clear();
        TCheckResultEntry entry;
        fill(entry);
        c.change(entry.values);
        // Save repeats the same checks and fails on the same cases, so only the last case writes
        // the single row counted below.
        EXPECT_EQ(entry.ValidateInput(), c.message == nullptr);
        EXPECT_EQ(presenter.lastText(), c.message ? QString::fromUtf8(c.message) : QString());
        EXPECT_EQ(entry.Save() == TCheckResultEntry::SaveOutcome::Failed, c.message != nullptr);
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_VRESULT")), QStringLiteral("1"));
}

TEST_F(CheckResultTest, SaveStoresTheRowAndTheNewDictionaryEntriesOnce)
{
    exec(QStringLiteral("INSERT INTO T_INSPECTEDCOMPANY (INSPECTEDCOMPANYID, CompanyName) VALUES ('C1', 'O''Brien 市场')"));
    // Two rounds with different companies. Advancing the clock 1000 ms before each round keeps the
    // generated keys apart.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Clock::advance(1000);
        TCheckResultEntry entry;
        fill(entry);
        // The first round's lowercase name matches the seeded 'O''Brien 市场' regardless of case.
        entry.values.company = round == 0 ? QStringLiteral("o'brien 市场") : QStringLiteral("新\"公司\"");
        entry.values.producer = QStringLiteral(" 绿源 ");
        entry.values.checkUnit = QStringLiteral("城东站");
        entry.values.baseNum = QStringLiteral("12.5");
        entry.values.baseUnit = QStringLiteral("斤");
        // A recheck number of blanks is stored as NULL.
        entry.values.recheckNo = QStringLiteral("   ");
        EXPECT_EQ(entry.Save(), TCheckResultEntry::SaveOutcome::SavedStayOpen);
        EXPECT_EQ(presenter.lastText(), QStringLiteral("检测数据保存成功！"));
        EXPECT_TRUE(entry.SaveEnabled);   // typed results are saved again and again
        EXPECT_TRUE(entry.MayClose);
        EXPECT_NE(entry.values.guid, QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_VRESULT")), QStringLiteral("2"));
    // First row: kind 2 as OTHERS, date and time joined in TIMEDO, 斤 stored as unit 2, and the
    // first sample number of the month on channel 1.
    EXPECT_EQ(scalar(QStringLiteral("select PROVIDERTYPE || '|' || RATE || '|' || TIMEDO || '|' || SONGJIANBASENUM || "
                                    "'|' || UseUnitID || '|' || ifnull(RecheckNo, 'null') || '|' || SampleNo || '|' "
                                    "|| Channel from T_VRESULT order by VRESULTID limit 1")),
              QStringLiteral("OTHERS|30.0|2026-03-05 09:08:07|12.5|2|null|26030001|1"));
    // The company with a quote was found (case does not matter) and not added again; the new ones came once.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_INSPECTEDCOMPANY")), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("select IsLock from T_INSPECTEDCOMPANY where CompanyName = ?"),
                     {QStringLiteral("新\"公司\"")}),
              QStringLiteral("0"));
    // The producer is trimmed and inserted once across both rounds.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) || PRODUCERNAMES from T_PRODUCER")), QStringLiteral("1绿源"));
    // One check unit, whose ID is the frozen time after the first 1000 ms advance written as
    // digits, after the count 1.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) || CheckUnitID from T_CHECKUNIT")),
              QStringLiteral("120260305090808654"));
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("AutoFillResultText"), QStringLiteral("Producer"), false, {}),
              QStringLiteral("绿源"));
    EXPECT_EQ(MyReg::ReadString(QStringLiteral("AutoFillResultText"), QStringLiteral("InspectedCompany"), false, {}),
              QStringLiteral("新\"公司\""));
}

TEST_F(CheckResultTest, AFailedSaveWritesNothing)
{
    // A dictionary insert that fails takes the result row back with it.
    exec(QStringLiteral("CREATE TRIGGER no_units BEFORE INSERT ON T_CHECKUNIT BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    TCheckResultEntry entry;
    fill(entry);
    entry.values.checkUnit = QStringLiteral("新检测站");
    EXPECT_EQ(entry.Save(), TCheckResultEntry::SaveOutcome::Failed);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_VRESULT")), QStringLiteral("0"));
    EXPECT_FALSE(entry.MayClose);

    // A number row that holds no number stops the save with the conversion message.
    presenter.clear();
    TCheckResultEntry typo;
    fill(typo);
    // The number conversion fails before anything is written, and its message reaches the
    // presenter.
    typo.values.baseNum = QStringLiteral("12kg");
    EXPECT_EQ(typo.Save(), TCheckResultEntry::SaveOutcome::Failed);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("'12kg' is not a valid floating point value"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_VRESULT")), QStringLiteral("0"));
}

TEST_F(CheckResultTest, InstrumentResultsAreSavedOnceAndEditsClose)
{
    TCheckResultEntry entry;
    fill(entry);
    entry.SetProviderKind(0);
    // An instrument's result is stored once, after which saving is disabled.
    EXPECT_EQ(entry.Save(), TCheckResultEntry::SaveOutcome::SavedStayOpen);
    EXPECT_FALSE(entry.SaveEnabled);

    setOption("SystemOptions", "SaveAndClose", QStringLiteral("y"));
    TCheckResultEntry card;
    fill(card);
    card.SetProviderKind(1);
    // With SaveAndClose set to "y", a test card's save asks to close and leaves saving enabled.
    EXPECT_EQ(card.Save(), TCheckResultEntry::SaveOutcome::SavedClose);
    EXPECT_TRUE(card.SaveEnabled);
}

TEST_F(CheckResultTest, TestCardRateFollowsItsVerdict)
{
    TCheckResultEntry entry;
    fill(entry);
    entry.SetProviderKind(1);
    // For a test card, the rate follows the verdict: 1 gives 100.00 and 0 gives 0.00.
    entry.VerdictChanged(1);
    EXPECT_EQ(entry.values.rate, QStringLiteral("100.00"));
    entry.VerdictChanged(0);
    EXPECT_EQ(entry.values.rate, QStringLiteral("0.00"));
}

// One result, one certificate: the result window's print, before and right after the save, and the history's
// print of the saved row hand the report library the same names and values.
TEST_F(CheckResultTest, OneResultPrintsTheSameCertificateFromTheEntryAndTheHistory)
{
    setOption("CheckPesticideOptions", "Temperature", QStringLiteral("22"));
    exec(QStringLiteral("INSERT INTO T_USERINFO (UserID, UserName, UserCode) VALUES ('U3', '王五', 'ww')"));
    // Kinds 0, 2 and 1, one each. The card's empty rate is replaced by 100.00 from verdict 1.
    const struct Case {
        int kind;
        const char *rate, *baseNum, *sjDate;
        int verdict;  // a test card's verdict, which its rate follows
    } cases[] = {{0, "75.00", "", "2026-03-05", 0},  // an instrument's result, no base amount typed
                 {2, "49.99", "12.5", "2026-03-04", 0},
                 {1, "", "3", "", 1}};
    QList<ResultCertificate::Request> fromEntry;
    QStringList sampleNos;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        TCheckResultEntry entry;
        fill(entry);
        entry.SetProviderKind(c.kind);
        entry.values.rate = QLatin1String(c.rate);
        entry.RateChanged();
        if (c.kind == 1)
            entry.VerdictChanged(c.verdict);
        entry.values.checkUnit = QStringLiteral(" 城东站 ");
        entry.values.company = QStringLiteral("O'Brien");
        entry.values.baseNum = QLatin1String(c.baseNum);
        entry.values.sjDate = QLatin1String(c.sjDate);
        entry.values.userID = QStringLiteral("U3");
        entry.values.checker = QStringLiteral("王五");
        // Built before the save, so it can be compared with the request built right after it.
        const ResultCertificate::Request before = entry.BuildPrintRequest();
        ASSERT_EQ(entry.Save(), TCheckResultEntry::SaveOutcome::SavedStayOpen);
        // The rows now hold the next sample number; the print is still the saved result's.
        ASSERT_NE(entry.values.sampleNo, before.values.value(0).value(13).remove(QLatin1Char('\'')));
        EXPECT_EQ(entry.BuildPrintRequest(), before);
        fromEntry << before;
        sampleNos << scalar(QStringLiteral("select SampleNo from T_VRESULT where VRESULTID = ?"),
                            {entry.SavedVResultID});
        // Once the operator changes the rows, they are what is printed.
        entry.values.company = QStringLiteral("城西市场");
        EXPECT_EQ(entry.BuildPrintRequest().values.value(0).value(13).remove(QLatin1Char('\'')),
                  entry.values.sampleNo);
    }

    ResultHistory::Filter f;
    f.begin = f.end = QDate(2026, 3, 5);
    // History of the frozen day, judged against threshold 50 as the entry does.
    const QueryCondition c = ResultHistory::Condition(f, 50);
    QueryListModel list;
    ASSERT_TRUE(list.open(ResultHistory::Select(c), c.values()));
    list.fetchAll();
    for (int i = 0; i < fromEntry.size(); ++i) {
        int row = 0;
        // Rows are located by sample number, not by their position in the list.
        while (row < list.fetchedCount() && list.text(row, QStringLiteral("SampleNo")) != sampleNos[i])
            ++row;
        ASSERT_LT(row, list.fetchedCount()) << sampleNos[i].toStdString();
        EXPECT_EQ(ResultHistory::PrintRow(list, row, 50), fromEntry[i]) << sampleNos[i].toStdString();
    }
    // What the certificates say: the number after "NO:", the rate with two decimals, the base with its number.
    EXPECT_EQ(fromEntry[0].values[0],
              (QStringList{"22", "40", "城东站", "白菜", "本地", "O'Brien", "75.00", "不合格", "王五",
                           "2026 年 03 月 05 日", "2026 年 03 月 05 日", "0", "公斤", sampleNos[0]}));
    // 49.99 passes. The typed base of 12.5 and the supplied earlier send date are printed after
    // the test date.
    EXPECT_EQ(fromEntry[1].values[0].mid(6), (QStringList{"49.99", "合格", "王五", "2026 年 03 月 05 日",
                                                          "2026 年 03 月 04 日", "12.5", "公斤", sampleNos[1]}));
    // Card requests are flagged quickCard, and their values are wrapped in single quotes.
    EXPECT_TRUE(fromEntry[2].quickCard);
    EXPECT_EQ(fromEntry[2].names.mid(10), (QStringList{"Songjianbasenum", "SongjianbaseUnit", "SongjianDate",
                                                       "RecheckNo"}));
    EXPECT_EQ(fromEntry[2].values[0].mid(6), (QStringList{"'100.00'", "'不合格'", "'王五'", "'2026 年 03 月 05 日'",
                                                          "'3'", "'公斤'", "''", "'" + sampleNos[2] + "'"}));
}

TEST_F(CheckResultTest, RecheckPickerListsByVerdict)
{
    auto add = [this](const char *guid, double rate, const char *time) {
        exec(QStringLiteral("INSERT INTO T_VRESULT (SpecialsID, RATE, TIMEDO, SampleNo, COMPANY, VResultGUID) VALUES "
                            "('010101', ?, ?, 'S', '市场', ?)"),
             {rate, QString::fromUtf8(time), QString::fromUtf8(guid)});
    };
    // A sits exactly at 50; B is just above it late in the day; C falls on the day before; D falls
    // one second into the next day and so lies outside every range queried.
    add("A", 50, "2026-03-05 08:00:00");
    add("B", 50.01, "2026-03-05 23:59:59");
    add("C", 20, "2026-03-04 10:00:00");
    add("D", 90, "2026-03-06 00:00:01");
    const QDate day(2026, 3, 5);
    auto keys = [](const QList<CheckDataSel::Row> &rows) {
        QStringList k;
        for (const auto &r : rows)
            k << r.guid;
        return k;
    };
    using F = CheckDataSel::VerdictFilter;
    // In this query a rate equal to 50 lands under Passed, and only a rate above it lands under
    // Failed.
    EXPECT_EQ(keys(CheckDataSel::Query(day, day, F::Failed)), QStringList{"B"});
    EXPECT_EQ(keys(CheckDataSel::Query(day, day, F::Passed)), QStringList{"A"});
    // All spans two days and is ordered by time.
    EXPECT_EQ(keys(CheckDataSel::Query(day.addDays(-1), day, F::All)), (QStringList{"C", "A", "B"}));
    const auto rows = CheckDataSel::Query(day, day, F::Failed);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].specials, QStringLiteral("白菜"));
    EXPECT_EQ(rows[0].rate, QStringLiteral("50.01"));

    // The threshold is a bound value: a setting with a quote changes nothing in the statement.
    setOption("CheckPesticideOptions", "RateNow", QStringLiteral("0' or '1'='1"));
    // With this setting no row qualifies as failed, so the quoted text did not widen the
    // statement.
    EXPECT_TRUE(CheckDataSel::Query(day, day, F::Failed).isEmpty());
    setOption("CheckPesticideOptions", "RateNow", QStringLiteral("10"));
    // With threshold 10, both rows of the day count as failed.
    EXPECT_EQ(keys(CheckDataSel::Query(day, day, F::Failed)), (QStringList{"A", "B"}));
}
