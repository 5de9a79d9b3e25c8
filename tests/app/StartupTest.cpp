/*
 * Checks how the program reads its command line and the order in which Startup runs its hooks,
 * with each hook replaced by one that appends a step name to a list. The CommandLine tests cover
 * the exact two-argument forms that turn on market or update-only mode, and which options are
 * reported as unknown. The StartupTest cases run Startup against a prepared program folder: an
 * interactive start, a cancelled login, a missing database, a market-mode user check, an
 * update-only run and a folder lock held elsewhere. The last case starts on a database made by an
 * earlier build.
 */
#include "app/Startup.h"
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/Mylog.h"
#include "foundation/data/PublicDM.h"
#include "foundation/shell/WindowRegistry.h"
#include "tests/app/FakeComponent.h"
#include "tests/support/EarlierSchemas.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>

TEST(CommandLine, OnlyExactlyTwoArgumentsCount)
{
    // Market mode needs exactly two arguments with the first equal to "Selvantis" in that case; a
    // lower-case first argument or a third argument turns it off, and "Update" as the second of
    // two arguments sets both flags.
    const auto p = [](QStringList a) { return CommandLine::Parse(a); };
    EXPECT_TRUE(p({"Selvantis", "u1"}).marketMode);
    EXPECT_EQ(p({"Selvantis", "u1"}).userID, QStringLiteral("u1"));
    EXPECT_FALSE(p({"selvantis", "u1"}).marketMode);
    EXPECT_FALSE(p({"Selvantis", "u1", "Update"}).marketMode);
    EXPECT_FALSE(p({"a", "b", "Update"}).updateOnly);
    const CommandLine both = p({"Selvantis", "Update"});
    EXPECT_TRUE(both.marketMode && both.updateOnly);
}

TEST(CommandLine, OptionsTheProgramDoesNotKnowAreFound)
{
    const struct {
        QStringList arguments;
        const char *unknownLong, *unknown;  // before and after Qt has taken its own options
    } cases[] = {
        {{}, "", ""},
        {{"--help"}, "", ""},
        {{"-h", "--version"}, "", ""},
        {{"--bogus"}, "--bogus", "--bogus"},
        {{"x", "-x"}, "", "-x"},   // one dash: Qt's until Qt has taken its own
        {{"a", "--b", "c"}, "--b", "--b"},
        {{"-"}, "", ""},
        // The start-up's two-argument lines stand as they are.
        {{"Selvantis", "-5"}, "", ""},
        {{"--product", "Update"}, "", ""},
        {{"selvantis", "-5"}, "", "-5"},
    };
    // Each case is checked twice. With true only double-dash options count, so "-x" after "x"
    // shows up only in the default call. A lone "-" and the two-argument start-up lines give
    // nothing in either call, but "-5" is left alone only after the exact-case "Selvantis".
    for (const auto &c : cases) {
        EXPECT_EQ(CommandLine::UnknownOption(c.arguments, true), QString::fromLatin1(c.unknownLong))
            << c.arguments.join(' ').toStdString();
        EXPECT_EQ(CommandLine::UnknownOption(c.arguments), QString::fromLatin1(c.unknown))
            << c.arguments.join(' ').toStdString();
    }
}

class StartupTest : public ProgramFolderTest
{
protected:
    QStringList steps;
    // Every hook records its step in steps; login returns loginResult, and the main-window step
    // records the user name, which stays empty here because the recording login sets no user.
    Startup::Hooks hooks()
    {
        Startup::Hooks h;
        h.showSplash = [this] { steps << "splash"; };
        h.closeSplash = [this] { steps << "closeSplash"; };
        h.createMicroplateModel = [this] { steps << "model"; };
        h.login = [this] { steps << "login"; return loginResult; };
        h.runBaseDataUpdate = [this](const QString &) { steps << "update"; };
        h.runMainWindow = [this] {
            steps << "main:" + MyApp::UserName();
            QCoreApplication::processEvents();  // the main window's event loop
            return 0;
        };
        h.registerAutomation = [this] { steps << "automation"; };
        h.setTitle = [this](const QString &t) { steps << t; };
        return h;
    }
    bool loginResult = true;
};

TEST_F(StartupTest, InteractiveRunInOrder)
{
    Startup s(hooks());
    EXPECT_EQ(s.Run({}), 0);
    // The automation object is claimed once the main window runs.
    EXPECT_EQ(steps, QStringList({"splash", "model", "closeSplash", "食品质量安全检测平台", "login", "main:",
                                  "automation"}));
}

TEST_F(StartupTest, CancelledLoginAndDeadDatabaseStopEarly)
{
    loginResult = false;
    EXPECT_NE(Startup(hooks()).Run({}), 0);
    EXPECT_FALSE(steps.contains("main:"));

    steps.clear();
    // With the database file gone the run stops before the model, the title and the login, so only
    // the splash steps appear, and the presenter shows the database-configuration error.
    QFile::remove(TdmPublic::DatabasePath());
    EXPECT_NE(Startup(hooks()).Run({}), 0);
    EXPECT_EQ(steps, QStringList({"splash", "closeSplash"}));
    EXPECT_TRUE(presenter.lastText().startsWith(QStringLiteral("数据库配置错误！")));
}

TEST_F(StartupTest, MarketModeNeedsAnUnlockedUser)
{
    {
        TdmPublic dm;
        // HostLaunched is set only around this direct connection and cleared again before Run.
        HostLaunched = true;
        ASSERT_TRUE(dm.ConnectDatabase());
        dm.ExecSQL(QStringLiteral("insert into T_USERINFO (UserID, UserName, UserCode, IsLock) values "
                                  "('u1', '李四', 'li', 0), ('u2', '王五', 'wang', 1)"),
                   false);
        HostLaunched = false;
    }
    EXPECT_EQ(Startup(hooks()).Run({"Selvantis", "u1"}), 0);
    EXPECT_EQ(steps.mid(steps.size() - 2), QStringList({"main:李四", "automation"}));
    EXPECT_FALSE(steps.contains("login"));

    // A locked user, a quote-laden id and an unknown id must each end the run with a non-zero code
    // before the main window or the automation object.
    for (const char *bad : {"u2", "' or ''='", "nobody"}) {
        steps.clear();
        EXPECT_NE(Startup(hooks()).Run({"Selvantis", QString::fromLatin1(bad)}), 0) << bad;
        EXPECT_FALSE(steps.contains("main:")) << bad;
        EXPECT_FALSE(steps.contains("automation")) << bad;
    }
}

TEST_F(StartupTest, UpdateOnlyRunMakesNoDataModuleAndSecondCopyEndsAtOnce)
{
    {
        Startup s(hooks());
        // An update-only run sets the other title and runs the update hook alone: no splash, no
        // login, no data module.
        EXPECT_EQ(s.Run({"PLUMERA", "Update"}), 0);
        EXPECT_EQ(steps, QStringList({"农产品质量安全检测平台", "update"}));
        EXPECT_EQ(s.dataModule(), nullptr);
    }

    steps.clear();
    // While another lock object holds the lock file, Run returns 0 at once without a step or a
    // message.
    QLockFile other(Startup::LockFilePath());
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_EQ(Startup(hooks()).Run({}), 0);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(presenter.shown().isEmpty());
}

// A folder laid out by an earlier build, without the server-message table, starts with this build: the main window
// prunes the messages at its creation, and the results and users of the station are still there.
TEST_F(StartupTest, FolderOfAnEarlierBuildStartsWithItsDataAndTheNewTables)
{
    const QString file = TdmPublic::DatabasePath();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    EarlierSchemas::MakeDatabase(
        file, EarlierSchemas::Names().first(),
        "insert into T_USERINFO (UserID, UserName, UserCode, IsLock) values ('u1', '李四', 'li', 0);"
        "insert into T_VRESULT (SampleNo, RATE, TIMEDO) values "
        "('25120001', 12.5, '2025-12-01 08:00:00'), ('25120002', 61.0, '2025-12-01 08:05:00')");
    // The clock stands at 2026-03-10 09:00, so message 1, dated nine days earlier, is pruned when
    // the window is created and message 2, dated one day earlier, is kept; only "2" remains.
    Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    WindowRegistry::instance().clear();
    QStringList messages;
    Startup::Hooks h = hooks();
    h.runMainWindow = [&messages] {
        dmPublic->ExecSQL(QStringLiteral("insert into T_Messages (MessagesID, DownDate) values "
                                         "(1, '2026-03-01 10:00:00'), (2, '2026-03-09 10:00:00')"),
                          true);
        TfrmMain window(std::make_unique<FakeComponent>());
        window.show();
        messages = dmPublic->GetValueList(QStringLiteral("select MessagesID from T_Messages"),
                                          QStringLiteral("MessagesID"));
        return 0;
    };
    Startup startup(std::move(h));
    EXPECT_EQ(startup.Run({}), 0);
    EXPECT_EQ(messages, QStringList{QStringLiteral("2")});
    EXPECT_TRUE(presenter.shown().isEmpty()) << presenter.lastText().toStdString();
    // A "no such" text in the recent log would mean a query hit a table or column the earlier
    // schema lacks.
    for (const LogRecord &r : Mylog::ReadLast(Mylog::RotateLimit))
        EXPECT_FALSE(r.message.contains(QLatin1String("no such"))) << r.message.toStdString();

    TdmPublic after;
    HostLaunched = true;
    ASSERT_TRUE(after.ConnectDatabase());
    EXPECT_EQ(after.Scalar(QStringLiteral("select group_concat(SampleNo || ':' || RATE) from T_VRESULT")),
              QStringLiteral("25120001:12.5,25120002:61.0"));
    EXPECT_EQ(after.Scalar(QStringLiteral("select UserName from T_USERINFO where UserID = 'u1'")),
              QStringLiteral("李四"));
}
