/*
 * Tests three server-backed features. Downloaded messages are stored in T_Messages and shown in
 * one TFrmVeltroMessages window. A double click opens a message's web page. The TfrmCheckTask
 * window fetches its task list whenever it is shown. All calls go to the loopback server from
 * DownloadTest, and the clock is fixed so download dates are predictable. Both windows are reached
 * through Instance(); the message window survives close while the task window is freed on close,
 * so TearDown disposes of both and waits for workers before the next test.
 */
#include "exchange/DownMessagesThread.h"
#include "exchange/forms/CheckTask.h"
#include "exchange/forms/Downloads.h"
#include "exchange/forms/VeltroMessages.h"
#include "foundation/settings/Clock.h"
#include "foundation/shell/WindowRegistry.h"
#include "tests/exchange/DownloadFixture.h"
#include "tests/support/Keyboard.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTableWidget>

using Reply = LoopbackSoapServer::Reply;

class MessagesAndTasksTest : public DownloadTest
{
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 30, 0)));
    }
    void TearDown() override
    {
        // The message window lives to the end of the program; each test starts without one.
        if (TFrmVeltroMessages *w = TFrmVeltroMessages::Instance())
            w->deleteLater();
        if (TfrmCheckTask *w = TfrmCheckTask::Instance())
            w->close();
        // Flushing deferred deletes after the workers end leaves Instance() null for both windows
        // before the fixture's own TearDown runs.
        waitForWorkers();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DownloadTest::TearDown();
    }
    // Each message as id|title|create date|create user|download date, with - for a null, ordered
    // by id and joined by ;.
    QString messages() { return db().Scalar("select group_concat(MessagesID || '|' || Title || '|' || "
                                            "coalesce(CreateDate, '-') || '|' || coalesce(CreateUser, '-') || '|' || DownDate, ';') "
                                            "from (select * from T_Messages order by MessagesID)"); }
    // Each list row as its two column texts joined by /.
    QStringList taskLines() const
    {
        QStringList lines;
        QTableWidget *list = TfrmCheckTask::Instance()->ListView1;
        for (int r = 0; r < list->rowCount(); ++r)
            lines << list->item(r, 0)->text() + QLatin1Char('/') + list->item(r, 1)->text();
        return lines;
    }
};

TEST_F(MessagesAndTasksTest, NewMessagesAreStoredAndShown)
{
    db().ExecSQL("insert into T_Messages (MessagesID, Title, DownDate) values (1, '旧消息', '2026-03-09 08:00:00')", true);
    // Each row is id, title, create date and user. The unpadded date is stored padded, the empty
    // date is stored as null, and both rows get the fixed clock as their download date.
    server->once("GetMessages", Reply::stringTable({{"7", "检测通知", "2026-3-9 8:05:00", "管理员"},
                                                    {"8", "停电通知", "", "站长"}}));
    StartMessageDownload();
    waitForWorkers();
    EXPECT_EQ(server->calls("GetMessages").value(0).params.value("UserID"), "S01");
    EXPECT_EQ(messages(), "1|旧消息|-|-|2026-03-09 08:00:00;"
                          "7|检测通知|2026-03-09 08:05:00|管理员|2026-03-10 09:30:00;"
                          "8|停电通知|-|站长|2026-03-10 09:30:00");
    TFrmVeltroMessages *w = TFrmVeltroMessages::Instance();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "短消息");
    // Counts the two new rows against the three stored.
    EXPECT_EQ(w->statusPanel->text(), "新收到2条短消息/共有3条短消息");
    EXPECT_EQ(w->dstMessages->headerData(2, Qt::Horizontal).toString(), "发布日期");
    EXPECT_TRUE(w->cxGrid1->isColumnHidden(4));
    EXPECT_EQ(w->slideIn->duration(), 1000);
    EXPECT_GT(w->slideIn->startValue().toPoint().y(), w->slideIn->endValue().toPoint().y());  // up from below

    // Closing only hides it; the message action shows it again with its own count.
    w->close();
    EXPECT_EQ(TFrmVeltroMessages::Instance(), w);
    // Shown from the action with no new messages, so the status reads 0 new of 3.
    TFrmVeltroMessages::ShowMessagesForm(0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->statusPanel->text(), "新收到0条短消息/共有3条短消息");
}

TEST_F(MessagesAndTasksTest, NothingNewShowsNothing)
{
    struct Case {
        QString name;
        Reply answer;
        QString stored;  // the table afterwards
    };
    // Each failure leaves no window. In the third case, row 7 is stored even though row 8's
    // over-long title is refused, and row 7 stays through the later cases, so rows are stored one
    // by one. A row with fewer than four fields, or a date that is no date, stores nothing.
    const QList<Case> cases{
        {"no message", Reply::stringTable({}), ""},
        {"unreachable", Reply::close(), ""},
        {"a row the table refuses", Reply::stringTable({{"7", "好", "2026-03-09", "甲"}, {"8", QString(101, 'x'), "", "乙"}}),
         "7"},
        {"a row too short", Reply::stringTable({{"9", "题"}}), "7"},
        {"a date that is none", Reply::stringTable({{"9", "题", "昨天", "丙"}}), "7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        server->once("GetMessages", c.answer);
        StartMessageDownload();
        waitForWorkers();
        EXPECT_EQ(TFrmVeltroMessages::Instance(), nullptr);
        EXPECT_EQ(db().Scalar("select coalesce(group_concat(MessagesID), '') from T_Messages"), c.stored);
    }
    // The message action with an empty table still makes the window, but shows only the notice.
    db().ExecSQL("delete from T_Messages", true);
    // With an empty table the action gives the notice and leaves a hidden window instance.
    TFrmVeltroMessages::ShowMessagesForm(0);
    EXPECT_EQ(presenter.texts(), QStringList{"没有短消息！"});
    ASSERT_TRUE(TFrmVeltroMessages::Instance());
    EXPECT_FALSE(TFrmVeltroMessages::Instance()->isVisible());
}

TEST_F(MessagesAndTasksTest, DoubleClickOpensTheMessagePage)
{
    db().ExecSQL("insert into T_Messages (MessagesID, Title) values (7, '检测通知')", true);
    TFrmVeltroMessages::ShowMessagesForm(0);
    TFrmVeltroMessages *w = TFrmVeltroMessages::Instance();
    // The service returns the page address. The station appends the message id and its MyRegID as
    // query parameters, and sends the message id as Password with AType 1.
    server->once("GetWebSite", Reply::text("http://news.example/msg.aspx"));
    w->cxGrid1DblClick();
    EXPECT_EQ(opened, QStringList{"http://news.example/msg.aspx?MessagesID=7&FarmID=S01"});
    const auto call = server->calls("GetWebSite").value(0);
    EXPECT_EQ(call.params.value("UserID"), "S01");
    EXPECT_EQ(call.params.value("Password"), "7");
    EXPECT_EQ(call.params.value("AType"), "1");
    EXPECT_TRUE(presenter.texts().isEmpty());

    // Only an http(s) page opens; the address is not logged.
    for (const Reply &answer : {Reply::text("file:///etc/passwd?secret"), Reply::text(""), Reply::faultWith("down")}) {
        presenter.clear();
        server->once("GetWebSite", answer);
        w->cxGrid1DblClick();
        EXPECT_EQ(presenter.texts(), QStringList{"网址无效！"});
        EXPECT_EQ(lastLog().category, "FileService");
        EXPECT_FALSE(lastLog().message.contains("passwd"));
    }
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(MessagesAndTasksTest, TaskListFromTheAnswer)
{
    struct Case {
        QString name;
        Reply answer;
        QString title;
        QStringList lines;
    };
    // The first string sets the title count. Fewer lines than that count appear: with 3 only 白菜
    // and 黄瓜 are listed. An item splits at its first comma into name and remaining count. A count
    // of -1 or an empty answer keeps the default title 检测任务 with no lines.
    const QList<Case> cases{
        {"title and three items", Reply::strings({"3", "白菜,2", "黄瓜,1", "番茄,5"}), "未完成检测任务情况：3",
         {"白菜/还需完成2个样的检测任务", "黄瓜/还需完成1个样的检测任务"}},
        {"item without a comma", Reply::strings({"2", "菠菜,4,1", "无逗号", "黄瓜,1", "末"}), "未完成检测任务情况：2",
         {"菠菜/还需完成4,1个样的检测任务"}},
        {"nothing", Reply::strings({"-1", "白菜,2", "末"}), "检测任务", {}},
        {"empty answer", Reply::strings({}), "检测任务", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        server->once("GetCheckTask", c.answer);
        TfrmCheckTask::ShowCheckTaskForm(nullptr);  // showing it fetches
        TfrmCheckTask *w = TfrmCheckTask::Instance();
        ASSERT_TRUE(w);
        // The notice the pesticide entry leaves, through the window as the registry offers it.
        TaskNoticeReceiver *notices = WindowRegistry::instance().window<TaskNoticeReceiver>(WindowKind::CheckTask);
        ASSERT_EQ(notices, static_cast<TaskNoticeReceiver *>(w));
        notices->AddTaskItem("上传提示", "有数据未上传");
        waitForWorkers();
        EXPECT_EQ(w->lblTaskTitle->text(), c.title);
        EXPECT_EQ(taskLines(), c.lines);  // the list was cleared first
        EXPECT_EQ(server->calls("GetCheckTask").last().params.value("AUserID"), "S01");
        w->Button2->click();  // freed on close: the next case makes a new one
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TfrmCheckTask::Instance(), nullptr);
    }

    // An unreachable service leaves the list as it was.
    server->once("GetCheckTask", Reply::close());
    TfrmCheckTask::ShowCheckTaskForm(nullptr);
    TfrmCheckTask::Instance()->AddTaskItem("上传提示", "x");
    waitForWorkers();
    EXPECT_EQ(taskLines(), QStringList{"上传提示/x"});
}

TEST_F(MessagesAndTasksTest, LateTaskAnswerAfterTheWindowClosed)
{
    // The answer is held back 300 ms, so the window is closed and deleted before it comes; its
    // arrival must create no new window.
    server->once("GetCheckTask", Reply::strings({"1", "白菜,2", "末"}).after(300));
    TfrmCheckTask::ShowCheckTaskForm(nullptr);
    TfrmCheckTask::Instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(WindowRegistry::instance().isOpen(WindowKind::CheckTask));
    waitForWorkers();  // the answer arrives for a window that has gone, and is dropped
    EXPECT_EQ(TfrmCheckTask::Instance(), nullptr);
}

TEST_F(MessagesAndTasksTest, TheTaskWindowOpensWithTheFocusAndEscClosesIt)
{
    server->once("GetCheckTask", Reply::strings({"1", "白菜,2", "末"}));
    // Opened over the main window after the login: the operator's keys go to it at once.
    QWidget main;
    main.show();
    QApplication::setActiveWindow(&main);
    // Shown over an active main window. After the activation events the task window is active and
    // its list holds the focus, so Escape reaches it and closes and frees it.
    TfrmCheckTask::ShowCheckTaskForm(&main);
    TfrmCheckTask *w = TfrmCheckTask::Instance();
    ASSERT_TRUE(w);
    QCoreApplication::processEvents();   // the window system's activation
    EXPECT_EQ(QApplication::activeWindow(), w);
    EXPECT_EQ(QApplication::focusWidget(), w->ListView1);
    waitForWorkers();
    Keyboard::press(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TfrmCheckTask::Instance(), nullptr);
}
