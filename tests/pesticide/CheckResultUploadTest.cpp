/*
 * Checks how a saved check result leaves for the server: as an XML document per row through
 * ImportCheckData, with its rechecks, and, when the server refuses the XML, as a package file sent
 * in chips to the file service. A row is marked sent (ISSEND, UPLOADDATE) only after the server
 * took it. A failure leaves a notice in the task window only while that window is open. The
 * fixture turns auto upload on, so a plain save starts the upload, and clears the window registry
 * before and after each test so a registered task window cannot leak between tests. The upload
 * runs off the test thread, so results are awaited by polling the table.
 */
#include "tests/pesticide/CheckResultFixture.h"

#include "pesticide/CheckResultEntry.h"
#include "pesticide/CheckResultUpload.h"

#include "exchange/DataTransThread.h"
#include "foundation/shell/TaskNoticeReceiver.h"
#include "foundation/shell/WindowRegistry.h"
#include "tests/support/UploadTimes.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using Reply = LoopbackSoapServer::Reply;

namespace {
// Plays the check-task window's notice list.
class TaskWindow : public QObject, public TaskNoticeReceiver
{
    Q_OBJECT
public:
    // Each notice is kept as title, colon, text, so a test can compare whole notices as plain
    // strings.
    QStringList items;
    void AddTaskItem(const QString &title, const QString &text) override { items << title + QLatin1Char(':') + text; }
};
}  // namespace

class CheckResultUploadTest : public CheckResultTest
{
protected:
    void SetUp() override
    {
        CheckResultTest::SetUp();
        // An empty station id stops every server call (see the last test), so the fixture sets
        // one; tests that drive the upload by hand turn AutoUpload back to "N".
        setOption("System", "MyRegID", QStringLiteral("S0001"));
        setOption("System", "MyRegPwd", QStringLiteral("pw"));
        setOption("SystemOptions", "AutoUpload", QStringLiteral("Y"));
        WindowRegistry::instance().clear();
    }
    void TearDown() override
    {
        WindowRegistry::instance().clear();
        CheckResultTest::TearDown();
    }
    // Saves a new typed-in result and returns its key.
    QString save()
    {
        TCheckResultEntry entry;
        entry.Create();
        entry.SetProviderKind(2);
        entry.values.rate = QStringLiteral("30.00");
        entry.values.threshold = QStringLiteral("50.00");
        // The GUID is set before Save so the caller can find the row afterwards and point rechecks
        // at it.
        const QString guid = entry.values.guid = MyApp::NewGuidString();
        // SavedStayOpen is the outcome of a save that succeeded; any other value fails the test
        // but still returns the GUID.
        EXPECT_EQ(entry.Save(), TCheckResultEntry::SaveOutcome::SavedStayOpen);
        return guid;
    }
    void addRecheck(const QString &of)
    {
        // The recheck row points at the saved result through RecheckNo, so an upload of that
        // result carries two rows.
        exec(QStringLiteral("INSERT INTO T_VRESULT (SpecialsID, RATE, TIMEDO, VResultGUID, RecheckNo) VALUES "
                            "('010101', 20, '2026-03-05 09:00:00', '{R}', ?)"),
             {of});
    }
    bool waitSent(int rows)
    {
        // Polls the table because sending and marking happen on another thread; gives false after
        // 15 s without the expected count.
        return QTest::qWaitFor(
            [&] { return scalar(QStringLiteral("select count(*) from T_VRESULT where ISSEND = 1")).toInt() == rows; },
            15000);
    }
};

TEST_F(CheckResultUploadTest, SavedRowAndItsRechecksGoAsXml)
{
    server->on(QStringLiteral("ImportCheckData"), [](const auto &) { return Reply::integer(1); });
    // With auto upload off, save() starts nothing, so the empty call list below shows that only
    // the explicit AutoUpload sends.
    setOption("SystemOptions", "AutoUpload", QStringLiteral("N"));
    const QString guid = save();
    addRecheck(guid);
    EXPECT_TRUE(server->calls(QStringLiteral("ImportCheckData")).isEmpty());

    CheckResultUpload::AutoUpload(guid);
    // Nothing is written to the rows before the server took them; each document carries the time it was sent.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_VRESULT where UPLOADDATE is null")), QStringLiteral("2"));
    ASSERT_TRUE(waitSent(2));
    // Both rows get the same upload time, and each document checked below carries that same time
    // in its UPLOADDATE element.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_VRESULT where UPLOADDATE = '2026-03-05 09:08:07'")),
              QStringLiteral("2"));
    const auto calls = server->calls(QStringLiteral("ImportCheckData"));
    // One call per row: the saved result and its recheck.
    ASSERT_EQ(calls.size(), 2);
    for (const auto &call : calls)
        EXPECT_TRUE(call.params.value(QStringLiteral("ACheckData"))
                        .contains(QStringLiteral("<UPLOADDATE>2026-03-05 09:08:07</UPLOADDATE>")));
}

// A result sent before and uploaded again: the document refused, then its package too. Its upload time and every
// other stays as it was.
TEST_F(CheckResultUploadTest, AFailedUploadLeavesEveryUploadTimeAsItWas)
{
    setOption("SystemOptions", "AutoUpload", QStringLiteral("N"));
    server->on(QStringLiteral("ImportCheckData"), [](const auto &) { return Reply::integer(-1); });
    server->indexResult = 1;
    const QString guid = save();
    addRecheck(guid);
    // The saved row is marked as sent earlier with a time of its own, so the test checks that an
    // existing time is kept, not only that nulls stay null.
    exec(QStringLiteral("UPDATE T_VRESULT SET ISSEND = 1, UPLOADDATE = '2026-03-05 08:28:35' WHERE VResultGUID = ?"),
         {guid});
    const QStringList before = StoredUploadTimes();

    CheckResultUpload::AutoUpload(guid);
    // The wait ends once the package step has asked the file service for an index and every
    // transfer thread has finished, that is, once the fallback ran to its end.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !server->calls(QStringLiteral("GetFileIndex")).isEmpty() && DataTransThread::Instances == 0; },
        15000));
    // Delivers signals queued by the finished threads before the stored times are compared.
    QCoreApplication::processEvents();
    // Both rows were first tried as XML before the package fallback.
    EXPECT_EQ(server->calls(QStringLiteral("ImportCheckData")).size(), 2);
    EXPECT_EQ(StoredUploadTimes(), before);
}

TEST_F(CheckResultUploadTest, SaveStartsTheUploadAfterItsCommit)
{
    server->on(QStringLiteral("ImportCheckData"), [](const auto &) { return Reply::integer(1); });
    // Auto upload is on from SetUp, so the save alone must lead to a sent row.
    save();
    ASSERT_TRUE(waitSent(1));
}

TEST_F(CheckResultUploadTest, FailedXmlFallsBackToAPackage)
{
    // The server refuses every document, so the row can reach ISSEND only through the package.
    server->on(QStringLiteral("ImportCheckData"), [](const auto &) { return Reply::integer(-1); });
    const QString guid = save();
    ASSERT_TRUE(waitSent(1));
    // The package went in chips to the file service; its file stays in datatrans/.
    const QStringList packages = QDir(path(QStringLiteral("datatrans"))).entryList({QStringLiteral("UDF*.txt")});
    ASSERT_EQ(packages.size(), 1);
    // UDF followed by 260305090807, which is the upload time 2026-03-05 09:08:07 written as
    // yyMMddhhmmss.
    EXPECT_TRUE(packages[0].startsWith(QStringLiteral("UDF260305090807")));
    const QByteArray package = readFile(QStringLiteral("datatrans/") + packages[0]);
    // The server joins the chips it received under the file's base name; the result must equal the
    // file byte for byte.
    EXPECT_EQ(server->assembled(QFileInfo(packages[0]).completeBaseName()), package);
    // The package carries the saved row.
    EXPECT_TRUE(package.contains("\r\n" + scalar(QStringLiteral("select VRESULTID from T_VRESULT where VResultGUID = ?"),
                                        {guid}).toUtf8() + '\x14'));
}

TEST_F(CheckResultUploadTest, PackageMarksOnlyThePackedRowsAndNeverLoops)
{
    setOption("SystemOptions", "AutoUpload", QStringLiteral("N"));
    const QString guid = save();
    addRecheck(guid);
    const QString first = scalar(QStringLiteral("select min(VRESULTID) from T_VRESULT"));
    // Success with only the first id: the recheck row, though linked to the same GUID, stays
    // unsent.
    CheckResultUpload::PackageUploadFinished(1, guid, {first});
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(VRESULTID) from T_VRESULT where ISSEND = 1")), first);

    TaskWindow tasks;
    // Registers the test object as the open task window, so failure notices land in items.
    WindowRegistry::instance().markOpen(WindowKind::CheckTask, &tasks);
    // A package that fails, even with the XML upload's code, only leaves the notice.
    CheckResultUpload::PackageUploadFinished(-999, guid, {first});
    CheckResultUpload::UploadFinished(-1, guid);
    const QString notice = QStringLiteral("上传提示:有检测数据上传失败，请检查系统设置后手动上传！");
    // One identical notice per failure, whatever the code; no package file shows a failure does
    // not start another upload.
    EXPECT_EQ(tasks.items, (QStringList{notice, notice}));
    EXPECT_TRUE(QDir(path(QStringLiteral("datatrans"))).entryList({QStringLiteral("UDF*.txt")}).isEmpty());
    WindowRegistry::instance().markClosed(WindowKind::CheckTask, &tasks);
    // Without the task window nothing is shown.
    CheckResultUpload::UploadFinished(-101, guid);
    EXPECT_EQ(tasks.items.size(), 2);
}

TEST_F(CheckResultUploadTest, WithoutStationIdNothingIsSent)
{
    // An empty station id must stop the upload before any server call.
    setOption("System", "MyRegID", QString());
    const QString guid = save();
    // The short wait gives an upload that would wrongly start time to reach the server.
    QTest::qWait(50);
    // Any recorded call at all fails the test, naming its operation and path.
    for (const auto &call : server->calls())
        ADD_FAILURE() << call.operation.toStdString() << " " << call.path.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_VRESULT where UPLOADDATE is null")), QStringLiteral("1"));
}

#include "CheckResultUploadTest.moc"
