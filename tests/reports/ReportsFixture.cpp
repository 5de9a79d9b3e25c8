/*
 * Sets up the report tests and gives them helpers. SetUp installs the recording viewer and opener,
 * a handler that counts terminate requests, and a link to the built library in the program folder;
 * TearDown takes the first three away again. The helpers run SQL on the program's own connection,
 * fill the check-result tables, and run a report on a background task. They also resolve the
 * library's exports from the file the bridge loaded, and call its start and exit with a host built
 * from whatever presenter, viewer and opener are installed at that moment.
 */
#include "tests/reports/ReportsFixture.h"

#include "foundation/settings/Clock.h"
#include "foundation/shell/ShowReport.h"
#include "platform/Presenter.h"
#include "platform/ReportBoundary.h"
#include "platform/ReportExport.h"
#include "tests/support/Tasks.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// Each call adds one entry to each of the three lists, so they stay in step. The false argument
// looks up the library's named connection without opening it, so the recorded flag shows the
// library's own state.
void RecordingViewer::preview(PreparedReport &report)
{
    reports.append(report);
    connectionOpen.append(QSqlDatabase::database(QStringLiteral("NORVEXreports"), false).isOpen());
    onMainThread.append(QThread::currentThread() == QCoreApplication::instance()->thread());
}

// The task reports indeterminate progress (-1, 0) before it runs `report`, and the held step stops
// it there. When the hold is never reached this returns false without cancelling or releasing.
// Otherwise the cancel is issued while the task is still held, so `report` starts only after the
// cancel has been requested.
bool ReportsTest::onWorker(const std::function<void()> &report, bool cancel)
{
    Tasks::HeldStep hold;
    BackgroundTask *task = BackgroundTask::Start(
        nullptr,
        [report](TaskControl &control) {
            control.progress(-1, 0);
            report();
        },
        {});
    if (!hold.waitHeld())
        return false;
    if (cancel)
        task->cancel();
    hold.release();
    return Tasks::WaitAll();
}

// The base SetUp runs first so that path() names the prepared program folder before the library
// link is made in it.
void ReportsTest::SetUp()
{
    ProgramFolderTest::SetUp();
    ReportViewer::install(&viewer);
    DocumentOpener::install(&opener);
    TShowReport::SetTerminateHandler([this] { ++terminateRequests; });
    installLibrary();
}

// The installed objects are cleared before the base TearDown so that nothing points at this
// fixture's viewer or opener after it is gone.
void ReportsTest::TearDown()
{
    ReportViewer::install(nullptr);
    DocumentOpener::install(nullptr);
    TShowReport::SetTerminateHandler({});
    ProgramFolderTest::TearDown();
}

// The old link is removed first because QFile::link does not replace an existing file.
void ReportsTest::installLibrary(const QString &file)
{
    const QString target = path(QStringLiteral("libNORVEXreports.so"));
    QFile::remove(target);
    ASSERT_TRUE(QFile::link(file, target));
}

// Each parameter is bound by position, so entry i fills the i-th placeholder. A failed ASSERT ends
// only this helper, not the calling test.
void ReportsTest::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db().adoConn());
    ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
}

// The three records differ on purpose: a has two items, b has one, and c has none and leaves
// producer, company and base number unset. Parameters follow the placeholders: ID, bill number,
// check type, sample, producer, company, base number, recheck number.
void ReportsTest::addFoodCheckRecords()
{
    exec(QStringLiteral("INSERT INTO T_CHECKUNIT (CheckUnitID, CheckUnit) VALUES ('U1', '城东检测站')"));
    const QString a = QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
    const QString b = QStringLiteral("{00000000-0000-0000-0000-00000000000B}");
    const QString c = QStringLiteral("{00000000-0000-0000-0000-00000000000C}");
    const QString insert = QStringLiteral(
        "INSERT INTO T_FoodCheck (FoodCheckID, FarmID, BillNo, CheckType, SampleName, Producer, Company, CheckUser, "
        "CheckDate, SONGJIANDATE, SONGJIANBASENUM, UseUnitID, RecheckNo, Assessor) VALUES (?, 'U1', ?, ?, ?, ?, ?, "
        "'张三', '2026-12-01 09:30:00', '2026-12-01', ?, 1, ?, '李四')");
    exec(insert, {a, QStringLiteral("J260001"), 1, QStringLiteral("大白菜"), QStringLiteral("绿源农场"),
                  QStringLiteral("城东市场"), QStringLiteral("20@1"), QStringLiteral("R-A")});
    exec(insert, {b, QStringLiteral("DXDL26120001"), 2, QStringLiteral("猪肉"), QStringLiteral("华南肉联"),
                  QStringLiteral("南门市场"), QStringLiteral("5"), QStringLiteral("R-B")});
    exec(insert, {c, QStringLiteral("J260003"), 1, QStringLiteral("芹菜"), QString(), QString(), QString(),
                  QStringLiteral("R-C")});
    const QString item = QStringLiteral(
        "INSERT INTO T_FoodCheckItem (FoodCheckItemID, FoodCheckID, CheckProject, CheckStandard, StandardValue, "
        "ResultValue, Unit, VerdictID) VALUES (?, ?, ?, 'GB/T 5009.199', '<=0.5', ?, 'mg/kg', ?)");
    exec(item, {QStringLiteral("i1"), a, QStringLiteral("有机磷"), QStringLiteral("0.1"), 1});
    exec(item, {QStringLiteral("i2"), a, QStringLiteral("氨基甲酸酯"), QStringLiteral("0.9"), 2});
    exec(item, {QStringLiteral("i3"), b, QStringLiteral("瘦肉精"), QStringLiteral("未检出"), 1});
}

QFunctionPointer ReportsTest::resolveExport(const char *name)
{
    // The bridge keeps the library mapped; this finds the same mapping.
    QLibrary lib(QFileInfo(TShowReport::LibraryPath()).canonicalFilePath());
    // With this hint, unload() on this object leaves the mapping in place. resolve yields nullptr
    // when loading fails or the symbol is missing.
    lib.setLoadHints(QLibrary::PreventUnloadHint);
    return lib.load() ? lib.resolve(name) : nullptr;
}

void ReportsTest::startLibrary()
{
    // The library's terminate requests are counted here, apart from terminateRequests, so a test
    // that calls an export directly does not change that count.
    static int terminations = 0;
    const ReportHost host{ReportBoundary::HostVersion, &Presenter::current(), ReportViewer::installed(),
                          DocumentOpener::installed(), [] { ++terminations; },
                          [] { return Clock::isFrozen() ? int64_t(Clock::now().toMSecsSinceEpoch()) : int64_t(-1); }};
    // When the start export is missing, start is skipped silently.
    if (auto start = reinterpret_cast<ReportLibraryStart>(resolveExport(ReportBoundary::StartName)))
        start(&host);
}

void ReportsTest::exitLibrary()
{
    if (auto exit = reinterpret_cast<ReportLibraryExit>(resolveExport(ReportBoundary::ExitName)))
        exit();
}

bool ReportsTest::pdfText(const PreparedReport &report, QString *text)
{
    // Without pdftotext the caller gets false and `text` is left as it was.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return false;
    const QString pdf = path(QStringLiteral("TMP/report.pdf"));
    QString error;
    EXPECT_TRUE(ReportExport::write(report, pdf, &error)) << error.toStdString();
    QProcess p;
    // "-enc UTF-8" matches the decoding below, and "-" sends the text to standard output. The
    // output is read even if the 30-second wait failed.
    p.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    *text = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}
