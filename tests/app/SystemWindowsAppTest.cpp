// The main window with the real auto-saved results window, result entry, system options and password change:
// stored tester results reach T_VRESULT through the auto-saved window, and a changed password logs in.
#include "app/mainwindow/MainForm.h"
#include "foundation/settings/Clock.h"
#include "foundation/shell/Login.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/shell/WindowRegistry.h"
#include "foundation/shell/forms/AutoSaveHistory.h"
#include "foundation/shell/forms/SetPW.h"
#include "foundation/settings/forms/SystemOptions.h"
#include "foundation/shell/forms/SystemWindows.h"
#include "instruments/DATAChecker.h"
#include "pesticide/forms/CheckResult.h"
#include "pesticide/forms/CheckResultWindows.h"
#include "tests/app/FakeComponent.h"
#include "tests/support/ProgramFolderFixture.h"
#include "tests/support/Tasks.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

// Opens a real main window over a FakeComponent, with the system and check-result windows
// registered and a seeded user U1 logged in.
class SystemWindowsAppTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        WindowRegistry::instance().clear();
        Clock::setNow(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
        auto exec = [this](const QString &sql, const QVariantList &values = {}) {
            ASSERT_TRUE(db().ExecSQL(sql, false, values)) << sql.toStdString();
        };
        // The auto-fill texts written below name the special and the producing place seeded here;
        // U1's password is stored as the hash of "first", which the password test changes.
        exec("insert into T_SPECIALS (SpecialsID, LittleKindID, Specials) values ('010101', '0101', '白菜')");
        exec("insert into T_PRODUCEPLACE (ProducePlaceID, ProducePlace) values ('P1', '本地')");
        exec("insert into T_USERINFO (UserID, UserName, UserCode, Password, IsLock) values ('U1', '张三', 'zs', ?, 0)",
             {PasswordHash::Hash("first")});
        MyReg::WriteString("AutoFillResultText", "Specials", false, "白菜");
        MyReg::WriteString("AutoFillResultText", "Habitat", false, "本地");
        MyReg::WriteString("AutoFillResultText", "InspectedCompany", false, "城东市场");
        MyApp::SetUserID("U1");
        MyApp::SetUserCode("zs");
        MyApp::SetUserName("张三");
        RegisterSystemWindows();
        RegisterCheckResultWindows();
        MyReg::WriteSystemInteger("DeviceIndicator", 2);
        // The raw pointer is kept before ownership moves into the window; it is valid until
        // window.reset().
        auto c = std::make_unique<FakeComponent>();
        fake = c.get();
        window = std::make_unique<TfrmMain>(std::move(c));
        window->resize(1000, 700);
        window->show();
    }
    void TearDown() override
    {
        // The beforeExec hooks are static, so they are emptied before the next test's dialogs run.
        TFrmCheckResult::beforeExec = {};
        TfrmSetPassWord::beforeExec = {};
        TFrmSystemOptions::beforeExec = {};
        window.reset();
        WindowRegistry::instance().clear();
        ProgramFolderTest::TearDown();
    }

    std::unique_ptr<TfrmMain> window;
    FakeComponent *fake = nullptr;
};

TEST_F(SystemWindowsAppTest, StoredTesterResultsMoveThroughTheAutoSavedWindowIntoTheResults)
{
    // Channels 1 and 2 give rates 41.0 and 42.0, both landing in T_AUTOSAVE_VRESULT first.
    for (int channel : {1, 2})
        fake->events().onReceiveCheckResult(40.0 + channel, Clock::now(), channel);
    EXPECT_EQ(db().Scalar("select count(*) from T_AUTOSAVE_VRESULT"), "2");
    QCoreApplication::processEvents();  // the window is shown once the results are in
    ASSERT_TRUE(Tasks::WaitAll());      // and its list has landed

    TFrmAutoSaveHistory *list = TFrmAutoSaveHistory::Instance();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(window->mdiArea()->activeSubWindow(), nullptr);
    EXPECT_EQ(window->mdiArea()->activeSubWindow()->widget(), list);
    EXPECT_TRUE(window->mdiArea()->activeSubWindow()->isMaximized());
    EXPECT_EQ(list->lblRecordNum->text(), "共2条记录");

    // The entry form completes the second reading; saving closes it and the row moves.
    TFrmCheckResult::beforeExec = [](TFrmCheckResult &form) {
        // The zero-delay timer fires once the form's exec loop is running; if the save leaves the
        // form open, done(Rejected) still ends exec so the test cannot hang.
        QTimer::singleShot(0, &form, [&form] {
            form.btnSave->click();
            if (form.isVisible())  // the save was refused: end the test's dialog anyway
                form.done(QDialog::Rejected);
        });
    };
    // Row 1 is the channel-2 reading, so T_VRESULT gets 2|42.0|U1 and only channel 1 stays in the
    // auto-save table.
    list->setCurrentRow(1);
    list->tbEdit->click();
    ASSERT_TRUE(Tasks::WaitAll());
    EXPECT_EQ(db().Scalar("select Channel || '|' || RATE || '|' || UserID from T_VRESULT"), "2|42.0|U1");
    EXPECT_EQ(db().Scalar("select group_concat(Channel) from T_AUTOSAVE_VRESULT"), "1");
    EXPECT_EQ(list->lblRecordNum->text(), "共1条记录");

    // The menu opens the same window.
    list->tbExit->click();
    // Closing schedules the window's deletion; flushing DeferredDelete destroys it now, so
    // Instance() is null before the menu opens a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFrmAutoSaveHistory::Instance(), nullptr);
    window->action("actAutoSaveHistory")->trigger();
    ASSERT_TRUE(Tasks::WaitAll());
    ASSERT_NE(TFrmAutoSaveHistory::Instance(), nullptr);
    EXPECT_EQ(TFrmAutoSaveHistory::Instance()->RecordCount(), 1);
}

TEST_F(SystemWindowsAppTest, MenuOpensTheOptionsAndAChangedPasswordLogsInNextTime)
{
    bool optionsShown = false;
    // optionsShown can only be true after trigger() if the dialog was run modally inside it.
    TFrmSystemOptions::beforeExec = [&](TFrmSystemOptions &d) {
        QTimer::singleShot(0, &d, [&] {
            optionsShown = true;
            d.btn_Cancel->click();
        });
    };
    window->action("actSetSystemOptions")->trigger();
    EXPECT_TRUE(optionsShown);

    TfrmSetPassWord::beforeExec = [](TfrmSetPassWord &d) {
        QTimer::singleShot(0, &d, [&d] {
            d.letOlePW->setText("first");
            d.letNewPW->setText("second");
            d.letAffiremPW->setText("second");
            d.btnOK->click();
        });
    };
    window->action("actModifyPassword")->trigger();
    EXPECT_EQ(presenter.lastText(), "密码修改成功！");

    // The window is destroyed and a fresh TLogin stands for the next start: the old password
    // leaves the user on the login and the new one logs in.
    window.reset();
    TLogin login;  // the next start
    EXPECT_EQ(login.Submit(true, "zs", "张三", "first"), TLogin::Outcome::Stay);
    EXPECT_EQ(login.Submit(true, "zs", "张三", "second"), TLogin::Outcome::LoggedIn);
}
