/*
 * Checks and stores passwords in T_USERINFO through the public data module's database. Each
 * statement goes through run, which logs its error text, and hashing errors are logged from the
 * AppError message.
 */
#include "foundation/shell/PasswordChange.h"

#include "foundation/settings/AppError.h"
#include "foundation/settings/Mylog.h"
#include "foundation/settings/PasswordHash.h"
#include "foundation/data/PublicDM.h"

#include <QSqlError>
#include <QSqlQuery>

namespace PasswordChange {

namespace {
const QString Category = QStringLiteral("ExecSQLError");

bool run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    // A fresh query on the module's database replaces the caller's, so the caller reads its
    // results from q after run returns.
    q = QSqlQuery(dmPublic->Database());
    const bool ok = TdmPublic::ExecBound(q, sql, values);
    if (!ok)
        Mylog::WriteQuietly(q.lastError().text(), Category);
    return ok;
}
}  // namespace

bool CheckOldPassword(const QString &userID, const QString &password)
{
    QSqlQuery q;
    // An unknown user, with no row, counts as a wrong password.
    if (!run(q, QStringLiteral("select Password from T_USERINFO where UserID = ?"), {userID}) || !q.next())
        return false;
    const QString stored = q.value(0).toString();
    // finish releases the result set before verification.
    q.finish();
    try {
        return PasswordHash::Verify(stored, password) != PasswordHash::Verdict::Wrong;
    } catch (const AppError &e) {
        // A verification error is logged with its message only, and the check fails.
        Mylog::WriteQuietly(e.message(), Category);
        return false;
    }
}

bool SavePassword(const QString &userID, const QString &password)
{
    QVariant stored;  // NULL for an empty password
    try {
        if (!password.isEmpty())
            stored = PasswordHash::Hash(password);
    } catch (const AppError &e) {
        Mylog::WriteQuietly(e.message(), Category);
        return false;
    }
    QSqlQuery q;
    if (!run(q, QStringLiteral("update T_USERINFO set Password = ? where UserID = ?"), {stored, userID}))
        return false;
    return q.numRowsAffected() > 0;
}

}  // namespace PasswordChange
