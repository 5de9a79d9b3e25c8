/*
 * Implements the login rules over T_USERINFO and the registry settings. The password-free path
 * reuses the remembered user code. The dialog's state makes sure the administrator row exists,
 * then loads the unlocked users. Submit checks a typed password against the stored hash and counts
 * failures. Every successful login goes through SetCurrentUser, which sets the application's
 * current user and stores the code for the next start. Settings are read at each call, so a
 * changed setting applies to the next login.
 */
#include "foundation/shell/Login.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Clock.h"
#include "foundation/settings/MyApp.h"
#include "foundation/settings/MyReg.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/data/PublicDM.h"

#include <QSqlQuery>

QString TLogin::AdminPassword()
{
    return MyReg::ReadSystemString(QStringLiteral("AdminPassword"), QStringLiteral("730524"));
}

QString TLogin::LastUserCode()
{
    return MyReg::ReadSystemString(QStringLiteral("UserCode"), QStringLiteral("Admin"));
}

bool TLogin::PasswordFree()
{
    // Any value other than exactly "Y" keeps the password required; this includes a missing key
    // (default "N") and a lower-case "y".
    return MyReg::ReadString(QStringLiteral("systemOptions"), QStringLiteral("NoNeedPassWD"), false,
                             QStringLiteral("N")) == QLatin1String("Y");
}

void TLogin::SetCurrentUser(const QString &id, const QString &code, const QString &name)
{
    MyApp::SetUserID(id);
    MyApp::SetUserCode(code);
    MyApp::SetUserName(name);
    MyReg::WriteSystemString(QStringLiteral("UserCode"), code);
}

bool TLogin::LoginWithoutDialog()
{
    if (!PasswordFree())
        return false;
    const QString code = LastUserCode();
    QSqlQuery q;
    // The database compares codes without regard to case, so "Admin" finds "admin".
    if (!dmPublic->OpenQuery(q,
                             QStringLiteral("select UserID, UserName from T_USERINFO where UserCode = ? and "
                                            "(IsLock=0 or IsLock IS NULL)"),
                             true, {code}) ||
        !q.next())
        return false;
    // The current code is the remembered one as written, so a case-insensitive match keeps the
    // spelling "Admin" rather than the row's.
    SetCurrentUser(q.value(0).toString(), code, q.value(1).toString());
    return true;
}

void TLogin::EnsureAdministrator()
{
    // The count comes back as text, and any answer other than "0" returns without inserting. The
    // new user ID is the current time to the millisecond in yyMMddhhmmsszzz form, and the password
    // is stored hashed. An AppError from the insert is only logged, so the constructor still goes
    // on to load the users.
    if (dmPublic->Scalar(QStringLiteral("select count(*) as NUM from T_USERINFO WHERE UserCode = ?"), {AdminCode()}) !=
        QLatin1String("0"))
        return;
    try {
        dmPublic->ExecSQL(QStringLiteral("INSERT INTO T_USERINFO(USERID, USERNAME, USERCODE, PASSWORD, IsAdmin) "
                                         "VALUES(?, ?, ?, ?, 1)"),
                          false,
                          {Clock::now().toString(QStringLiteral("yyMMddhhmmsszzz")), AdminName(), AdminCode(),
                           PasswordHash::Hash(AdminPassword())});
    } catch (const AppError &e) {
        Mylog::WriteQuietly(e.message(), QStringLiteral("LoginError"));
    }
}

TLogin::TLogin()
{
    EnsureAdministrator();
    QSqlQuery q;
    if (!dmPublic->OpenQuery(
            q, QStringLiteral("select UserID, UserName, UserCode from T_USERINFO where IsLock = 0 or IsLock is null"),
            true))
        return;
    // Each row becomes a User ordered name, code, id, taken from the query's UserID, UserName,
    // UserCode columns.
    while (q.next())
        users_.append({q.value(1).toString(), q.value(2).toString(), q.value(0).toString()});
}

TLogin::Outcome TLogin::Submit(bool chosen, const QString &code, const QString &caption, const QString &password)
{
    if (!chosen) {
        MyApp::ShowInfo(QStringLiteral("请输入正确的用户名！"));
        return Outcome::Stay;
    }
    // Only the password is trimmed; the code is used as the dialog chose it.
    const QString typed = password.trimmed();
    QSqlQuery q;
    if (!dmPublic->OpenQuery(q,
                             QStringLiteral("select UserID, Password from T_USERINFO where UserCode = ? and "
                                            "(IsLock=0 or IsLock IS NULL)"),
                             true, {code}))
        return Outcome::Stay;
    PasswordHash::Verdict verdict = PasswordHash::Verdict::Wrong;
    QString userID, stored;
    if (q.next()) {
        userID = q.value(0).toString();
        stored = q.value(1).toString();
        verdict = PasswordHash::Verify(stored, typed);
    }
    q.finish();
    if (verdict == PasswordHash::Verdict::Wrong) {
        MyApp::ShowError(QStringLiteral("用户名或密码错误！"));
        // An unknown code and a wrong password both count as failures. The third failure
        // (MaxFailures) returns Cancelled; the first two return Stay.
        return ++failures_ >= MaxFailures ? Outcome::Cancelled : Outcome::Stay;
    }
    if (verdict == PasswordHash::Verdict::MatchedRehash) {
        // A clear-text (or weaker) password is replaced by its hash on its first successful use; only the row
        // that still holds the old value is touched.
        try {
            // "Password IS ?" also matches a NULL stored value. A failing update is only logged,
            // and the login still succeeds.
            dmPublic->ExecSQL(QStringLiteral("update T_USERINFO set Password = ? where UserID = ? and Password IS ?"),
                              false, {PasswordHash::Hash(typed), userID, stored});
        } catch (const AppError &e) {
            Mylog::WriteQuietly(e.message(), QStringLiteral("LoginError"));
        }
    }
    // The name taken as current is the caption the dialog passed, not the row's UserName.
    SetCurrentUser(userID, code, caption);
    return Outcome::LoggedIn;
}
