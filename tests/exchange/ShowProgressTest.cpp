/*
 * Runs ShowUploadProgress end to end against the fixture's loopback SOAP server. That server plays
 * both the first server, which receives the package file, and the second server, which receives
 * one document per row. Each test reads three outcomes: the messages the presenter showed, the
 * rows marked sent in the database (sentIds), and the second server's own marks and documents.
 * TfrmShowProgress::beforeExec is a static hook run before the window's modal loop, which lets a
 * test act from inside that loop. TearDown clears it so it cannot leak into the next test.
 */
#include "exchange/CertificateRefusal.h"
#include "exchange/SentMarks.h"
#include "exchange/UploadPackage.h"
#include "exchange/forms/ShowProgress.h"
#include "foundation/settings/MyReg.h"
#include "tests/exchange/SecondServerFixture.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

using Reply = LoopbackSoapServer::Reply;

class ShowProgressTest : public SecondServerTest
{
protected:
    void TearDown() override
    {
        TfrmShowProgress::beforeExec = nullptr;
        SecondServerTest::TearDown();
    }

    struct Package {
        QString file;
        QStringList keys;
    };
    // Reserves a new package path and writes the pesticide package for the rows the condition
    // selects. It keeps the keys the writer reports as packed, the only keys the window may later
    // mark.
    Package pesticidePackage(const QString &where, const QVariantList &values = {})
    {
        Package p;
        p.file = UploadPackage::NewPackagePath();
        p.keys = WritePesticidePackage(QStringLiteral("S-1"), QStringLiteral("pw1"), p.file, where, values).packedKeys;
        return p;
    }
    // Shows the window; `whenReady` runs once `ready` holds, inside the window's modal loop.
    void showWindow(const Package &p, const QString &caller, int mode = 0, const QString &where = {},
                    const QVariantList &values = {}, std::function<bool(TfrmShowProgress &)> ready = {},
                    std::function<void(TfrmShowProgress &)> whenReady = {})
    {
        // The hook starts a 5 ms poll owned by the window, so it dies with it; the first tick
        // where ready holds stops the poll and runs whenReady once.
        TfrmShowProgress::beforeExec = [ready, whenReady](TfrmShowProgress &w) {
            if (!ready)
                return;
            auto *poll = new QTimer(&w);
            poll->setInterval(5);
            QObject::connect(poll, &QTimer::timeout, &w, [&w, poll, ready, whenReady] {
                if (!ready(w))
                    return;
                poll->stop();
                whenReady(w);
            });
            poll->start();
        };
        // Blocks in the window's modal loop; the second server's file name is the package path
        // with ".second" added.
        ShowUploadProgress(p.file, p.file + QStringLiteral(".second"), where, values, mode, caller, p.keys);
        // Once the call returns, no window instance may remain.
        EXPECT_EQ(TfrmShowProgress::Instance(), nullptr);
    }
    // The first server files the package under the package file's base name, which is read back
    // here as its guid.
    QString guidOf(const Package &p) const { return QFileInfo(p.file).completeBaseName(); }
};

TEST_F(ShowProgressTest, BothServersDoneMarksTheCarriedRows)
{
    // Two unsent rows, then one already sent row that the unsent condition skips, so exactly two
    // keys are packed.
    const QStringList unsent{addResult(QStringLiteral("2024-05-09 10:00:00"), 10),
                             addResult(QStringLiteral("2024-05-10 08:00:00"), 70, 0)};
    addResult(QStringLiteral("2024-05-08 10:00:00"), 10, 1);
    const Package p = pesticidePackage(QStringLiteral(" where t_vresult.issend is null or t_vresult.issend=0"));
    ASSERT_EQ(p.keys.size(), 2);
    // A result saved while the upload runs was carried by neither server.
    QString late;
    // On the second server's first document the handler saves one more unsent result; it was never
    // packed, so it must stay unmarked.
    server->on(QStringLiteral("DrTCheckUpLoad"), [&](const LoopbackSoapServer::Call &) {
        if (late.isEmpty())
            late = addResult(QStringLiteral("2024-05-10 08:30:00"), 10);
        return Reply::text(QStringLiteral("<result><success>0</success></result>"));
    });

    showWindow(p, QStringLiteral("FrmStatistics"));

    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据上传完毕！")});
    // Only the packed keys are marked, neither the late row nor the row that was already sent.
    EXPECT_EQ(sentIds(), unsent);
    EXPECT_EQ(db().Scalar(QStringLiteral("select ISSEND from T_VRESULT where VRESULTID=?"), {late}), QString());
    // The first server rebuilt the package from its pieces byte for byte.
    EXPECT_EQ(server->assembled(guidOf(p)), readFile(QStringLiteral("datatrans/") + QFileInfo(p.file).fileName()));
    const QStringList docs = documents();
    ASSERT_EQ(docs.size(), 2);
    EXPECT_TRUE(docs[0].contains(QStringLiteral("<check_analysis>不合格</check_analysis>")));
    EXPECT_TRUE(docs[1].contains(QStringLiteral("<check_date>2024-05-09</check_date>")));
    // Each service's description once for the whole upload.
    EXPECT_EQ(server->descriptionFetches(), 2);
}

TEST_F(ShowProgressTest, AnEmptySelectionIsDoneAtOnce)
{
    addResult(QStringLiteral("2024-05-10 08:00:00"), 10);
    // Mode 1: the caller's condition, which selects nothing.
    const Package p = pesticidePackage(QStringLiteral(" where SampleNo = ?"), {QStringLiteral("none")});
    bool secondDoneFirst = false;
    // Mode 1 hands the window the caller's own condition; with nothing selected, the second server
    // has no row to send and is done at once.
    showWindow(p, QStringLiteral("FrmStatistics"), 1, QStringLiteral(" where SampleNo = ?"), {QStringLiteral("none")},
               [](TfrmShowProgress &w) { return !w.Lbl2->isHidden(); },
               [&](TfrmShowProgress &w) { secondDoneFirst = w.pgbSecondServer->value() == w.pgbSecondServer->maximum(); });
    EXPECT_TRUE(secondDoneFirst);
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据上传完毕！")});
    EXPECT_TRUE(documents().isEmpty());
    EXPECT_TRUE(sentIds().isEmpty());
}

TEST_F(ShowProgressTest, RowsTheFirstServerRefusedStayUnsentAndTheSecondServerGetsThemOnce)
{
    const QStringList keys{addResult(QStringLiteral("2024-05-10 08:00:00"), 10),
                           addResult(QStringLiteral("2024-05-10 08:10:00"), 10),
                           addResult(QStringLiteral("2024-05-10 08:20:00"), 10)};
    // The first server refuses the package only once the second has taken every row.
    server->once(QStringLiteral("CheckOutFile1"), Reply::text(QStringLiteral("-3,0,")).when([] {
        const TfrmShowProgress *w = TfrmShowProgress::Instance();
        return w && !w->Lbl2->isHidden();
    }));
    const QString unsent = QStringLiteral(" where t_vresult.issend is null or t_vresult.issend=0");

    showWindow(pesticidePackage(unsent), QStringLiteral("FrmStatistics"));

    // Two messages in order: the first server's failure, then the checking failure for the refusal
    // reply.
    EXPECT_EQ(presenter.texts(), (QStringList{QStringLiteral("第一服务器上传失败！"), QStringLiteral("校验失败！")}));
    // The second server's uploads may still be finishing after the window closes, so they are
    // awaited before counting.
    waitForUploads();
    EXPECT_EQ(documents().size(), 3);
    // Refused by the first server, no row gets the sent flag, yet the second server has marked all
    // three.
    EXPECT_TRUE(sentIds().isEmpty());
    EXPECT_EQ(secondServerMarks(), keys);

    // The next upload carries the rows to the first server again, and to the second no more.
    presenter.clear();
    server->clearCalls();
    // Same unsent condition again: the rows are packed anew for the first server, while the second
    // server's own marks keep them from being sent to it twice.
    showWindow(pesticidePackage(unsent), QStringLiteral("FrmStatistics"));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("数据上传完毕！")});
    EXPECT_TRUE(documents().isEmpty());
    EXPECT_EQ(sentIds(), keys);
}

TEST_F(ShowProgressTest, ARefusedFirstServerCertificateLeavesEveryRowUnsent)
{
    const QStringList keys{addResult(QStringLiteral("2024-05-10 08:00:00"), 10),
                           addResult(QStringLiteral("2024-05-10 08:10:00"), 10)};
    const auto tls = LoopbackSoapServer::Tls::SelfSigned(path(QStringLiteral("tls")), QStringLiteral("127.0.0.1"));
    ASSERT_FALSE(tls.certificate.isEmpty());
    LoopbackSoapServer secure(tls);
    // Points the first server at the TLS server, while the second server stays on the plain
    // loopback server.
    MyReg::WriteString(QStringLiteral("systemOptions"), QStringLiteral("NetTransAddress"), false, secure.hostAndPort());

    showWindow(pesticidePackage(QString()), QStringLiteral("FrmStatistics"));

    const QStringList texts = presenter.texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("第一服务器上传失败！"));
    // The message names the refused certificate and includes the text for the self-signed cause.
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("服务器的证书被拒绝")));
    EXPECT_TRUE(texts[1].contains(CertificateRefusal::CauseText(CertificateRefusal::Cause::SelfSigned)));
    waitForUploads();
    // The refusal happens before any call reaches the TLS server.
    EXPECT_TRUE(secure.calls().isEmpty());
    EXPECT_TRUE(sentIds().isEmpty());
    // The second server still marks exactly the rows it sent documents for, whatever befell the
    // first server.
    EXPECT_EQ(secondServerMarks().size(), documents().size());
}

TEST_F(ShowProgressTest, ACallerWithoutSelectionFailsWhileTheFirstUploadGoesOn)
{
    exec(QStringLiteral("INSERT INTO T_FoodCheck (FoodCheckID, CheckType, CheckDate) VALUES ('{G1}', 2, '2024-05-10')"));
    Package p;
    p.file = UploadPackage::NewPackagePath();
    p.keys = WriteGCPackage(QStringLiteral("S-1"), QStringLiteral("pw1"), p.file, QString()).packedKeys;
    // The log count before the upload, so only entries written by this upload are compared below.
    const int logs = Mylog::ReadLast(2000).size();

    // This caller in mode 0 gives the window no selection, so the window fails; the first server's
    // upload, already started, still completes.
    showWindow(p, QStringLiteral("FrmQueryGCCheck"));

    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("上传失败，请检查系统设置！")});
    // Exactly one new log entry, of category DataNetSendError.
    EXPECT_EQ(logCategories(logs), QStringList{QStringLiteral("DataNetSendError")});
    waitForUploads();
    EXPECT_EQ(server->assembled(guidOf(p)).size(), QFileInfo(p.file).size());
    EXPECT_TRUE(sentIds(QStringLiteral("T_FoodCheck"), QStringLiteral("FoodCheckID")).isEmpty());

    // A condition the selection cannot run ends the same way.
    presenter.clear();
    addResult(QStringLiteral("2024-05-10 08:00:00"), 10);
    const Package q = pesticidePackage(QString());
    // Mode 1 with a condition naming an unknown column: the selection query fails and the same
    // failure message is shown.
    showWindow(q, QStringLiteral("FrmStatistics"), 1, QStringLiteral(" where NoSuchColumn = 1"));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("上传失败，请检查系统设置！")});
    waitForUploads();
    EXPECT_TRUE(sentIds().isEmpty());
}

TEST_F(ShowProgressTest, EscapeMidUploadLeavesLaterReportsWithoutEffect)
{
    QStringList keys;
    // Forty rows with distinct minutes 00 to 39, so the second server still has rows left when
    // Escape arrives.
    for (int i = 0; i < 40; ++i)
        keys << addResult(QStringLiteral("2024-05-10 08:%1:00").arg(i, 2, 10, QLatin1Char('0')), 10);
    const Package p = pesticidePackage(QString());
    // Escape as the first server is asked for its time: neither server can have reported yet.
    server->on(QStringLiteral("GetServerDateTime"), [](const auto &) {
        if (TfrmShowProgress *w = TfrmShowProgress::Instance())
            QTest::keyClick(w, Qt::Key_Escape);
        return Reply::text(Clock::now().toString(QStringLiteral("yyyy-M-d H:m:s")));
    });
    bool ignored = false;
    TfrmShowProgress::beforeExec = [&](TfrmShowProgress &w) {
        // Fires on close; every report slot is then called by hand, and the window must ignore
        // each of them.
        QObject::connect(&w, &QDialog::finished, &w, [&w, &ignored] {
            // Reports after the close: nothing is marked, shown or started.
            w.FirstServerDone(1);
            w.SecondServerRowDone();
            w.SecondServerDone(0);
            w.SecondServerFailed(false);
            w.Timer1Timer();
            // True only if neither done label came back and the tick timer was not restarted.
            ignored = w.Lbl1->isHidden() && w.Lbl2->isHidden() && !w.Timer1->isActive();
        });
    };
    // An empty second path; the rows still reach the second server, as the documents count below
    // shows.
    ShowUploadProgress(p.file, QString(), QString(), {}, 0, QStringLiteral("FrmStatistics"), p.keys);
    waitForUploads();

    EXPECT_TRUE(ignored);
    EXPECT_TRUE(presenter.texts().isEmpty());
    // The first server's acceptance came after the close: no row is sent. The second server keeps its own marks
    // of the rows it took (the row in flight finished).
    EXPECT_TRUE(sentIds().isEmpty());
    // The row in flight at the close finishes, and the second server keeps its own mark for each
    // row it took.
    EXPECT_EQ(secondServerMarks().size(), documents().size());
    EXPECT_EQ(server->assembled(guidOf(p)).size(), QFileInfo(p.file).size());
}

TEST_F(ShowProgressTest, ACallSlowerThanTheLimitIsATimeOut)
{
    // A 300 ms call limit for the second server; the reply delayed by 20 s exceeds it, so the
    // window reports the time-out message.
    MyReg::WriteString(QStringLiteral("WebService"), QStringLiteral("SecondServiceCallLimitMs"), false,
                       QStringLiteral("300"));
    addResult(QStringLiteral("2024-05-10 08:00:00"), 10);
    const Package p = pesticidePackage(QString());
    server->once(QStringLiteral("DrTCheckUpLoad"), Reply::text(QStringLiteral("<success>0</success>")).after(20000));
    showWindow(p, QStringLiteral("FrmStatistics"));
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("上传失败，有服务器响应超时！")});
}

TEST_F(ShowProgressTest, TwentySilentTicksGiveUp)
{
    struct Case {
        const char *name;
        std::function<void(TfrmShowProgress &)> progress;
        QString message;
    };
    // A bar still at 0 when time runs out gives one message; with both bars moved, the time-out
    // message of the previous test is shown instead.
    const QList<Case> cases{
        {"a bar at 0", [](TfrmShowProgress &w) { w.FirstServerProgress(3, 4); },
         QStringLiteral("上传失败，有服务器没有响应！")},
        {"both bars moved",
         [](TfrmShowProgress &w) {
             w.FirstServerProgress(1, 4);
             w.pgbSecondServer->setRange(0, 5);
             w.SecondServerRowDone();
         },
         QStringLiteral("上传失败，有服务器响应超时！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        presenter.clear();
        // A window built directly, without ShowUploadProgress, so its ticks can be driven by hand.
        TfrmShowProgress w;
        c.progress(w);
        // GiveUpTicks - 1 silent ticks keep the window open with nothing shown; the next tick
        // closes it and shows exactly one message.
        for (int i = 0; i < TfrmShowProgress::GiveUpTicks - 1; ++i)
            w.Timer1Timer();
        EXPECT_FALSE(w.IsClosed());
        EXPECT_TRUE(presenter.texts().isEmpty());
        w.Timer1Timer();
        EXPECT_TRUE(w.IsClosed());
        EXPECT_EQ(presenter.texts(), QStringList{c.message});
    }

    TfrmShowProgress w;
    w.pgbSecondServer->setRange(0, 5);
    for (int i = 0; i < 5; ++i)
        w.Timer1Timer();
    w.SecondServerRowDone();  // the count runs from the last row sent
    // The row resets the silent count from 5 to 0 and moves the second bar from 0 to 1 of 5.
    EXPECT_EQ(w.Ticks(), 0);
    EXPECT_EQ(w.pgbSecondServer->value(), 1);
    // A new upload resets the first bar and hides its done mark; a total of 0 moves nothing.
    w.Lbl1->show();
    w.FirstServerProgress(2, 4);
    // The first bar shows a percentage: 2 of 4 gives 50.
    EXPECT_EQ(w.pgbFirstServer->value(), 50);
    // A total of 0 still hides the done label but leaves the bar at its 50.
    w.FirstServerProgress(0, 0);
    EXPECT_TRUE(w.Lbl1->isHidden());
    EXPECT_EQ(w.pgbFirstServer->value(), 50);
}
