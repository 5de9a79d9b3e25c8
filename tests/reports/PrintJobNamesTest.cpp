// Print jobs carry a name: each report names its job after itself and what it is of (the record's number, the
// period, the customer), and the name reaches the printer of the preview, so that a print queue or a PDF printer
// shows it; read back from a PDF printed through the preview by poppler's pdfinfo.
#include "tests/reports/ReportsFixture.h"

#include "foundation/shell/ShowReport.h"
#include "foundation/text/DateText.h"
#include "platform/forms/ReportPreview.h"

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Wraps each value in single quotes, e.g. "白菜" becomes "'白菜'"; the single-report calls below get
// their row quoted this way, while the batch calls get the bare values.
QStringList quotedAll(const QStringList &values)
{
    QStringList out;
    for (const QString &v : values)
        out << QLatin1Char('\'') + v + QLatin1Char('\'');
    return out;
}

// Turns a calendar date at midnight into the day count DateText uses, so the statistics call gets
// its period in that form; 2026-12-01 and 2026-12-14 come back in the job name as "2026-12-01 至
// 2026-12-14".
double dayNumber(int y, int m, int d)
{
    return DateText::ToDayCount(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

}  // namespace

// Blank subjects are dropped, so an empty list and {"", "  "} both give only the report's name. A
// subject is trimmed and its runs of spaces collapsed. With several subjects the name keeps the
// first one and counts only the non-blank ones: four given, one empty, gives "2512001等3份".
TEST(ReportJobTest, NamesTheReportAndWhatItIsOf)
{
    const struct {
        QStringList subjects;
        const char *name;
    } cases[] = {
        {{}, "检测结果报表"},
        {{"", "  "}, "检测结果报表"},
        {{"2512001"}, "检测结果报表 2512001"},
        {{" 白菜  2026-12-01 08:00:00 "}, "检测结果报表 白菜 2026-12-01 08:00:00"},
        {{"2512001", "", "2512007", "2512009"}, "检测结果报表 2512001等3份"},
    };
    // The case's expected name is streamed into the failure message, which tells failing cases
    // apart.
    for (const auto &c : cases)
        EXPECT_EQ(ReportJob::Name(QStringLiteral("检测结果报表"), c.subjects), QString::fromUtf8(c.name)) << c.name;
}

// Each call must add exactly one prepared report to the viewer. The expected job name shows which
// value the report takes as its subject: the number, the sample and its time, the first of a
// batch, the customer or the period.
TEST_F(ReportsTest, EachReportNamesItsPrintJob)
{
    // The history passes the sample number as "RecheckNo"; the result entry passes no number at all.
    const QStringList history = {"Temperature", "Humidity", "specials", "timedo", "RecheckNo"};
    // The entry columns have no number, so its rows below are cut to their first four values with
    // mid(0, 4) to match.
    const QStringList entry = {"Temperature", "Humidity", "specials", "timedo"};
    const auto row = [](const QString &sample, const QString &number) {
        return QStringList{"25", "60", sample, "2026-12-01 08:30:00", number};
    };
    addFoodCheckRecords();
    // The table R is what the TQVL report's query reads from.
    exec(QStringLiteral("CREATE TABLE R (Specials TEXT, ProducePlace TEXT, RATE REAL, TimeDo TEXT)"));
    // The two keys are passed as b then a, yet the expected name starts with R-A and counts two,
    // so the job name does not follow the order of the keys given.
    const QString a = QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
    const QString b = QStringLiteral("{00000000-0000-0000-0000-00000000000B}");

    const struct {
        std::function<void()> print;
        const char *job;
    } cases[] = {
        {[&] { TShowReport::ShowRpCheckResult(history, quotedAll(row("白菜", "2512001"))); }, "检测结果报表 2512001"},
        {[&] { TShowReport::ShowRpCheckResult(entry, quotedAll(row("白菜", "").mid(0, 4))); },
         "检测结果报表 白菜 2026-12-01 08:30:00"},
        {[&] { TShowReport::BatchPrintCheckResult(history, {row("白菜", "2512001")}); }, "检测结果报表 2512001"},
        {[&] {
             TShowReport::showfrlargeReportBatch(history, {row("白菜", "2512001"), row("芹菜", "2512002"),
                                                           row("韭菜", "2512003")});
         },
         "检测结果报表 2512001等3份"},
        {[&] { TShowReport::showfrSmallReportBatch(entry, {row("白菜", "").mid(0, 4)}); },
         "检测结果报表 白菜 2026-12-01 08:30:00"},
        {[&] { TShowReport::ShowRpUniversalCheckResult({b, a}, QStringLiteral("农产品检测报告")); },
         "检测结果报表 R-A等2份"},
        {[&] { TShowReport::ShowRpGCCheckResult({b}); }, "检测结果报表 DXDL26120001"},
        {[&] {
             // This report is named after the company, not after any row of its query.
             TShowReport::ShowRpCheckResultTQVL(QStringLiteral("绿源公司"),
                                                QStringLiteral("select Specials, ProducePlace, RATE, TimeDo from R"));
         },
         "农药残留检测 绿源公司"},
        {[&] { TShowReport::ShowCheckStat(QStringLiteral("全部"), QString(), dayNumber(2026, 12, 1), dayNumber(2026, 12, 14), 50); },
         "蔬菜农药残留检测结果汇总表 2026-12-01 至 2026-12-14"},
        {[&] { TShowReport::ShowCheckStatUnit(QStringLiteral("全部"), QString(), -700000, -700000, 50); },
         "被检单位蔬菜农药残留检测结果汇总表"},
    };
    // The count is taken before each call, so a call that opens no report, or more than one, fails
    // at once; the presenter's texts show any message the call showed instead.
    for (const auto &c : cases) {
        const qsizetype before = viewer.reports.size();
        c.print();
        ASSERT_EQ(viewer.reports.size(), before + 1) << c.job << " " << presenter.texts().join('|').toStdString();
        EXPECT_EQ(viewer.last().jobName(), QString::fromUtf8(c.job));
    }
}

// One batch of two rows makes one report, named after its first number and counted as two.
TEST_F(ReportsTest, ThePreviewPrintsUnderTheJobName)
{
    TShowReport::BatchPrintCheckResult({"specials", "RecheckNo"}, {{"白菜", "2512001"}, {"芹菜", "2512002"}});
    ASSERT_EQ(viewer.reports.size(), 1);
    PreparedReport report = viewer.last();
    // The preview sets its printer's document name from the prepared report, before anything is
    // printed.
    TfrmReportPreview preview(report);
    EXPECT_EQ(preview.printer()->docName(), QStringLiteral("检测结果报表 2512001等2份"));

    // What a PDF printer makes of the job: the document's title.
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    // The check of the name inside a PDF needs poppler's pdfinfo; without it only the document
    // name above is checked.
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    const QString pdf = path(QStringLiteral("TMP/job.pdf"));
    // Sending the preview's own printer to a PDF file keeps the job name it already set.
    preview.printer()->setOutputFormat(QPrinter::PdfFormat);
    preview.printer()->setOutputFileName(pdf);
    ASSERT_TRUE(preview.printReport());
    QProcess info;
    // With -enc UTF-8, pdfinfo prints the Chinese title as UTF-8, which fromUtf8 then reads back.
    info.start(pdfinfo, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString shown = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo pads its labels to a fixed width, so the whole line is matched; the two pages go
    // with the two rows of the batch.
    EXPECT_TRUE(shown.contains(QStringLiteral("Title:           检测结果报表 2512001等2份"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Pages:           2"))) << shown.toStdString();
}
