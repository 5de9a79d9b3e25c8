// Every check-result report through the real bridge into the real library, recorded page by page.
#include "tests/reports/ReportsFixture.h"

#include "foundation/settings/MyReg.h"
#include "foundation/shell/ShowReport.h"

#include "platform/ReportBoundary.h"
#include "platform/ReportPageSource.h"
#include "reports/RpCheckResult.h"

#include <QLibrary>
#include <functional>
#include <QSqlQuery>

namespace {

// These are the fourteen variable names a check-result report takes, in the order resultRow fills
// them.
const QStringList ResultNames = {QStringLiteral("Temperature"),   QStringLiteral("Humidity"),
                                 QStringLiteral("CheckUnit"),     QStringLiteral("specials"),
                                 QStringLiteral("produceplace"),  QStringLiteral("company"),
                                 QStringLiteral("rate"),          QStringLiteral("Vresult"),
                                 QStringLiteral("username"),      QStringLiteral("timedo"),
                                 QStringLiteral("SongjianDate"),  QStringLiteral("SongjianBasenum"),
                                 QStringLiteral("SongjianBaseUnit"), QStringLiteral("RecheckNo")};

// Builds one row of values that matches ResultNames position by position. sample goes to specials,
// rate to rate, and number to RecheckNo; every other value is fixed.
QStringList resultRow(const QString &sample, const QString &rate, const QString &number)
{
    return {QStringLiteral("25"),        QStringLiteral("60"),         QStringLiteral("城东检测站"),
            sample,                      QStringLiteral("山东寿光"),   QStringLiteral("城东市场"),
            rate,                        QStringLiteral("合格"),       QStringLiteral("张三"),
            QStringLiteral("2026-12-01"), QStringLiteral("2026-11-30"), QStringLiteral("12"),
            QStringLiteral("公斤"),      number};
}

// Wraps each value in single quotes as it stands; an inner apostrophe, as in O'Brien, is not
// doubled.
QStringList quoted(const QStringList &values)
{
    QStringList out;
    for (const QString &v : values)
        out << QLatin1Char('\'') + v + QLatin1Char('\'');
    return out;
}

// Matches a whole text item of the page, not a part of one, so "55" would not match "55%".
bool hasText(const QStringList &texts, const QString &text)
{
    return texts.contains(text);
}

// Counts the filled rectangles of a page; each bool adds 0 or 1.
int filledRects(const ReportPage &page)
{
    int n = 0;
    for (const ReportItem &item : page.items)
        n += item.kind == ReportItem::Kind::Rect && item.filled;
    return n;
}

}  // namespace

TEST_F(ReportsTest, SingleResultPrintsQuotedValuesAsTextAndSkipsUnknownNames)
{
    QStringList names = ResultNames;
    QStringList values = quoted(resultRow(QStringLiteral("O'Brien菜"), QStringLiteral("12.5"), QStringLiteral("N-7")));
    names << QStringLiteral("NoSuchVariable");
    values << QStringLiteral("'ignored'");
    values[1] = QStringLiteral("60");  // an unquoted number prints as it stands
    TShowReport::ShowRpCheckResult(names, values);
    ASSERT_EQ(viewer.reports.size(), 1);
    const PreparedReport &r = viewer.last();
    EXPECT_EQ(r.name, QStringLiteral("frVresult"));
    ASSERT_EQ(r.pageCount(), 1);
    const QStringList t = r.pageTexts(0);
    // Temperature and Humidity print together as 25℃ 60%RH, the base number and unit print as
    // 12公斤, and RecheckNo prints after NO: .
    for (const QString &expected :
         {QStringLiteral("城东检测站"), QStringLiteral("检测结果报告"), QStringLiteral("Test Report"),
          QStringLiteral("O'Brien菜"), QStringLiteral("山东寿光"), QStringLiteral("城东市场"), QStringLiteral("合格"),
          QStringLiteral("25℃ 60%RH"), QStringLiteral("张三"), QStringLiteral("2026-12-01"),
          QStringLiteral("12公斤"), QStringLiteral("2026-11-30"), QStringLiteral("NO: N-7")})
        EXPECT_TRUE(hasText(t, expected)) << expected.toStdString() << "\n" << t.join('|').toStdString();
    EXPECT_FALSE(r.allText().contains(QStringLiteral("ignored")));
    // No caller passes standardrate: the note quotes the threshold that decides the verdicts.
    EXPECT_TRUE(r.allText().contains(QStringLiteral("抑制率小于50%为合格")));
}

TEST_F(ReportsTest, SingleResultWithMoreNamesThanValuesShowsOnlyTheMessage)
{
    // mid(1) drops the first value, leaving 13 values for 14 names, so no report is built.
    TShowReport::ShowRpCheckResult(ResultNames, quoted(resultRow("a", "1", "2")).mid(1));
    EXPECT_TRUE(viewer.reports.isEmpty());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("Number of ItemNames Not Equal ItemValues")});
}

TEST_F(ReportsTest, BatchPrintsOnePagePerRowInRowOrderWithValuesExactlyAsPassed)
{
    // RateNow, set to 40 under CheckPesticideOptions, becomes the threshold quoted in each page's
    // note.
    MyReg::WriteString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"), false, QStringLiteral("40"));
    const QList<QStringList> rows = {resultRow(QStringLiteral("'白菜'"), QStringLiteral("12.5"), QStringLiteral("1")),
                                     resultRow(QStringLiteral("芹菜"), QStringLiteral("55"), QStringLiteral("2")),
                                     resultRow(QStringLiteral("菠菜"), QStringLiteral("3"), QStringLiteral("3"))};
    TShowReport::BatchPrintCheckResult(ResultNames, rows);
    ASSERT_EQ(viewer.reports.size(), 1);
    const PreparedReport &r = viewer.last();
    EXPECT_EQ(r.name, QStringLiteral("frReportBatch"));
    ASSERT_EQ(r.pageCount(), 3);
    EXPECT_TRUE(hasText(r.pageTexts(0), QStringLiteral("'白菜'")));  // wide values are never unquoted
    // The batch appends % to the rate.
    EXPECT_TRUE(hasText(r.pageTexts(0), QStringLiteral("12.5%")));
    EXPECT_TRUE(hasText(r.pageTexts(1), QStringLiteral("芹菜")));
    EXPECT_TRUE(hasText(r.pageTexts(1), QStringLiteral("55%")));
    EXPECT_TRUE(hasText(r.pageTexts(2), QStringLiteral("NO: 3")));
    EXPECT_TRUE(r.pageTexts(2).join('|').contains(QStringLiteral("抑制率小于40%为合格")));
}

TEST_F(ReportsTest, BatchWithAnyRowOfAnotherLengthShowsOnlyTheMessage)
{
    QList<QStringList> rows = {resultRow("a", "1", "1"), resultRow("b", "2", "2")};
    // Dropping the last value of the second row leaves 13 values against 14 names, while the first
    // row stays whole.
    rows[1].removeLast();
    TShowReport::showfrSmallReportBatch(ResultNames, rows);
    EXPECT_TRUE(viewer.reports.isEmpty());
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("Number of ItemNames Not Equal ItemValues")});
}

TEST_F(ReportsTest, ResultSheetsPrintTheirFixedTexts)
{
    const QList<QStringList> rows = {resultRow(QStringLiteral("白菜"), QStringLiteral("12.5"), QStringLiteral("S1")),
                                     resultRow(QStringLiteral("芹菜"), QStringLiteral("55"), QStringLiteral("S2"))};
    // Both sheets get the same two rows, and each row takes a page.
    TShowReport::showfrSmallReportBatch(ResultNames, rows);
    TShowReport::showfrlargeReportBatch(ResultNames, rows);
    ASSERT_EQ(viewer.reports.size(), 2);
    for (const PreparedReport &r : viewer.reports) {
        ASSERT_EQ(r.pageCount(), 2) << r.name.toStdString();
        const QStringList t = r.pageTexts(1);
        for (const QString &expected : {QStringLiteral("检测结果报告"), QStringLiteral("芹菜"), QStringLiteral("城东市场"),
                                        QStringLiteral("2026-11-30"), QStringLiteral("55%"), QStringLiteral("3分钟"),
                                        QStringLiteral("12公斤"), QStringLiteral("NO: S2"), QStringLiteral("城东检测站")})
            EXPECT_TRUE(hasText(t, expected)) << r.name.toStdString() << " " << expected.toStdString();
    }
    // The small sheet offers no page setup.
    EXPECT_FALSE(viewer.reports[0].pageSetupAllowed);
    // The large sheet offers page setup and is laid out again for the page chosen.
    PreparedReport large = viewer.reports[1];
    EXPECT_EQ(large.name, QStringLiteral("frlargeReportbatch"));
    ASSERT_TRUE(large.pageSetupAllowed && large.rebuild);
    // This is a landscape A4 page, in millimetres.
    large.pageSize = QSizeF(297, 210);
    // rebuild lays the report out again for pageSize. The two rows still give two pages, now at
    // the new size.
    large.rebuild(large);
    ASSERT_EQ(large.pageCount(), 2);
    EXPECT_EQ(large.pages[0].size, QSizeF(297, 210));
    EXPECT_TRUE(hasText(large.pageTexts(0), QStringLiteral("白菜")));
}

TEST_F(ReportsTest, RegionalBatchReportsPrintTheirVariables)
{
    const QStringList jinanNames = {QStringLiteral("Title"), QStringLiteral("Government"), QStringLiteral("rate"),
                                    QStringLiteral("Specials"), QStringLiteral("OperationTel")};
    const QStringList dgNames = {QStringLiteral("CheckUnit"), QStringLiteral("SampleNo"), QStringLiteral("Criterion"),
                                 QStringLiteral("Rate"), QStringLiteral("Specials")};
    // Through the library directly: these exports have no wrapper in the program.
    QLibrary lib(path(QStringLiteral("libNORVEXreports.so")));
    ASSERT_TRUE(lib.load());
    auto start = reinterpret_cast<ReportLibraryStart>(lib.resolve("NORVEXreportsStart"));
    auto exit = reinterpret_cast<ReportLibraryExit>(lib.resolve("NORVEXreportsExit"));
    // run converts the names and rows into the wide-text arrays the boundary takes and starts the
    // library with a host carrying the presenter, viewer and opener. It then calls the named
    // export and shuts the library down. n and v live until the call has returned.
    auto run = [&](const char *name, const QStringList &names, const QList<QStringList> &rows) {
        const ReportBoundary::WideTexts n(names);
        const ReportBoundary::WideRows v(rows);
        ReportHost host{ReportBoundary::HostVersion, &presenter, &viewer, &opener, nullptr, nullptr};
        start(&host);
        reinterpret_cast<ExportNamesValues>(lib.resolve(name))(n.get(), v.get());
        exit();
    };
    run("ShowRpCheckResult_Jinan", jinanNames,
        {{QStringLiteral("济南市农产品检测报告"), QStringLiteral("济南市农业局"), QStringLiteral("12"),
          QStringLiteral("白菜"), QStringLiteral("0531-1234567")}});
    run("BatchPrintCheckResult_Dongguan", dgNames,
        {{QStringLiteral("东莞检测站"), QStringLiteral("DG-01"), QStringLiteral("GB/T 5009.199"), QStringLiteral("7"),
          QStringLiteral("菜心")}});
    const QStringList ycNames = {QStringLiteral("SampleNo"), QStringLiteral("Specials"), QStringLiteral("Rate"),
                                 QStringLiteral("CheckResult"), QStringLiteral("UserName"), QStringLiteral("TimeDo")};
    run("ShowRpCheckResultYiChang", ycNames,
        {{QStringLiteral("Y1"), QStringLiteral("白菜"), QStringLiteral("10"), QStringLiteral("合格"),
          QStringLiteral("王五"), QStringLiteral("2026-12-01")},
         {QStringLiteral("Y2"), QStringLiteral("芹菜"), QStringLiteral("70"), QStringLiteral("不合格"),
          QStringLiteral("王五"), QStringLiteral("2026-12-02")}});
    ASSERT_EQ(viewer.reports.size(), 3);

    const PreparedReport &jinan = viewer.reports[0];
    EXPECT_EQ(jinan.name, QStringLiteral("frVResult_Jinan"));
    EXPECT_TRUE(hasText(jinan.pageTexts(0), QStringLiteral("济南市农产品检测报告")));
    // The rate 12 prints within 抑制率(12%).
    EXPECT_TRUE(jinan.allText().contains(QStringLiteral("抑制率(12%)")));
    EXPECT_TRUE(jinan.allText().contains(QStringLiteral("0531-1234567")));

    const PreparedReport &dg = viewer.reports[1];
    EXPECT_EQ(dg.name, QStringLiteral("frpDongguan"));
    EXPECT_TRUE(hasText(dg.pageTexts(0), QStringLiteral("检验单位（Tested Unit): 东莞检测站")));
    EXPECT_TRUE(hasText(dg.pageTexts(0), QStringLiteral("NO: DG-01")));
    EXPECT_TRUE(hasText(dg.pageTexts(0), QStringLiteral("（检测标准GB/T 5009.199）")));

    const PreparedReport &yc = viewer.reports[2];
    EXPECT_EQ(yc.name, QStringLiteral("rptVResult_YiChang"));
    ASSERT_EQ(yc.pageCount(), 1);  // one list, a line per row
    const QStringList t = yc.pageTexts(0);
    EXPECT_TRUE(hasText(t, QStringLiteral("宜昌市农产品质量安全流动检测报告")));
    // The list keeps row order: Y1 comes before Y2.
    EXPECT_LT(t.indexOf(QStringLiteral("Y1")), t.indexOf(QStringLiteral("Y2")));
    EXPECT_TRUE(hasText(t, QStringLiteral("抽样基数(kg)")));
    // The note here quotes a threshold of 50.
    EXPECT_TRUE(yc.allText().contains(QStringLiteral("抑制率小于50%为合格")));
    EXPECT_TRUE(hasText(t, QStringLiteral("检测人：王五")));
}

TEST_F(ReportsTest, LabelsShowBarCodeSampleNumberAndPhoneOnlyWhenGiven)
{
    QLibrary lib(path(QStringLiteral("libNORVEXreports.so")));
    ASSERT_TRUE(lib.load());
    const QStringList names = {QStringLiteral("Specials"), QStringLiteral("BarCode"), QStringLiteral("SampleNo"),
                               QStringLiteral("QueryPhone"), QStringLiteral("Vresult")};
    // Only the first label has a bar code and a phone number. The second has just a sample number,
    // and the third has neither.
    const QList<QStringList> rows = {
        {QStringLiteral("白菜"), QStringLiteral("2612010001"), QStringLiteral("S1"), QStringLiteral("12345"),
         QStringLiteral("合格")},
        {QStringLiteral("芹菜"), QString(), QStringLiteral("S2"), QString(), QStringLiteral("合格")},
        {QStringLiteral("菠菜"), QString(), QString(), QString(), QStringLiteral("不合格")}};
    const ReportBoundary::WideTexts n(names);
    const ReportBoundary::WideRows v(rows);
    ReportHost host{ReportBoundary::HostVersion, &presenter, &viewer, &opener, nullptr, nullptr};
    reinterpret_cast<ReportLibraryStart>(lib.resolve("NORVEXreportsStart"))(&host);
    reinterpret_cast<ExportNamesValues>(lib.resolve("BatchPrintNinxiaLabelResult"))(n.get(), v.get());
    reinterpret_cast<ReportLibraryExit>(lib.resolve("NORVEXreportsExit"))();
    ASSERT_EQ(viewer.reports.size(), 1);
    const PreparedReport &r = viewer.last();
    EXPECT_EQ(r.name, QStringLiteral("frReportLabels"));
    ASSERT_EQ(r.pageCount(), 1);
    // The one bar code is checked through the count of filled rectangles on the page.
    EXPECT_GT(filledRects(r.pages[0]), 20);
    const QString all = r.allText();
    EXPECT_TRUE(all.contains(QStringLiteral("查询电话：12345")));
    // The phone line prints once, for the one row that gives a number.
    EXPECT_EQ(all.count(QStringLiteral("查询电话：")), 1);
    // The sample number shows only where there is no bar code.
    EXPECT_FALSE(all.contains(QStringLiteral("样品编号：S1")));
    EXPECT_TRUE(all.contains(QStringLiteral("样品编号：S2")));
    // The third row has no sample number either, so the caption appears just once.
    EXPECT_EQ(all.count(QStringLiteral("样品编号：")), 1);
    // Each of the three labels carries 残留农药.
    EXPECT_EQ(all.count(QStringLiteral("残留农药")), 3);
}

// A long batch lays each page out when it is asked for, from the rows it keeps: page for page what the whole layout
// makes (certificates longer than a page and sheets of labels included), holding a few pages at a time; through the
// bridge it is shown so, after the library's call has ended.
TEST_F(ReportsTest, ALongBatchLaysOutEachPageAsTheWholeLayoutDoesAndHoldsFewPages)
{
    // Nineteen names: the fourteen result names plus sample number, bar code, phone, title and
    // criterion.
    const QStringList names =
        ResultNames + QStringList{QStringLiteral("SampleNo"), QStringLiteral("BarCode"), QStringLiteral("QueryPhone"),
                                  QStringLiteral("Title"), QStringLiteral("Criterion")};
    QList<QStringList> values;
    // rows is shared with the reports built below, which lay their pages out from it. values holds
    // the same 520 rows for the call through TShowReport.
    auto rows = std::make_shared<TextRows>();
    for (int i = 0; i < 520; ++i) {
        // Every 97th row from 5 on (5, 102, 199 and so on) gets a sample name of 7 characters
        // repeated 120 times, 840 in all.
        const QString sample = i % 97 == 5 ? QStringLiteral("很长的样品名称").repeated(120) : QStringLiteral("样品%1").arg(i % 7);
        // Rows whose index divides by 3 get no bar code, so labels with and without one are mixed.
        values << resultRow(sample, QString::number(i % 90), QStringLiteral("N%1").arg(i))
                      + QStringList{QStringLiteral("S%1").arg(i), i % 3 ? QStringLiteral("261200%1").arg(i) : QString(),
                                    QStringLiteral("12345"), QStringLiteral("检测报告"), QStringLiteral("GB/T 5009.199")};
        rows->append(values.last());
    }
    for (const QString &kind : {reportslib::ReportName::ReportBatch, reportslib::ReportName::SmallBatch,
                                reportslib::ReportName::LargeBatch, reportslib::ReportName::Jinan,
                                reportslib::ReportName::Labels, reportslib::ReportName::Dongguan}) {
        SCOPED_TRACE(kind.toStdString());
        // The last argument is how many rows to lay out at once. All 520 gives every page now and
        // no source; 0 gives a source and no pages.
        const PreparedReport whole = reportslib::BuildBatchReport(kind, names, rows, rows->size());
        const PreparedReport lazy = reportslib::BuildBatchReport(kind, names, rows, 0);
        ASSERT_FALSE(whole.source);
        ASSERT_TRUE(lazy.source);
        EXPECT_TRUE(lazy.pages.isEmpty());
        // waitCounted blocks until the lazy report's page count is known.
        lazy.source->waitCounted();
        EXPECT_EQ(lazy.documentName, whole.documentName);
        ASSERT_EQ(lazy.pageCount(), whole.pageCount());
        // There are more pages than KeptPages, so walking them must drop pages it no longer holds.
        ASSERT_GT(whole.pageCount(), ReportPageSource::KeptPages);
        if (kind == reportslib::ReportName::ReportBatch)
            EXPECT_GT(whole.pageCount(), rows->size());  // the long names' certificates run on to a second page
        // From the last page back, as End and PageUp go, then from the first on, as printing and saving go.
        for (int pass = 0; pass < 2; ++pass)
            for (int n = 0; n < whole.pageCount(); ++n) {
                // Pass 0 runs i from the last page down; pass 1 runs from the first page up.
                const int i = pass == 0 ? whole.pageCount() - 1 - n : n;
                ASSERT_EQ(lazy.page(i), whole.pages[i]) << "page " << i;
                // However far the walk goes, at most KeptPages pages are held at a time.
                ASSERT_LE(lazy.source->keptPages(), ReportPageSource::KeptPages) << "page " << i;
            }
    }

    // Through the bridge, the same 520 rows come back as a lazy report.
    TShowReport::BatchPrintCheckResult(names, values);
    ASSERT_EQ(viewer.reports.size(), 1);
    const PreparedReport &shown = viewer.last();
    ASSERT_TRUE(shown.source);
    shown.source->waitCounted();
    EXPECT_EQ(shown.pageCount(),
              reportslib::BuildBatchReport(reportslib::ReportName::ReportBatch, names, rows, rows->size()).pageCount());
    // The last page belongs to the last row, N519, and the first page to row 0, whose sample is
    // 样品0.
    EXPECT_TRUE(hasText(shown.pageTexts(shown.pageCount() - 1), QStringLiteral("NO: N519")));
    EXPECT_TRUE(hasText(shown.pageTexts(0), QStringLiteral("样品0")));
}

TEST_F(ReportsTest, UniversalRecordsPrintOncePerRecordInKeyOrder)
{
    // addFoodCheckRecords stores the records that keys A and B name.
    addFoodCheckRecords();
    const QString a = QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
    const QString b = QStringLiteral("{00000000-0000-0000-0000-00000000000B}");
    // Listed once per item and out of order, as the other-methods query's print-all passes them.
    TShowReport::ShowRpUniversalCheckResult({b, a, a}, QStringLiteral("农产品检测报告"));
    ASSERT_EQ(viewer.reports.size(), 1);
    const PreparedReport &r = viewer.last();
    EXPECT_EQ(r.name, QStringLiteral("frReport1"));
    // Three keys name two records: the repeated A prints once, and A's page comes before B's.
    ASSERT_EQ(r.pageCount(), 2);
    const QStringList first = r.pageTexts(0);
    EXPECT_TRUE(hasText(first, QStringLiteral("农产品检测报告")));
    EXPECT_TRUE(hasText(first, QStringLiteral("大白菜")));
    EXPECT_TRUE(hasText(first, QStringLiteral("城东检测站")));
    EXPECT_TRUE(hasText(first, QStringLiteral("20公斤")));
    EXPECT_TRUE(hasText(first, QStringLiteral("氨基甲酸酯")));
    EXPECT_TRUE(hasText(first, QStringLiteral("不合格")));
    EXPECT_TRUE(hasText(r.pageTexts(1), QStringLiteral("猪肉")));
    EXPECT_TRUE(hasText(r.pageTexts(1), QStringLiteral("未检出")));
    EXPECT_FALSE(r.pageTexts(1).contains(QStringLiteral("大白菜")));
}

// A long print of records lays each page out when it is asked for: page for page what prints of its two halves lay
// out whole, a record whose items run on to a second page included.
TEST_F(ReportsTest, ALongPrintOfRecordsLaysOutItsPagesAsPrintsOfItsHalvesDo)
{
    addFoodCheckRecords();
    QStringList keys;
    // All 80 records and their items go in within one transaction.
    exec(QStringLiteral("BEGIN"));
    for (int r = 0; r < 80; ++r) {
        // Keys are zero-padded from {R000} to {R079}, so their order as text follows r.
        keys << QStringLiteral("{R%1}").arg(r, 3, 10, QLatin1Char('0'));
        exec(QStringLiteral("INSERT INTO T_FoodCheck (FoodCheckID, FarmID, BillNo, CheckType, SampleName, Company, "
                            "RecheckNo, Assessor) VALUES (?, 'U1', ?, 1, ?, '城东市场', ?, '李四')"),
             {keys.last(), QStringLiteral("B%1").arg(r), QStringLiteral("样品%1").arg(r % 9), QStringLiteral("N%1").arg(r)});
        // Record 7 gets 60 items, enough to run on to a second page. The others get r % 5 + 1
        // items, from 1 to 5. Verdicts alternate between 1 and 2.
        for (int i = 0; i < (r == 7 ? 60 : r % 5 + 1); ++i)
            exec(QStringLiteral("INSERT INTO T_FoodCheckItem (FoodCheckItemID, FoodCheckID, CheckProject, ResultValue, "
                                "Unit, VerdictID) VALUES (?, ?, ?, ?, 'mg/kg', ?)"),
                 {QStringLiteral("%1-%2").arg(keys.last()).arg(i), keys.last(), QStringLiteral("项目%1").arg(i % 13),
                  QString::number(i * 0.1), 1 + i % 2});
    }
    exec(QStringLiteral("COMMIT"));
    const struct {
        const char *what;
        std::function<void(const QStringList &)> print;
    } cases[] = {
        {"other-method records", [](const QStringList &k) { TShowReport::ShowRpUniversalCheckResult(k, QStringLiteral("检测报告")); }},
        {"qualitative/quantitative records", [](const QStringList &k) { TShowReport::ShowRpGCCheckResult(k); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        viewer.reports.clear();
        // The whole list prints first, then its two halves of 40. The whole print comes back lazy,
        // and each half is laid out whole.
        c.print(keys);
        c.print(keys.mid(0, 40));
        c.print(keys.mid(40));
        ASSERT_EQ(viewer.reports.size(), 3);
        const PreparedReport &lazy = viewer.reports[0];
        ASSERT_TRUE(lazy.source);
        lazy.source->waitCounted();
        ASSERT_FALSE(viewer.reports[1].source || viewer.reports[2].source);
        // Joined, the halves' pages must equal the whole print page for page.
        const QList<ReportPage> halves = viewer.reports[1].pages + viewer.reports[2].pages;
        ASSERT_EQ(lazy.pageCount(), halves.size());
        // There are more pages than records because record 7 runs on.
        EXPECT_GT(halves.size(), keys.size());
        // The pages are walked from the last one back, and the held pages stay within KeptPages
        // throughout.
        for (int i = lazy.pageCount() - 1; i >= 0; --i) {
            ASSERT_EQ(lazy.page(i), halves[i]) << "page " << i;
            ASSERT_LE(lazy.source->keptPages(), ReportPageSource::KeptPages);
        }
    }
    // None of the prints showed a message.
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(ReportsTest, RecordsWithoutItemsOrUnknownKeysShowDataSetIsNull)
{
    addFoodCheckRecords();
    // Key C has a record with no items.
    TShowReport::ShowRpUniversalCheckResult({QStringLiteral("{00000000-0000-0000-0000-00000000000C}")},
                                            QStringLiteral("t"));
    // This key holds a quote and comment marks, which reach the query as a plain value and match
    // nothing. Both prints end in the same message and no report.
    TShowReport::ShowRpGCCheckResult({QStringLiteral("{no-such-key}')--")});
    EXPECT_TRUE(viewer.reports.isEmpty());
    EXPECT_EQ(presenter.texts(), QStringList({QStringLiteral("DataSet is null"), QStringLiteral("DataSet is null")}));
}

TEST_F(ReportsTest, GCRecordsListBothBracedKeysAndFillTheirPages)
{
    addFoodCheckRecords();
    // The keys come in reverse order, yet A's page still prints first.
    TShowReport::ShowRpGCCheckResult({QStringLiteral("{00000000-0000-0000-0000-00000000000B}"),
                                      QStringLiteral("{00000000-0000-0000-0000-00000000000A}")});
    ASSERT_EQ(viewer.reports.size(), 1);
    const PreparedReport &r = viewer.last();
    EXPECT_EQ(r.name, QStringLiteral("frReport2"));
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_TRUE(hasText(r.pageTexts(0), QStringLiteral("食品质量检测报告")));
    EXPECT_TRUE(hasText(r.pageTexts(0), QStringLiteral("大白菜")));
    EXPECT_TRUE(hasText(r.pageTexts(0), QStringLiteral("J260001")));
    EXPECT_TRUE(hasText(r.pageTexts(0), QStringLiteral("mg/kg")));
    EXPECT_TRUE(hasText(r.pageTexts(0), QStringLiteral("审核：李四")));
    EXPECT_TRUE(hasText(r.pageTexts(1), QStringLiteral("DXDL26120001")));
    // Blank rows fill the item table down the page: far more framed cells than items.
    int frames = 0;
    double lowest = 0;
    // On page 2, the loop counts the text items framed on all sides and keeps the lowest bottom
    // edge among them.
    for (const ReportItem &item : r.pages[1].items)
        if (item.kind == ReportItem::Kind::Text && item.frame == ReportFrame::All) {
            ++frames;
            lowest = std::max(lowest, item.rect.bottom());
        }
    // More than 7 × 15 = 105 framed cells, and the lowest edge past 261 mm on a 297 mm page,
    // within 36 mm of its foot.
    EXPECT_GT(frames, 7 * 15);
    EXPECT_GT(lowest, 297 - 12 - 12 - 12);
}

// The windows print every listed row from their worker: the library reads and lays out there, its preview opens on
// the main thread once the call has ended (the batch's pages in the order of its rows), and a cancelled print shows
// nothing.
TEST_F(ReportsTest, PrintsOfEveryListedRowFromAWorkerOpenTheirPreviewOnTheMainThread)
{
    addFoodCheckRecords();
    const QString a = QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
    const QString b = QStringLiteral("{00000000-0000-0000-0000-00000000000B}");
    const struct {
        const char *what;
        std::function<void()> print;
        QString name;
        QStringList firstTexts;  // a text of each page, in page order
    } cases[] = {
        {"batch of results",
         [] {
             // 芹菜 comes first here, so the pages must follow the rows as passed.
             TShowReport::BatchPrintCheckResult(
                 ResultNames, {resultRow(QStringLiteral("芹菜"), QStringLiteral("55"), QStringLiteral("2")),
                               resultRow(QStringLiteral("白菜"), QStringLiteral("12.5"), QStringLiteral("1"))});
         },
         QStringLiteral("frReportBatch"), {QStringLiteral("芹菜"), QStringLiteral("白菜")}},
        {"other-method records", [a, b] { TShowReport::ShowRpUniversalCheckResult({b, a}, QStringLiteral("检测报告")); },
         QStringLiteral("frReport1"), {QStringLiteral("大白菜"), QStringLiteral("猪肉")}},
        {"qualitative/quantitative records", [a, b] { TShowReport::ShowRpGCCheckResult({b, a}); },
         QStringLiteral("frReport2"), {QStringLiteral("大白菜"), QStringLiteral("DXDL26120001")}},
    };
    for (const auto &c : cases) {
        viewer.reports.clear();
        viewer.onMainThread.clear();
        // With true the print is cancelled, and the viewer must get nothing.
        ASSERT_TRUE(onWorker(c.print, true)) << c.what;
        EXPECT_TRUE(viewer.reports.isEmpty()) << c.what;
        ASSERT_TRUE(onWorker(c.print)) << c.what;
        ASSERT_EQ(viewer.reports.size(), 1) << c.what;
        // The viewer was called once, and on the main thread.
        EXPECT_EQ(viewer.onMainThread, QList<bool>{true}) << c.what;
        const PreparedReport &r = viewer.last();
        EXPECT_EQ(r.name, c.name) << c.what;
        // firstTexts lists one text per page, so its size is the page count.
        ASSERT_EQ(r.pageCount(), c.firstTexts.size()) << c.what;
        for (int page = 0; page < r.pageCount(); ++page)
            EXPECT_TRUE(hasText(r.pageTexts(page), c.firstTexts[page])) << c.what << " page " << page;
    }
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(ReportsTest, MoreRecordsThanSQLiteBindsAtOncePrintTogether)
{
    // Print all of a long list (beyond the bound values this SQLite build takes): the keys reach the statements as
    // one value.
    addFoodCheckRecords();
    QStringList ids;
    // 260000 unknown keys come first, then A. Only A exists, so each print still yields one report
    // and no message.
    for (int i = 0; i < 260000; ++i)
        ids << QStringLiteral("{unknown-%1}").arg(i);
    ids << QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
    TShowReport::ShowRpGCCheckResult(ids);
    TShowReport::ShowRpUniversalCheckResult(ids, QStringLiteral("检测报告"));
    EXPECT_EQ(viewer.reports.size(), 2);
    EXPECT_TRUE(presenter.texts().isEmpty());
}

TEST_F(ReportsTest, CustomerListJudgesEachRateAgainstTheThreshold)
{
    // The threshold is 50. A rate of exactly 50 is judged 不合格 and 49.9 is judged 合格, so the bound
    // itself fails.
    MyReg::WriteString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"), false, QStringLiteral("50"));
    exec(QStringLiteral("CREATE TABLE R (Specials TEXT, ProducePlace TEXT, RATE REAL, TimeDo TEXT)"));
    exec(QStringLiteral("INSERT INTO R VALUES ('白菜', '寿光', 50, '2026-12-01 08:00:00'), ('芹菜', '章丘', 49.9, "
                        "'2026-12-01 09:00:00')"));
    TShowReport::ShowRpCheckResultTQVL(QStringLiteral("绿源公司"),
                                       QStringLiteral("select Specials, ProducePlace, RATE, TimeDo from R order by RATE desc"));
    ASSERT_EQ(viewer.reports.size(), 1);
    const PreparedReport &r = viewer.last();
    EXPECT_EQ(r.name, QStringLiteral("rptCheckReulstTQVL"));
    const QStringList t = r.pageTexts(0);
    EXPECT_TRUE(hasText(t, QStringLiteral("绿源公司")));
    EXPECT_TRUE(hasText(t, QStringLiteral("检测仪器：NORVEX,八通道型残留农药检测仪")));
    EXPECT_TRUE(hasText(t, QStringLiteral("检测结果以抑制率（%）表示。抑制率<50%为合格，抑制率≧50%为不合格。")));
    // indexOf finds the rate's cell, and the verdict is the next text in the page's order.
    const int row50 = t.indexOf(QStringLiteral("50"));
    const int row499 = t.indexOf(QStringLiteral("49.9"));
    ASSERT_GE(row50, 0);
    ASSERT_GE(row499, 0);
    EXPECT_EQ(t[row50 + 1], QStringLiteral("不合格"));
    EXPECT_EQ(t[row499 + 1], QStringLiteral("合格"));
}

TEST_F(ReportsTest, CustomerListRunsOnlyOneSelectAndWritesNothing)
{
    exec(QStringLiteral("CREATE TABLE R (Specials TEXT, ProducePlace TEXT, RATE REAL, TimeDo TEXT)"));
    exec(QStringLiteral("INSERT INTO R VALUES ('白菜', '寿光', 50, '2026-12-01')"));
    // The statements are a lone delete, a select followed by a delete, and a delete behind a WITH.
    // None is a single select, so each one shows exactly one message.
    for (const QString &sql : {QStringLiteral("delete from R"), QStringLiteral("select * from R; delete from R"),
                               QStringLiteral("with x as (select 1) delete from R")}) {
        presenter.clear();
        TShowReport::ShowRpCheckResultTQVL(QStringLiteral("c"), sql);
        EXPECT_EQ(presenter.shown().size(), 1) << sql.toStdString();
    }
    EXPECT_TRUE(viewer.reports.isEmpty());
    // The table still holds its one row, so nothing was written.
    QSqlQuery q(db().adoConn());
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from R")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST_F(ReportsTest, PdfExportOfAReportCarriesItsChineseText)
{
    TShowReport::BatchPrintCheckResult(ResultNames,
                                       {resultRow(QStringLiteral("大白菜"), QStringLiteral("12.5"), QStringLiteral("N1")),
                                        resultRow(QStringLiteral("芹菜"), QStringLiteral("60"), QStringLiteral("N2"))});
    ASSERT_EQ(viewer.reports.size(), 1);
    QString text;
    // pdfText returns false where pdftotext is missing, and the test is then skipped.
    if (!pdfText(viewer.last(), &text))
        GTEST_SKIP() << "pdftotext is not installed";
    // pdftotext separates pages with form feeds, and empty pieces are dropped.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("检测结果报告"))) << text.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("大白菜")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("芹菜")));
    // The second row's rate prints as 60%.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("60%")));
}
