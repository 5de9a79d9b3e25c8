/*
 * Runs the check-kind download worker TAniMoniDownThread against a loopback SOAP server. It checks
 * what the worker leaves in CheckKind, which done codes and progress it reports, and whether
 * CheckKindNotifier announces a replacement. A readable, storable document replaces the whole
 * table and announces once. Each refused document leaves the one prior row untouched, reports a
 * single code and logs TransExecuteError. A separate test bounds the parser ReadCheckKinds by
 * element count.
 */
#include "exchange/AniMoniDownThread.h"
#include "exchange/UploadCodes.h"
#include "foodcheck/CheckKindNotifier.h"
#include "foodcheck/CheckKindStore.h"
#include "tests/exchange/DownloadFixture.h"

#include <QSignalSpy>

using Reply = LoopbackSoapServer::Reply;

namespace {
// The tag names differ in case (checkkindno vs CheckKindNo), the first kind has an empty OkName,
// the second has no FailName, and a name holds an escaped ampersand. The tests expect the tags
// matched either way, the missing names filled with 合格/不合格 and the entity decoded.
const QString TwoKinds = QStringLiteral(
    "<CheckKinds>"
    "<Kind><checkkindno>01</checkkindno><CheckKindName>禽流感</CheckKindName><OkName></OkName><FailName>阳性</FailName>"
    "<Depth>1</Depth></Kind>"
    "<Kind><CheckKindNo>02</CheckKindNo><CheckKindName>口蹄疫 &amp; 其他</CheckKindName><OkName>阴性</OkName></Kind>"
    "</CheckKinds>");
}  // namespace

class CheckKindDownloadTest : public DownloadTest
{
protected:
    struct Outcome {
        QList<int> codes;
        QList<QPair<int, int>> progress;
    };
    // Queues one answer, runs a fresh worker to its end and collects every done code and progress
    // pair. Capturing out by reference holds only because runToEnd waits for the worker and
    // processes what it posted before returning.
    Outcome download(const Reply &answer)
    {
        server->once("ExportCheckKindData", answer);
        Outcome out;
        auto *thread = new TAniMoniDownThread(std::make_shared<CheckKindStore>());
        thread->SetOnDone([&out](int code) { out.codes << code; });
        thread->SetOnProgress([&out](int done, int total) { out.progress << qMakePair(done, total); });
        runToEnd(thread);
        return out;
    }
    // Every stored kind as number:name, joined by |.
    QString kinds() { return db().Scalar("select group_concat(CheckKindNo || ':' || CheckKindName, '|') from CheckKind"); }
};

TEST_F(CheckKindDownloadTest, ReplacesTheKindsAndAnnounces)
{
    db().ExecSQL("insert into CheckKind (CheckKindNo, CheckKindName) values ('99', '旧')", true);
    QSignalSpy announced(&CheckKindNotifier::instance(), &CheckKindNotifier::CheckKindsReplaced);
    const Outcome out = download(Reply::text(TwoKinds));
    EXPECT_EQ(out.codes, QList<int>{0});
    // Progress is reported once per stored kind, as (done, total).
    EXPECT_EQ(out.progress, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(kinds(), "01:禽流感|02:口蹄疫 & 其他");
    EXPECT_EQ(db().Scalar("select OkName || FailName || Depth from CheckKind where CheckKindNo = '01'"), "合格阳性1");
    EXPECT_EQ(db().Scalar("select OkName || FailName from CheckKind where CheckKindNo = '02'"), "阴性不合格");
    // The request carries fixed UserID, Password and Version values, not the MyRegID S01 that the
    // fixture stores.
    const auto call = server->calls("ExportCheckKindData").value(0);
    EXPECT_EQ(call.params.value("UserID"), "holvin");
    EXPECT_EQ(call.params.value("Password"), "7p4w9h");
    EXPECT_EQ(call.params.value("Version"), "10.03.560");
}

// Nothing is half-replaced: a document that cannot be read or stored leaves the table as it was.
TEST_F(CheckKindDownloadTest, RefusedDocumentsLeaveTheTable)
{
    db().ExecSQL("insert into CheckKind (CheckKindNo, CheckKindName) values ('99', '旧')", true);
    QSignalSpy announced(&CheckKindNotifier::instance(), &CheckKindNotifier::CheckKindsReplaced);
    struct Case {
        QString name;
        Reply answer;
        int code;
    };
    // The first three fail only when stored and give NotStored: an unknown column, a number wider
    // than its column, and text in a numeric column. The rest fail while reading and give
    // CheckKindsUnreadable: non-XML, cut XML, a nested element, a declared entity, a SOAP fault or
    // a dropped connection.
    const QList<Case> cases{
        {"unknown column", Reply::text("<a><k><CheckKindNo>1</CheckKindNo><Colour>red</Colour></k></a>"),
         UploadCode::NotStored},
        {"too wide", Reply::text("<a><k><CheckKindNo>12345678901</CheckKindNo></k></a>"), UploadCode::NotStored},
        {"no number", Reply::text("<a><k><CheckKindNo>1</CheckKindNo><Sort>x</Sort></k></a>"), UploadCode::NotStored},
        {"not XML", Reply::text("kinds: none"), UploadCode::CheckKindsUnreadable},
        {"cut", Reply::text("<a><k><CheckKindNo>1</CheckKindNo>"), UploadCode::CheckKindsUnreadable},
        {"an element below a column", Reply::text("<a><k><CheckKindNo><b>1</b></CheckKindNo></k></a>"),
         UploadCode::CheckKindsUnreadable},
        {"entity declared", Reply::text("<!DOCTYPE a [<!ENTITY e \"x\">]><a><k><CheckKindNo>&e;</CheckKindNo></k></a>"),
         UploadCode::CheckKindsUnreadable},
        {"fault", Reply::faultWith("down"), UploadCode::CheckKindsUnreadable},
        {"dropped", Reply::close(), UploadCode::CheckKindsUnreadable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const Outcome out = download(c.answer);
        EXPECT_EQ(out.codes, QList<int>{c.code});
        EXPECT_EQ(kinds(), "99:旧");
        EXPECT_EQ(lastLog().category, "TransExecuteError");
    }
    // Across all nine cases no replacement was announced.
    EXPECT_EQ(announced.count(), 0);
}

TEST(CheckKindDocumentTest, BoundsOfTheDocument)
{
    QString many = QStringLiteral("<a>");
    // The root plus exactly MaxElements children already exceeds the limit, so the root counts
    // toward it, and the error text names the limit. A root with no children is a valid empty
    // list.
    for (int i = 0; i < TAniMoniDownThread::MaxElements; ++i)
        many += QStringLiteral("<k/>");
    many += QStringLiteral("</a>");
    QString error;
    EXPECT_FALSE(TAniMoniDownThread::ReadCheckKinds(many, &error));
    EXPECT_TRUE(error.contains(QString::number(TAniMoniDownThread::MaxElements))) << error.toStdString();
    const auto empty = TAniMoniDownThread::ReadCheckKinds(QStringLiteral("<a/>"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}
