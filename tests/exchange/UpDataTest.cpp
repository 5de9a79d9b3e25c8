/*
 * Drives the second-server upload thread TUpData against a loopback SOAP server and checks three
 * things: what reaches that server, what the thread reports, and what it marks in the database.
 * Each test seeds result or food-check rows and scripts the DrTCheckUpLoad reply. It then calls
 * run, which builds the thread from SecondServerUpload::Select, collects its done, row and failure
 * callbacks into a Reports, and waits for the upload to end. In these tests a reply of success 0
 * is an acceptance and success 1 a refusal. Accepted rows show up in the second server's marks,
 * while the sent ids stay empty.
 */
#include "exchange/CertificateRefusal.h"
#include "exchange/SentMarks.h"
#include "exchange/UpData.h"
#include "foundation/settings/AppError.h"
#include "foundation/settings/MyReg.h"
#include "tests/exchange/SecondServerFixture.h"

#include <QPointer>
#include <QSet>

using Reply = LoopbackSoapServer::Reply;

namespace {
// Everything one run reported, in the order the callbacks fired; failures and refusals grow
// together, one entry for each failure callback.
struct Reports {
    QList<int> done;
    int rows = 0;
    // True for a failure whose call ran past the time limit, false for any other failure.
    QList<bool> failures;
    QStringList refusals;  // the certificate refusals the failures carried
};
}  // namespace

class UpDataTest : public SecondServerTest
{
protected:
    // Runs the second-server upload of a caller's selection to its end.
    Reports run(const QString &caller, int mode, const QString &where, const QVariantList &values,
                const QStringList &keys, const std::function<void(TUpData &)> &started = {})
    {
        // The callbacks capture this shared pointer, so the Reports stays alive for as long as any
        // of them is held.
        auto out = std::make_shared<Reports>();
        // Select turns the caller's form name, mode, condition with its bound values, and the
        // carried keys into the upload's work; it throws AppError for callers it has no query for.
        auto *thread = new TUpData(SecondServerUpload::Select(caller, mode, where, values, keys));
        thread->SetOnDone([out](int code) { out->done << code; });
        thread->SetOnRowDone([out] { ++out->rows; });
        thread->SetOnFailure([out](bool timedOut, const QString &refusal) {
            out->failures << timedOut;
            out->refusals << refusal;
        });
        thread->start();
        // The hook runs only after start, so a test can keep a handle to the running thread, as
        // the interruption test does.
        if (started)
            started(*thread);
        // Returns once the fixture sees the upload finished, so the copy returned below holds
        // every report.
        waitForUploads();
        return *out;
    }
};

TEST_F(UpDataTest, SendsTheCarriedRowsNewestFirstAndKeepsItsOwnMarkOfEachAcceptedRow)
{
    // Six rows, five of them carried; the one already sent is skipped. Of the remaining four,
    // newest first: the 49.9 row, the row with the middle date, the 60 row, and the row whose date
    // becomes text.
    const QString old = addResult(QStringLiteral("2024-05-08 10:00:00"), 60);
    const QString refused = addResult(QStringLiteral("2024-05-09 10:00:00"), 20);
    const QString undated = addResult(QStringLiteral("2024-05-07 10:00:00"), 20);
    const QString newest = addResult(QStringLiteral("2024-05-10 08:00:00"), 49.9);
    const QString notCarried = addResult(QStringLiteral("2024-05-10 08:30:00"), 10);
    const QString sent = addResult(QStringLiteral("2024-05-06 10:00:00"), 10, 1);  // not among the unsent rows
    // The date check of the table refuses an unreadable date; such a row reaches the upload as a text all the same.
    exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    exec(QStringLiteral("UPDATE T_VRESULT SET TIMEDO = 'gestern' WHERE VRESULTID = ?"), {undated});
    exec(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    // The second call is refused; a row added while the upload runs is not among the carried keys.
    int calls = 0;
    // calls counts every DrTCheckUpLoad request; newest first, the second one carries the
    // middle-date row, and only it gets success 1.
    server->on(QStringLiteral("DrTCheckUpLoad"), [&](const LoopbackSoapServer::Call &) {
        if (++calls == 1)
            addResult(QStringLiteral("2024-05-10 08:59:00"), 10);
        return Reply::text(calls == 2 ? QStringLiteral("<result><success>1</success></result>")
                                      : QStringLiteral("<result><success>0</success></result>"));
    });
    // Log entries are counted before the run, so logCategories sees only what the upload writes.
    const int logs = Mylog::ReadLast(2000).size();

    const Reports r = run(QStringLiteral("FrmStatistics"), 0, QString(), {}, {old, refused, undated, newest, sent});

    EXPECT_EQ(r.done, QList<int>{0});
    // Four carried unsent rows are counted, yet only three documents arrive: the row with the text
    // date is counted without being sent.
    EXPECT_EQ(r.rows, 4);
    EXPECT_TRUE(r.failures.isEmpty());
    const QStringList docs = documents();
    ASSERT_EQ(docs.size(), 3);
    // Newest first: docs[0] is the 49.9 row, judged 合格 with standard 1, and docs[2] is the oldest
    // sent, the 60 row, judged 不合格.
    EXPECT_TRUE(docs[0].contains(QStringLiteral("<check_date>2024-05-10</check_date>")));
    EXPECT_TRUE(docs[0].contains(QStringLiteral("<check_value>49.9</check_value><check_standard>1</check_standard>"
                                                "<check_analysis>合格</check_analysis>")));
    EXPECT_TRUE(docs[0].startsWith(QStringLiteral("<check_data_info><check_site_code>S-2</check_site_code>")));
    EXPECT_TRUE(docs[1].contains(QStringLiteral("<check_date>2024-05-09</check_date>")));
    EXPECT_TRUE(docs[2].contains(QStringLiteral("<check_analysis>不合格</check_analysis>")));
    // The second server's acceptance counts as no sending of the row.
    EXPECT_TRUE(sentIds().isEmpty());
    // Only the accepted rows are marked; the refused row and the row that produced no document are
    // not.
    EXPECT_EQ(secondServerMarks(), (QStringList{old, newest}));
    EXPECT_EQ(logCategories(logs), QStringList{QStringLiteral("UpdateUpState")});
    // The service description is fetched once for the whole run.
    EXPECT_EQ(server->descriptionFetches(), 1);
    Q_UNUSED(notCarried)
}

TEST_F(UpDataTest, AFailedCallEndsTheRun)
{
    const QStringList keys{addResult(QStringLiteral("2024-05-10 08:00:00"), 10),
                           addResult(QStringLiteral("2024-05-10 07:00:00"), 10)};
    using Script = LoopbackSoapServer::Script;
    // Two ways a call can fail: a SOAP fault, and a connection the server closes without
    // answering.
    const QList<QPair<const char *, Script>> failures{
        {"fault", [](const auto &) { return Reply::faultWith(QStringLiteral("busy")); }},
        {"connection closed", [](const auto &) { return Reply::close(); }},
    };
    for (const auto &[name, script] : failures) {
        SCOPED_TRACE(name);
        // Clearing the calls keeps one case's documents out of the next case's checks.
        server->clearCalls();
        server->on(QStringLiteral("DrTCheckUpLoad"), script);
        const int logs = Mylog::ReadLast(2000).size();
        const Reports r = run(QStringLiteral("FrmStatistics"), 0, QString(), {}, keys);
        // One failure, not a timeout, and no done code: the failed call stops the run instead of
        // going on to the older row.
        EXPECT_EQ(r.failures, QList<bool>{false});
        EXPECT_TRUE(r.done.isEmpty());
        EXPECT_EQ(r.rows, 0);
        // Only the newest row was tried (a closed connection may be tried again by the network layer).
        const QStringList docs = documents();
        EXPECT_FALSE(docs.isEmpty());
        EXPECT_EQ(QSet<QString>(docs.begin(), docs.end()).size(), 1);
        // The failure is logged under ThirdPartyUpData and nothing else is logged.
        EXPECT_EQ(logCategories(logs), QStringList{QStringLiteral("ThirdPartyUpData")});
    }
    EXPECT_TRUE(sentIds().isEmpty());
    EXPECT_TRUE(secondServerMarks().isEmpty());
}

TEST_F(UpDataTest, ACallBeyondTheLimitIsATimeOut)
{
    // A 200 ms limit against a reply delayed by 20000 ms forces the call past the limit, which the
    // failure callback reports as true.
    MyReg::WriteString(QStringLiteral("WebService"), QStringLiteral("SecondServiceCallLimitMs"), false,
                       QStringLiteral("200"));
    const QString key = addResult(QStringLiteral("2024-05-10 08:00:00"), 10);
    server->once(QStringLiteral("DrTCheckUpLoad"),
                 Reply::text(QStringLiteral("<success>0</success>")).after(20000));
    const Reports r = run(QStringLiteral("FrmStatistics"), 0, QString(), {}, {key});
    EXPECT_EQ(r.failures, QList<bool>{true});
    EXPECT_TRUE(secondServerMarks().isEmpty());
}

TEST_F(UpDataTest, AnInterruptedRunFinishesTheRowInFlightAndStops)
{
    QStringList keys;
    for (int i = 0; i < 5; ++i)
        keys << addResult(QStringLiteral("2024-05-10 08:0%1:00").arg(i), 10);
    // QPointer becomes null if the thread object is deleted, and the handler checks it before use.
    QPointer<TUpData> thread;
    // The first request asks the thread to stop, yet its accepted reply still counts: that row is
    // marked and no later row is sent.
    server->on(QStringLiteral("DrTCheckUpLoad"), [&](const LoopbackSoapServer::Call &) {
        if (thread)
            thread->requestInterruption();
        return Reply::text(QStringLiteral("<success>0</success>"));
    });
    const Reports r = run(QStringLiteral("FrmStatistics"), 0, QString(), {}, keys, [&](TUpData &t) { thread = &t; });
    EXPECT_EQ(documents().size(), 1);
    EXPECT_EQ(secondServerMarks(), QStringList{keys.last()});  // the newest
    // An interrupted run reports no done code.
    EXPECT_TRUE(r.done.isEmpty());
}

TEST_F(UpDataTest, AThresholdThatIsNoNumberSendsNothingAndReportsNothing)
{
    // The value holds a letter O, not a zero, so the threshold is no number; the run ends before
    // any request and with no callback at all.
    MyReg::WriteString(QStringLiteral("CheckPesticideOptions"), QStringLiteral("RateNow"), false, QStringLiteral("5O"));
    const QString key = addResult(QStringLiteral("2024-05-10 08:00:00"), 10);
    const Reports r = run(QStringLiteral("FrmStatistics"), 0, QString(), {}, {key});
    EXPECT_TRUE(r.done.isEmpty());
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_EQ(r.rows, 0);
    EXPECT_TRUE(documents().isEmpty());
}

TEST_F(UpDataTest, FoodCheckRowsOfTheCallersConditionOnePerItem)
{
    // F2 belongs to another checker, and F3 matches the condition but is not carried, so only F1
    // remains, with its two items.
    exec(QStringLiteral("INSERT INTO T_FoodCheck (FoodCheckID, CheckType, BillNo, SampleName, CheckUser, CheckDate, "
                        "LittleKind, Company, VerdictID, BatchNo, Producer) VALUES "
                        "('{F1}', 1, 'J1', '猪肉', 'O''Neil', '2024-05-09 10:00:00', '畜肉', '肉联厂', 1, 'B1', 'P'), "
                        "('{F2}', 1, 'J2', '牛肉', '李四', '2024-05-10 10:00:00', '畜肉', '肉联厂', 2, 'B2', 'P'), "
                        "('{F3}', 1, 'J3', '羊肉', 'O''Neil', '2024-05-10 11:00:00', '畜肉', '肉联厂', 1, 'B3', 'P')"));
    exec(QStringLiteral("INSERT INTO T_FoodCheckItem (FoodCheckItemID, FoodCheckID, CheckProject, ResultValue) VALUES "
                        "('i1', '{F1}', '瘦肉精', '阴性'), ('i2', '{F1}', '莱克多巴胺', '0.5'), "
                        "('i3', '{F2}', '瘦肉精', '阳性'), ('i4', '{F3}', '瘦肉精', '阴性')"));
    // The caller's condition with a quote in its value; F3 was not in the first package.
    const Reports r = run(QStringLiteral("FrmQueryCheckOthers"), 1, QStringLiteral(" where CheckUser = ?"),
                          {QStringLiteral("O'Neil")}, {QStringLiteral("{F1}"), QStringLiteral("{F2}")});
    // F1's two items give two rows and two documents, in item order: i1, then i2.
    EXPECT_EQ(r.rows, 2);
    const QStringList docs = documents();
    ASSERT_EQ(docs.size(), 2);
    for (const QString &d : docs) {
        // Both documents repeat the parent's fields: the checker as site name and as checker, its
        // bill number as sample number, and its verdict id as analysis.
        EXPECT_TRUE(d.contains(QStringLiteral("<check_site_name>O'Neil</check_site_name><checker>O'Neil</checker >")));
        EXPECT_TRUE(d.contains(QStringLiteral("<sample_no>J1</sample_no>")));
        EXPECT_TRUE(d.contains(QStringLiteral("<check_analysis>1</check_analysis>")));
    }
    EXPECT_TRUE(docs[0].contains(QStringLiteral("<check_value>阴性</check_value>")));
    EXPECT_TRUE(docs[1].contains(QStringLiteral("<check_value>0.5</check_value>")));
    // Each item is a document of its own to the second server.
    EXPECT_EQ(secondServerMarks(QStringLiteral("T_FoodCheck")),
              (QStringList{QStringLiteral("{F1}/i1"), QStringLiteral("{F1}/i2")}));
    // The marks go to the second server's own record; the table's sent id stays untouched.
    EXPECT_TRUE(sentIds(QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID")).isEmpty());

    // Select refuses callers it has no query for by throwing AppError.
    EXPECT_THROW(SecondServerUpload::Select(QStringLiteral("FrmQueryGCCheck"), 0, {}, {}, {}), AppError);
    EXPECT_THROW(SecondServerUpload::Select(QStringLiteral("frmQueryStatDaily"), 0, {}, {}, {}), AppError);
}

TEST_F(UpDataTest, DocumentsTheSecondServerTookAreNotSentToItAgain)
{
    // Results over more than one batch of rows, the newest last; the first document of the second batch is refused.
    const int count = TUpData::BatchRows + 2;
    // A recursive CTE inserts count rows; row i gets minute i of the day, trace code BCi and
    // sample Si, so a larger i is a newer row.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                        "INSERT INTO T_VRESULT (SpecialsID, UserID, CHECKUNIT, RATE, TIMEDO, BARCODE, SampleNo) "
                        "SELECT '010101', 'U1', '检测站', 10, printf('2024-05-09 %02d:%02d:00', i / 60, i % 60), "
                        "'BC' || i, 'S' || i FROM n"),
         {count});
    // Keys are read in VRESULTID order, which here follows insertion, so keys[i-1] is row BCi.
    const QStringList keys = db().GetValueList(QStringLiteral("select VRESULTID from T_VRESULT order by VRESULTID"),
                                               QStringLiteral("VRESULTID"));
    ASSERT_EQ(keys.size(), count);
    int calls = 0;
    // Request number BatchRows + 1, the first of the second batch, gets success 1 and is refused.
    server->on(QStringLiteral("DrTCheckUpLoad"), [&](const LoopbackSoapServer::Call &) {
        return Reply::text(++calls == TUpData::BatchRows + 1 ? QStringLiteral("<success>1</success>")
                                                             : QStringLiteral("<success>0</success>"));
    });
    // Reads the text between the first pair of trace_code tags of each captured document.
    const auto traceCodes = [this] {
        QStringList out;
        for (const QString &d : documents())
            out << d.section(QStringLiteral("<trace_code>"), 1).section(QStringLiteral("</trace_code>"), 0, 0);
        return out;
    };

    const Reports first = run(QStringLiteral("FrmStatistics"), 0, QString(), {}, keys);

    EXPECT_EQ(first.done, QList<int>{0});
    EXPECT_EQ(first.rows, count);
    QStringList newestFirst;
    for (int i = count; i >= 1; --i)
        newestFirst << QStringLiteral("BC%1").arg(i);
    EXPECT_EQ(traceCodes(), newestFirst);
    // Newest first, request BatchRows + 1 carries BC(count - BatchRows), that is BC2, which is
    // keys[1]. With a BatchRows of 3, count is 5, the requests send BC5, BC4, BC3, BC2, BC1, and
    // the fourth is refused.
    const QString refused = keys[count - TUpData::BatchRows - 1];
    QStringList taken = keys;
    taken.removeOne(refused);
    EXPECT_EQ(secondServerMarks(), taken);
    EXPECT_EQ(server->descriptionFetches(), 1);  // once for the whole upload, not once a row

    server->clearCalls();
    // A second run over the same keys sends only the row never accepted, and rows counts just that
    // one.
    const Reports second = run(QStringLiteral("FrmStatistics"), 0, QString(), {}, keys);
    EXPECT_EQ(second.done, QList<int>{0});
    EXPECT_EQ(second.rows, 1);
    EXPECT_EQ(traceCodes(), QStringList{QStringLiteral("BC%1").arg(count - TUpData::BatchRows)});
    EXPECT_EQ(secondServerMarks(), keys);
    EXPECT_TRUE(sentIds().isEmpty());
}

TEST_F(UpDataTest, ARefusedCertificateIsToldWithItsReason)
{
    const QString key = addResult(QStringLiteral("2024-05-10 08:00:00"), 10);
    const auto tls = LoopbackSoapServer::Tls::SelfSigned(path(QStringLiteral("tls")), QStringLiteral("127.0.0.1"));
    ASSERT_FALSE(tls.certificate.isEmpty());
    const LoopbackSoapServer secure(tls);
    setSecondServer(secure);
    const int logs = Mylog::ReadLast(2000).size();

    const Reports r = run(QStringLiteral("FrmStatistics"), 0, QString(), {}, {key});

    // A certificate refusal is a failure but not a timeout; its text carries the cause that
    // CertificateRefusal gives for a self-signed certificate.
    EXPECT_EQ(r.failures, QList<bool>{false});
    ASSERT_EQ(r.refusals.size(), 1);
    EXPECT_TRUE(r.refusals[0].startsWith(QStringLiteral("服务器的证书被拒绝")));
    EXPECT_TRUE(r.refusals[0].contains(CertificateRefusal::CauseText(CertificateRefusal::Cause::SelfSigned)));
    EXPECT_EQ(logCategories(logs), QStringList{QStringLiteral("ThirdPartyUpData")});
    EXPECT_TRUE(Mylog::ReadLast(0).value(0).message.contains(QStringLiteral("self-signed"), Qt::CaseInsensitive));
    // No request reached the server.
    EXPECT_TRUE(secure.calls().isEmpty());
    EXPECT_TRUE(secondServerMarks().isEmpty());
}
