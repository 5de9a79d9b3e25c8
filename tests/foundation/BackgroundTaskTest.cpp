// A window's long work on its worker: its own connection (closed when it ends), its progress and end heard on the
// main thread while that thread goes on, a cancel that ends even a statement that would never end, a file that
// never takes its name once cancelled, a box the work asks for shown by the main thread, and a work whose window
// goes away.
#include "foundation/data/BackgroundTask.h"
#include "foundation/data/CountedRows.h"
#include "foundation/data/PublicDM.h"
#include "foundation/widgets/TaskDialog.h"
#include "platform/XlsxWriter.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/Tasks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

struct Ended {
    bool delivered = false;
    BackgroundTask::Outcome outcome = BackgroundTask::Outcome::Failed;
    QString error;
    QThread *thread = nullptr;
};

BackgroundTask::Done recordInto(Ended &ended)
{
    return [&ended](BackgroundTask::Outcome outcome, const QString &error) {
        ended = {true, outcome, error, QThread::currentThread()};
    };
}

// A statement that runs until it is stopped.
const QString Endless = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n");

}  // namespace

class BackgroundTaskTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db();
    }
    void TearDown() override
    {
        EXPECT_TRUE(Tasks::WaitAll());
        ProgramFolderTest::TearDown();
    }
};

TEST_F(BackgroundTaskTest, TheWorkReadsOnItsOwnConnectionWhileTheMainThreadGoesOn)
{
    Tasks::HeldStep hold;
    auto seen = std::make_shared<QStringList>();
    QList<int> percents;
    Ended ended;
    BackgroundTask *task = BackgroundTask::Start(
        nullptr,
        [seen](TaskControl &control) {
            const QSqlDatabase db = control.database();
            *seen << db.connectionName();
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("select count(*) from T_VRESULT")) || !q.next())
                throw std::runtime_error("no count");
            for (int step = 0; step <= 4; ++step)
                control.progress(step, 4);
            *seen << QString::number(TdmPublic::WorkerConnectionCount());
        },
        recordInto(ended));
    QObject::connect(task, &BackgroundTask::progressed, [&percents](int percent) { percents << percent; });

    // Held at its first step, the work waits while the main thread runs its timers.
    ASSERT_TRUE(hold.waitHeld());
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired; }));
    EXPECT_FALSE(ended.delivered);
    hold.release();

    ASSERT_TRUE(Tasks::WaitAll());
    ASSERT_TRUE(ended.delivered);
    EXPECT_EQ(ended.outcome, BackgroundTask::Outcome::Done);
    EXPECT_EQ(ended.thread, QCoreApplication::instance()->thread());
    ASSERT_EQ(seen->size(), 2);
    EXPECT_NE(seen->at(0), db().adoConn().connectionName());
    EXPECT_EQ(seen->at(1), QStringLiteral("1"));
    // The connection went with the work.
    EXPECT_EQ(TdmPublic::WorkerConnectionCount(), 0);
    EXPECT_EQ(percents, QList<int>({0, 25, 50, 75, 100}));
}

// A work says what its steps count, and the window hears the counts with their thousands grouped; the rows a
// grouped statement reads before it hands back its first row count as steps too, on any connection of the program.
TEST_F(BackgroundTaskTest, StepsSayWhatTheyCountAndAGroupedStatementCountsItsRows)
{
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("create table Many (Kind text)"), false));
    ASSERT_TRUE(db().ExecSQL(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < 2499) "
                                            "insert into Many select 'k' || (i % 5) from n"),
                             false));
    Tasks::RecordedSteps recorded;
    QStringList texts;
    auto groups = std::make_shared<int>(0);
    BackgroundTask *task = BackgroundTask::Start(
        nullptr,
        [groups](TaskControl &control) {
            control.describe(QStringLiteral("已统计 %1 / %2 条"));
            control.progress(0, 2500);
            QSqlQuery q(control.database());
            if (!q.exec(QStringLiteral("select Kind, count(*) from Many where ") + CountedRows::Clause() +
                        QStringLiteral(" group by Kind")))
                throw std::runtime_error(q.lastError().text().toStdString());
            while (q.next())
                ++*groups;
        },
        {});
    QObject::connect(task, &BackgroundTask::progressed, [&texts](int, const QString &steps) { texts << steps; });
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(*groups, 5);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("已统计 0 / 2,500 条"));
    EXPECT_EQ(texts.last(), QStringLiteral("已统计 2,500 / 2,500 条"));
    const QStringList steps = recorded.steps();
    ASSERT_EQ(steps.size(), 2501);
    EXPECT_EQ(steps[1], QStringLiteral("1/2500"));
    EXPECT_EQ(steps.last(), QStringLiteral("2500/2500"));
    // Outside a work the clause counts nothing, and holds.
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from Many where ") + CountedRows::Clause()), QStringLiteral("2500"));
}

// A long step of an action without a window of its own shows in a modal box of its own with its steps; Escape
// there cancels the work, and the box goes with it.
TEST_F(BackgroundTaskTest, ATaskDialogShowsTheStepsAndEscapeCancelsTheWork)
{
    Tasks::HeldStep hold([](qint64 done, qint64) { return done == 1; });
    QString shown;
    QTimer escapeWhenHeld;
    QObject::connect(&escapeWhenHeld, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        const QLabel *label = box ? box->findChild<QLabel *>(QStringLiteral("lblTask")) : nullptr;
        if (!hold.held() || !label || !label->text().contains(QStringLiteral("1 /")))
            return;
        escapeWhenHeld.stop();
        shown = label->text();
        QTest::keyClick(box, Qt::Key_Escape);
        hold.release();
    });
    escapeWhenHeld.start(1);
    QString error;
    const BackgroundTask::Outcome outcome = TaskDialog::Run(
        nullptr, QStringLiteral("正在备份数据库……"),
        [](TaskControl &control) {
            control.describe(QStringLiteral("已复制 %1 / %2 MB"));
            for (int step = 0; step <= 3; ++step) {
                control.progress(step, 3);
                control.check();
            }
        },
        &error);
    EXPECT_EQ(outcome, BackgroundTask::Outcome::Cancelled);
    EXPECT_EQ(shown, QStringLiteral("正在备份数据库……  已复制 1 / 3 MB"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(BackgroundTaskTest, ACancelEndsAStatementThatWouldNeverEnd)
{
    // Cancelled before the statement starts and while it runs: it ends either way, as a cancel, not a failure.
    for (const bool whileRunning : {false, true}) {
        Tasks::HeldStep hold;
        Ended ended;
        BackgroundTask *task = BackgroundTask::Start(
            nullptr,
            [whileRunning](TaskControl &control) {
                QSqlQuery q(control.database());
                control.progress(0, 1);  // held here
                if (whileRunning)
                    control.progress(-1, 0);
                if (!q.exec(Endless))
                    throw std::runtime_error(q.lastError().text().toStdString());
            },
            recordInto(ended));
        ASSERT_TRUE(hold.waitHeld());
        if (whileRunning) {
            hold.release();
            // The bar runs to and fro once the statement has started.
            ASSERT_TRUE(QTest::qWaitFor([task] { return task->percent() == -1; }));
            task->cancel();
        } else {
            task->cancel();
            hold.release();
        }
        ASSERT_TRUE(Tasks::WaitAll()) << whileRunning;
        EXPECT_EQ(ended.outcome, BackgroundTask::Outcome::Cancelled) << whileRunning;
        EXPECT_TRUE(ended.error.isEmpty());
    }
}

TEST_F(BackgroundTaskTest, ACancelledWorkbookNeverTakesItsNameAndLeavesNothingBeside)
{
    const QString name = path(QStringLiteral("TMP/year.xlsx"));
    writeFile(QStringLiteral("TMP/year.xlsx"), "an older workbook");
    Tasks::HeldStep hold;
    Ended ended;
    BackgroundTask *task = BackgroundTask::Start(
        nullptr,
        [name](TaskControl &control) {
            XlsxWriter w(name, XlsxWriter::Mode::RowByRow);
            w.addSheet(QStringLiteral("检测数据"));
            for (int row = 0; row < 1000; ++row)
                w.writeText(row, 0, QStringLiteral("行%1").arg(row));
            control.progress(1, 2);  // held here, the rows written and the workbook not yet closed
            if (!w.close())
                throw std::runtime_error(w.errorText().toStdString());
        },
        recordInto(ended));
    ASSERT_TRUE(hold.waitHeld());
    task->cancel();
    hold.release();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(ended.outcome, BackgroundTask::Outcome::Cancelled);
    EXPECT_EQ(readFile(QStringLiteral("TMP/year.xlsx")), QByteArray("an older workbook"));
    EXPECT_EQ(QDir(path(QStringLiteral("TMP"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("year.xlsx")});
}

TEST_F(BackgroundTaskTest, ABoxTheWorkAsksForIsShownByTheMainThread)
{
    presenter.answer(true);
    auto answers = std::make_shared<QList<bool>>();
    Ended ended;
    BackgroundTask::Start(
        nullptr,
        [answers](TaskControl &) {
            *answers << Presenter::current().message({QStringLiteral("提示"), QStringLiteral("继续吗？"),
                                                      MessageIcon::Question, MessageButtons::YesNo});
        },
        recordInto(ended));
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(*answers, QList<bool>{true});
    EXPECT_EQ(presenter.texts(), QStringList{QStringLiteral("继续吗？")});
    EXPECT_EQ(ended.outcome, BackgroundTask::Outcome::Done);
}

TEST_F(BackgroundTaskTest, AWorkWhoseWindowGoesIsCancelledAndDeliversNothing)
{
    auto window = std::make_unique<QObject>();
    Tasks::HeldStep hold;
    Ended ended;
    BackgroundTask::Start(
        window.get(),
        [](TaskControl &control) {
            control.progress(0, 1);
            control.check();
        },
        recordInto(ended));
    ASSERT_TRUE(hold.waitHeld());
    window.reset();
    hold.release();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_FALSE(ended.delivered);
}

TEST_F(BackgroundTaskTest, AFailureCarriesItsText)
{
    Ended ended;
    BackgroundTask::Start(
        nullptr,
        [](TaskControl &control) {
            QSqlQuery q(control.database());
            if (!q.exec(QStringLiteral("select * from NoSuchTable")))
                throw std::runtime_error(q.lastError().text().toStdString());
        },
        recordInto(ended));
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(ended.outcome, BackgroundTask::Outcome::Failed);
    EXPECT_TRUE(ended.error.contains(QStringLiteral("NoSuchTable"))) << ended.error.toStdString();
}
