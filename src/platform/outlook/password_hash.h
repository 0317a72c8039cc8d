#pragma once
// Salted password hashes of the site's directory accounts: PBKDF2 with
// HMAC-SHA-256 (OpenSSL), a random 16-byte salt per account and the iteration
// count kept with the hash. The site never holds a password.

#include <QJsonObject>
#include <QString>

namespace outlook {

constexpr int kPasswordHashIterations = 100000;

// {"kdf": "pbkdf2-sha256", "iterations": n, "salt": base64, "hash": base64}
QJsonObject hashPassword(const QString &password, int iterations = kPasswordHashIterations);

// True when the password matches the hash record (compared in constant time);
// false for a record that is not a well-formed hash of this kind.
bool verifyPassword(const QJsonObject &record, const QString &password);

} // namespace outlook
