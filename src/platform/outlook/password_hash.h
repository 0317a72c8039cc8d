#pragma once
// Salted password hashes of the site's directory accounts: PBKDF2 with
// HMAC-SHA-256 (OpenSSL), a random 16-byte salt per account and the iteration
// count kept with the hash. The site never holds a password.

#include <QJsonObject>
#include <QString>

namespace outlook {

constexpr int kPasswordHashIterations = 100000;
// The iteration counts a hash record may name: fewer make a weak hash, more
// would stall every logon that checks it (2^31-1 takes hours).
constexpr int kMinPasswordHashIterations = 1000;
constexpr int kMaxPasswordHashIterations = 10000000;

// {"kdf": "pbkdf2-sha256", "iterations": n, "salt": base64, "hash": base64}
QJsonObject hashPassword(const QString &password, int iterations = kPasswordHashIterations);

// True when the password matches the hash record (compared in constant time);
// false for a record that is not a well-formed hash of this kind, or whose
// iteration count lies outside the bounds above.
bool verifyPassword(const QJsonObject &record, const QString &password);

// The work of verifyPassword for a user who has no account, so that the time a
// logon takes does not tell whether the account exists: the key derivation with
// the salt and iteration count of the record `like` (the dearest account's
// record of the directory), or with the default iteration count when `like` is
// no record that verifyPassword would take. Always false.
bool verifyPasswordOfNoAccount(const QJsonObject &like, const QString &password);

// The iteration count of a record that verifyPassword would take; 0 for any other.
int passwordHashIterations(const QJsonObject &record);

// That many rounds of the key derivation for nothing (none for 0 or less): a
// refused check of a cheaper record takes as long as one of a dearer record.
void spendKeyDerivation(const QString &password, int iterations);

} // namespace outlook
