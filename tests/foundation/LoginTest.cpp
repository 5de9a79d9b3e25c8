/*
 * Checks TLogin's rules, the password-free start and the login dialog against a user table in the
 * fixture's program folder. TLogin lists the unlocked users and creates an administrator when none
 * exists. Submit checks a chosen user's code and trimmed password, hashes a clear-text password
 * once it matches, and counts failures. On success it sets MyApp's current user and the saved
 * [System] UserCode. LoginUser runs TFrmLogin1 modally, so its test drives the dialog from a
 * zero-delay timer.
 */
#include "foundation/settings/Clock.h"
#include "foundation/shell/Login.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/shell/forms/Login1.h"
#include "foundation/widgets/CaptionWidth.h"
#include "foundation/widgets/PYComboBox.h"
#include "tests/support/ProgramFolderFixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class LoginTest : public ProgramFolderTest
{
protected:
    // Values are bound as parameters, so codes with quotes go in as they stand; IsAdmin is always
    // '0' and locked goes to IsLock.
    void addUser(const QString &id, const QString &name, const QString &code, const QVariant &password,
                 int locked = 0)
    {
        ASSERT_TRUE(db().ExecSQL(QStringLiteral("insert into T_USERINFO (UserID, UserName, UserCode, Password, "
                                                "IsAdmin, IsLock) values (?, ?, ?, ?, '0', ?)"),
                                 false, {id, name, code, password, locked}));
    }
    QString storedPassword(const QString &code)
    {
        return db().Scalar(QStringLiteral("select Password from T_USERINFO where UserCode = ?"), {code});
    }
    // The current user as id|code|name, compared whole in the tests below.
    static QString user() { return MyApp::UserID() + "|" + MyApp::UserCode() + "|" + MyApp::UserName(); }
    static void setting(const QString &section, const QString &name, const QString &value)
    {
        MyReg::WriteString(section, name, false, value);
    }
};

TEST_F(LoginTest, FirstUseCreatesTheAdministratorWithAHashedPassword)
{
    // Called first so that the database is open before TLogin reads it.
    db();
    Clock::setNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)));
    TLogin login;
    ASSERT_EQ(login.Users().size(), 1);
    EXPECT_EQ(login.Users()[0].name, QStringLiteral("管理员"));
    EXPECT_EQ(login.Users()[0].code, QStringLiteral("admin"));
    // The new id is the clock's time as yyMMddhhmmsszzz: 26 03 04 05 06 07 089.
    EXPECT_EQ(login.Users()[0].id, QStringLiteral("260304050607089"));
    EXPECT_EQ(db().Scalar(QStringLiteral("select IsAdmin from T_USERINFO")), QStringLiteral("1"));
    const QString stored = storedPassword(QStringLiteral("admin"));
    EXPECT_TRUE(PasswordHash::IsHash(stored)) << stored.toStdString();
    TLogin again;  // an administrator of any spelling is not created twice
    EXPECT_EQ(db().Scalar(QStringLiteral("select count(*) from T_USERINFO")), QStringLiteral("1"));

    // The blanks around the entry are trimmed, and 730524 is the administrator's password while no
    // AdminPassword is set.
    EXPECT_EQ(login.Submit(true, QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral(" 730524 ")),
              TLogin::Outcome::LoggedIn);
    EXPECT_EQ(user(), QStringLiteral("260304050607089|admin|管理员"));
    EXPECT_EQ(MyReg::ReadSystemString(QStringLiteral("UserCode"), QString()), QStringLiteral("admin"));
    // A successful login shows no message.
    EXPECT_TRUE(presenter.shown().isEmpty());
}

TEST_F(LoginTest, AdministratorPasswordComesFromTheSettings)
{
    db();
    MyReg::WriteSystemString(QStringLiteral("AdminPassword"), QStringLiteral("k9-x"));
    TLogin login;
    // Once AdminPassword is set, the default password no longer works.
    EXPECT_EQ(login.Submit(true, QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("730524")),
              TLogin::Outcome::Stay);
    EXPECT_EQ(login.Submit(true, QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("k9-x")),
              TLogin::Outcome::LoggedIn);
}

TEST_F(LoginTest, ClearTextPasswordsAreComparedExactlyOnceThenHashed)
{
    addUser(QStringLiteral("u1"), QStringLiteral("李四"), QStringLiteral("ls"), QStringLiteral("pw"));
    addUser(QStringLiteral("u2"), QStringLiteral("张三"), QStringLiteral("zs"), QStringLiteral("abc "));
    addUser(QStringLiteral("u3"), QStringLiteral("王五"), QStringLiteral("ww"), QVariant(QMetaType(QMetaType::QString)));
    TLogin login;
    // The typed password is trimmed; a stored one with a blank never matches.
    EXPECT_EQ(login.Submit(true, QStringLiteral("zs"), QStringLiteral("张三"), QStringLiteral("abc ")),
              TLogin::Outcome::Stay);
    // A failed try leaves the clear text stored as it was.
    EXPECT_EQ(storedPassword(QStringLiteral("zs")), QStringLiteral("abc "));
    EXPECT_EQ(login.Submit(true, QStringLiteral("ls"), QStringLiteral("李四"), QStringLiteral(" PW")),
              TLogin::Outcome::Stay);
    EXPECT_EQ(login.Submit(true, QStringLiteral("LS"), QStringLiteral("李四"), QStringLiteral(" pw ")),
              TLogin::Outcome::LoggedIn);  // the third try, right: codes compare without regard to case
    // The session keeps the code as typed, LS, not as stored.
    EXPECT_EQ(user(), QStringLiteral("u1|LS|李四"));
    EXPECT_TRUE(PasswordHash::IsHash(storedPassword(QStringLiteral("ls"))));
    // Only the two wrong tries showed a message, and both showed the same one.
    EXPECT_EQ(presenter.texts(), QStringList(2, QStringLiteral("用户名或密码错误！")));

    TLogin next;  // the hash now stands for the same password
    EXPECT_EQ(next.Submit(true, QStringLiteral("ls"), QStringLiteral("李四"), QStringLiteral("pw")),
              TLogin::Outcome::LoggedIn);
    // A null stored password matches an empty entry and is then replaced by a hash.
    EXPECT_EQ(next.Submit(true, QStringLiteral("ww"), QStringLiteral("王五"), QString()),
              TLogin::Outcome::LoggedIn);  // no password stored: an empty entry
    EXPECT_TRUE(PasswordHash::IsHash(storedPassword(QStringLiteral("ww"))));
}

TEST_F(LoginTest, ThreeFailuresCancelAndLockedOrUnchosenUsersNeverLogIn)
{
    addUser(QStringLiteral("u1"), QStringLiteral("李四"), QStringLiteral("ls"), QStringLiteral("pw"));
    addUser(QStringLiteral("u2"), QStringLiteral("张三"), QStringLiteral("zs"), QStringLiteral("pw"), 1);
    TLogin login;
    QStringList names;
    for (const TLogin::User &u : login.Users())
        names << u.name;
    // The locked user is left out of the list.
    EXPECT_EQ(names, (QStringList{QStringLiteral("李四"), QStringLiteral("管理员")}));

    // With no user chosen there is a message, but no failure is counted.
    EXPECT_EQ(login.Submit(false, {}, {}, QStringLiteral("pw")), TLogin::Outcome::Stay);
    EXPECT_EQ(presenter.lastText(), QStringLiteral("请输入正确的用户名！"));
    EXPECT_EQ(login.Failures(), 0);
    EXPECT_EQ(login.Submit(true, QStringLiteral("zs"), QStringLiteral("张三"), QStringLiteral("pw")),
              TLogin::Outcome::Stay);  // locked
    // A code holding quotes matches no user and counts as the second failure, after the locked
    // one.
    EXPECT_EQ(login.Submit(true, QStringLiteral("x' or '1'='1"), QStringLiteral("?"), QStringLiteral("pw")),
              TLogin::Outcome::Stay);
    // The third failure ends the login with Cancelled, and no current user is set.
    EXPECT_EQ(login.Submit(true, QStringLiteral("ls"), QStringLiteral("李四"), QStringLiteral("px")),
              TLogin::Outcome::Cancelled);
    EXPECT_EQ(login.Failures(), 3);
    EXPECT_EQ(MyApp::UserID(), QString());
}

TEST_F(LoginTest, PasswordFreeLoginNeedsExactlyYAndAnUnlockedUser)
{
    addUser(QStringLiteral("u1"), QStringLiteral("李四"), QStringLiteral("ls"), QStringLiteral("pw"));
    addUser(QStringLiteral("u2"), QStringLiteral("张三"), QStringLiteral("O'Neil"), QStringLiteral("pw"), 1);
    addUser(QStringLiteral("u9"), QStringLiteral("管理员"), QStringLiteral("admin"), QStringLiteral("730524"));
    const struct {
        const char *flag;
        const char *code;  // nullptr: no [System] UserCode
        const char *user;  // nullptr: the dialog is needed
    } cases[] = {
        {"Y", nullptr, "u9|Admin|管理员"},  // the default "Admin" finds "admin"
        {"Y", "ls", "u1|ls|李四"},
        {"y", "ls", nullptr},
        {"N", "ls", nullptr},
        {"Y", "O'Neil", nullptr},  // locked
        {"Y", "nobody", nullptr},
    };
    // Each case starts with no current user, so one case's success cannot carry over into the next
    // check.
    for (const auto &c : cases) {
        MyApp::SetUserID({});
        MyApp::SetUserCode({});
        MyApp::SetUserName({});
        // The flag must be exactly Y: y and N both leave the dialog needed.
        setting(QStringLiteral("systemOptions"), QStringLiteral("NoNeedPassWD"), QString::fromLatin1(c.flag));
        setting(QStringLiteral("System"), QStringLiteral("UserCode"), c.code ? QString::fromLatin1(c.code) : QString());
        EXPECT_EQ(TLogin::LoginWithoutDialog(), c.user != nullptr) << c.flag << c.code;
        if (c.user) {
            EXPECT_EQ(user(), QString::fromUtf8(c.user));
            // A password-free login saves the code it used back to [System] UserCode.
            EXPECT_EQ(MyReg::ReadSystemString(QStringLiteral("UserCode"), QString()), MyApp::UserCode());
        } else {
            EXPECT_EQ(MyApp::UserID(), QString());
        }
    }
}

TEST_F(LoginTest, DialogPreselectsTheLastUserExactlyAndLogsIn)
{
    addUser(QStringLiteral("u1"), QStringLiteral("李四"), QStringLiteral("ls"), QStringLiteral("pw"));
    addUser(QStringLiteral("u9"), QStringLiteral("管理员"), QStringLiteral("admin"), QStringLiteral("730524"));
    {
        // Under the program's title, which the window manager shows after the caption, the caption is not cut.
        const auto restoreTitle = qScopeGuard([title = QApplication::applicationDisplayName()] {
            QApplication::setApplicationDisplayName(title);
        });
        QApplication::setApplicationDisplayName(QStringLiteral("食品质量安全检测平台"));
        TFrmLogin1 form;  // no [System] UserCode: "Admin" is not "admin", so the first user
        EXPECT_EQ(form.windowTitle(), QStringLiteral("登录"));
        EXPECT_GE(form.width(), CaptionWidth::Of(QStringLiteral("登录")));
        // The width reserved for the caption is more than the caption and the title take together
        // in the application font.
        EXPECT_GT(CaptionWidth::Of(QStringLiteral("登录")),
                  QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("登录 — 食品质量安全检测平台")));
        EXPECT_EQ(form.cmbUserName->currentText(), QStringLiteral("李四"));
        EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(form.btnLogin->isDefault());
    }
    MyReg::WriteSystemString(QStringLiteral("UserCode"), QStringLiteral("admin"));
    // LoginUser does not return until the modal dialog closes, so this callback runs inside its
    // loop and works the dialog there.
    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<TFrmLogin1 *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->cmbUserName->currentText(), QStringLiteral("管理员"));
        form->edtPassword->setText(QStringLiteral("wrong"));
        form->btnLogin->click();
        // A wrong password leaves the dialog open for another try.
        EXPECT_TRUE(form->isVisible());
        form->edtPassword->setText(QStringLiteral("730524"));
        form->btnLogin->click();
    });
    EXPECT_EQ(LoginUser(), mrOk);
    EXPECT_EQ(user(), QStringLiteral("u9|admin|管理员"));

    QTimer::singleShot(0, [] {
        auto *form = qobject_cast<TFrmLogin1 *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // Cancel closes the dialog, and LoginUser returns mrCancel.
        form->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    EXPECT_EQ(LoginUser(), mrCancel);
}

// A user added from an imported file gets a stored password that reads as a hash and that no typed password matches;
// each is a hash of a secret of its own.
TEST(PasswordHashTest, AnUnusablePasswordMatchesNothing)
{
    const QString stored = PasswordHash::Unusable();
    EXPECT_TRUE(PasswordHash::IsHash(stored)) << stored.toStdString();
    // Not even the stored string itself, typed as a password, matches.
    for (const QString &typed : {QString(), QStringLiteral("admin"), stored})
        EXPECT_EQ(PasswordHash::Verify(stored, typed), PasswordHash::Verdict::Wrong);
    EXPECT_NE(PasswordHash::Unusable(), stored);
}
