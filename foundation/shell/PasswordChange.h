#pragma once
// The current user's password change: the old password is checked as typed (untrimmed) against the stored hash or
// clear text; the new one is stored as a hash, or NULL for an empty password (the login takes an empty entry
// against NULL). Statement failures are logged under "ExecSQLError" and count as a wrong password or a failed
// change; no password reaches the log.
#include <QString>

namespace PasswordChange {

bool CheckOldPassword(const QString &userID, const QString &password);
// False when the statement failed or no user of that key exists any more.
bool SavePassword(const QString &userID, const QString &password);

}  // namespace PasswordChange
