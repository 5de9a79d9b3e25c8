#pragma once
// User passwords are kept as salted, slow hashes (Argon2id through libsodium) in the text form
// "$argon2id$v=19$m=...,t=...,p=...$salt$hash". A stored value that is not such a hash is an old clear-text
// password (older databases, imports, server scripts): it is compared exactly once and then replaced by its hash.
#include <QString>

namespace PasswordHash {

// The hash of `password` (UTF-8); throws AppError when the library cannot work (out of memory).
QString Hash(const QString &password);
// A stored value that no typed password matches, for a user who has no password yet (one added from an imported
// file): the hash of 256 random bits nobody knows. Its strength lies in the secret, so it is made at the library's
// lowest cost instead of a login's.
QString Unusable();
// Whether a stored value is a hash of ours (else it is clear text).
bool IsHash(const QString &stored);

enum class Verdict {
    Wrong,
    Matched,          // matched a hash of the current strength
    MatchedRehash,    // matched clear text or a weaker hash: the caller stores Hash(typed) in its place
};
Verdict Verify(const QString &stored, const QString &typed);

}  // namespace PasswordHash
