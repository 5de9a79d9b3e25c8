#pragma once
// Who works at the station: the login rules behind the login dialog. Users are the rows of T_USERINFO; a locked
// user cannot log in. The login may be skipped by a setting, then the last user logs in without a dialog. The
// built-in administrator is created on first use. Everything here can run again at any time (a database restore
// logs in anew).
#include <QList>
#include <QString>

// The modal results of the login.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class TLogin
{
public:
    struct User {
        QString name;  // the caption offered
        QString code;  // first value of the pick list item
        QString id;    // second value
    };
    enum class Outcome { Stay, LoggedIn, Cancelled };
    static constexpr int MaxFailures = 3;

    static QString AdminCode() { return QStringLiteral("admin"); }
    static QString AdminName() { return QStringLiteral("管理员"); }
    // The built-in administrator's first password: [System] AdminPassword, default "730524".
    static QString AdminPassword();
    // [System] UserCode, the code of the last user who logged in (default "Admin").
    static QString LastUserCode();
    // True when [systemOptions] NoNeedPassWD is exactly "Y".
    static bool PasswordFree();

    // The login without a dialog: with PasswordFree and an unlocked user of the last code, that user becomes the
    // current user and true is returned.
    static bool LoginWithoutDialog();

    // The state of one login dialog: creates the administrator when missing and loads the unlocked users.
    TLogin();
    const QList<User> &Users() const { return users_; }
    int Failures() const { return failures_; }

    // The log-in button: `chosen` is false when no user is chosen; `code` and `caption` are the chosen item's.
    Outcome Submit(bool chosen, const QString &code, const QString &caption, const QString &password);

    // Makes (id, code, name) the current user and remembers the code for the next start.
    static void SetCurrentUser(const QString &id, const QString &code, const QString &name);

private:
    static void EnsureAdministrator();
    QList<User> users_;
    int failures_ = 0;
};
