#include "app/Startup.h"
#include "foundation/MyApp.h"
#include "foundation/PublicDM.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QFile>
#include <QLockFile>

TEST(CommandLine, OnlyExactlyTwoArgumentsCount)
{
    const auto p = [](QStringList a) { return CommandLine::Parse(a); };
    EXPECT_TRUE(p({"Selvantis", "u1"}).marketMode);
    EXPECT_EQ(p({"Selvantis", "u1"}).userID, QStringLiteral("u1"));
    EXPECT_FALSE(p({"selvantis", "u1"}).marketMode);
    EXPECT_FALSE(p({"Selvantis", "u1", "Update"}).marketMode);
    EXPECT_FALSE(p({"a", "b", "Update"}).updateOnly);
    const CommandLine both = p({"Selvantis", "Update"});
    EXPECT_TRUE(both.marketMode && both.updateOnly);
}

class StartupTest : public ProgramFolderTest
{
protected:
    QStringList steps;
    Startup::Hooks hooks()
    {
        Startup::Hooks h;
        h.showSplash = [this] { steps << "splash"; };
        h.closeSplash = [this] { steps << "closeSplash"; };
        h.createMicroplateModel = [this] { steps << "model"; };
        h.login = [this] { steps << "login"; return loginResult; };
        h.runBaseDataUpdate = [this](const QString &) { steps << "update"; };
        h.runMainWindow = [this] { steps << "main:" + MyApp::UserName(); return 0; };
        h.setTitle = [this](const QString &t) { steps << t; };
        return h;
    }
    bool loginResult = true;
};

TEST_F(StartupTest, InteractiveRunInOrder)
{
    Startup s(hooks());
    EXPECT_EQ(s.Run({}), 0);
    EXPECT_EQ(steps, QStringList({"splash", "model", "closeSplash", "食品质量安全检测平台", "login", "main:"}));
}

TEST_F(StartupTest, CancelledLoginAndDeadDatabaseStopEarly)
{
    loginResult = false;
    EXPECT_NE(Startup(hooks()).Run({}), 0);
    EXPECT_FALSE(steps.contains("main:"));

    steps.clear();
    QFile::remove(TdmPublic::DatabasePath());
    EXPECT_NE(Startup(hooks()).Run({}), 0);
    EXPECT_EQ(steps, QStringList({"splash", "closeSplash"}));
    EXPECT_TRUE(presenter.lastText().startsWith(QStringLiteral("数据库配置错误！")));
}

TEST_F(StartupTest, MarketModeNeedsAnUnlockedUser)
{
    {
        TdmPublic dm;
        HostLaunched = true;
        ASSERT_TRUE(dm.ConnectDatabase());
        dm.ExecSQL(QStringLiteral("insert into T_USERINFO (UserID, UserName, UserCode, IsLock) values "
                                  "('u1', '李四', 'li', 0), ('u2', '王五', 'wang', 1)"),
                   false);
        HostLaunched = false;
    }
    EXPECT_EQ(Startup(hooks()).Run({"Selvantis", "u1"}), 0);
    EXPECT_EQ(steps.last(), QStringLiteral("main:李四"));
    EXPECT_FALSE(steps.contains("login"));

    for (const char *bad : {"u2", "' or ''='", "nobody"}) {
        steps.clear();
        EXPECT_NE(Startup(hooks()).Run({"Selvantis", QString::fromLatin1(bad)}), 0) << bad;
        EXPECT_FALSE(steps.contains("main:")) << bad;
    }
}

TEST_F(StartupTest, UpdateOnlyRunMakesNoDataModuleAndSecondCopyEndsAtOnce)
{
    {
        Startup s(hooks());
        EXPECT_EQ(s.Run({"PLUMERA", "Update"}), 0);
        EXPECT_EQ(steps, QStringList({"农产品质量安全检测平台", "update"}));
        EXPECT_EQ(s.dataModule(), nullptr);
    }

    steps.clear();
    QLockFile other(Startup::LockFilePath());
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_EQ(Startup(hooks()).Run({}), 0);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(presenter.shown().isEmpty());
}
