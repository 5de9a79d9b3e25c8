/*
 * Hashes and checks user passwords through libsodium's Argon2 text form. Each entry point except
 * IsHash first calls ensureInit, which starts the library once per process. Hash and Verify share
 * the interactive limits, so a stored hash made with any other limits verifies as MatchedRehash.
 * Unusable hashes a random secret that is wiped at once, so no typed password can match it.
 */
#include "foundation/settings/PasswordHash.h"

#include "foundation/settings/AppError.h"

#include <sodium.h>

namespace PasswordHash {

namespace {
// Interactive strength: a login takes a fraction of a second and 64 MiB.
constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

void ensureInit()
{
    // A function-local static runs sodium_init only on the first call; its result is kept, so a
    // failed start makes every later call throw as well.
    static const int ready = sodium_init();
    if (ready < 0)
        throw AppError(QStringLiteral("密码模块初始化失败！"));
}
}  // namespace

QString Hash(const QString &password)
{
    ensureInit();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), OpsLimit, MemLimit) != 0)
        throw AppError(QStringLiteral("密码加密失败！"));
    // The encoded hash is plain ASCII, so decoding it as Latin-1 loses nothing.
    return QString::fromLatin1(out);
}

QString Unusable()
{
    ensureInit();
    unsigned char secret[32];
    randombytes_buf(secret, sizeof secret);
    char out[crypto_pwhash_STRBYTES];
    const int failed = crypto_pwhash_str(out, reinterpret_cast<const char *>(secret), sizeof secret,
                                         crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    // The secret is wiped right after hashing and never stored.
    sodium_memzero(secret, sizeof secret);
    if (failed != 0)
        throw AppError(QStringLiteral("密码加密失败！"));
    return QString::fromLatin1(out);
}

bool IsHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

Verdict Verify(const QString &stored, const QString &typed)
{
    // Clear text is compared exactly, and a match returns MatchedRehash so that the caller
    // replaces it with its hash.
    if (!IsHash(stored))
        return stored == typed ? Verdict::MatchedRehash : Verdict::Wrong;
    ensureInit();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    // The library reads the stored hash as a C string of fewer than STRBYTES bytes; a longer value
    // is answered Wrong without being passed in.
    if (hash.size() >= crypto_pwhash_STRBYTES ||
        crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) != 0)
        return Verdict::Wrong;
    // needs_rehash gives 0 only when the hash's limits equal OpsLimit and MemLimit; 1, or -1 on an
    // unreadable form, both lead to MatchedRehash.
    return crypto_pwhash_str_needs_rehash(hash.constData(), OpsLimit, MemLimit) == 0 ? Verdict::Matched
                                                                                      : Verdict::MatchedRehash;
}

}  // namespace PasswordHash
