/*
 * Hashes and checks account passwords with PBKDF2-HMAC-SHA-256, storing each as a JSON record of
 * the kdf name, the iteration count, a base64 salt and a base64 hash. hashPassword draws a fresh
 * 16-byte salt and derives the key. verifyPassword parses a record, rejects any that is malformed
 * or outside the iteration bounds, re-derives the key and compares it in constant time. The
 * no-account, iteration-count and spend functions let a caller make a refused logon cost the same
 * key derivation as a real one.
 */
#include "platform/outlook/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>
#include <stdexcept>

namespace outlook {
namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Derives a 32-byte key. The UTF-8 copy of the password is wiped before the result is checked, so
// it is wiped on failure too.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    QByteArray utf8 = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                                     reinterpret_cast<unsigned char *>(out.data()));
    OPENSSL_cleanse(utf8.data(), size_t(utf8.size()));
    if (ok != 1)
        throw std::runtime_error("the password key derivation failed");
    return out;
}

// The parts of a well-formed hash record whose iteration count lies within the bounds.
struct HashRecord {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// Missing fields read as 0 or empty and so fail the checks: an absent iteration count is 0, which
// is below the minimum. The salt may be longer than 16 bytes, but the hash must be exactly 32,
// which lets verifyPassword compare a fixed 32 bytes.
std::optional<HashRecord> parseRecord(const QJsonObject &record)
{
    HashRecord parsed;
    parsed.iterations = record.value(QStringLiteral("iterations")).toInt();
    parsed.salt = QByteArray::fromBase64(record.value(QStringLiteral("salt")).toString().toLatin1());
    parsed.hash = QByteArray::fromBase64(record.value(QStringLiteral("hash")).toString().toLatin1());
    if (record.value(QStringLiteral("kdf")).toString() != QLatin1String("pbkdf2-sha256")
        || parsed.iterations < kMinPasswordHashIterations || parsed.iterations > kMaxPasswordHashIterations
        || parsed.salt.size() < kSaltBytes || parsed.hash.size() != kHashBytes)
        return std::nullopt;
    return parsed;
}

} // namespace

QJsonObject hashPassword(const QString &password, int iterations)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("no random salt can be made for a password hash");
    return QJsonObject{{QStringLiteral("kdf"), QStringLiteral("pbkdf2-sha256")},
                       {QStringLiteral("iterations"), iterations},
                       {QStringLiteral("salt"), QString::fromLatin1(salt.toBase64())},
                       {QStringLiteral("hash"), QString::fromLatin1(derive(password, salt, iterations).toBase64())}};
}

bool verifyPassword(const QJsonObject &record, const QString &password)
{
    const std::optional<HashRecord> parsed = parseRecord(record);
    if (!parsed)
        return false;
    const QByteArray candidate = derive(password, parsed->salt, parsed->iterations);
    return CRYPTO_memcmp(candidate.constData(), parsed->hash.constData(), size_t(kHashBytes)) == 0;
}

bool verifyPasswordOfNoAccount(const QJsonObject &like, const QString &password)
{
    const std::optional<HashRecord> parsed = parseRecord(like);
    // The salt's bytes do not matter here, since the derived key is thrown away; only the work
    // counts.
    const QByteArray salt = parsed ? parsed->salt : QByteArray(kSaltBytes, '\0');
    derive(password, salt, parsed ? parsed->iterations : kPasswordHashIterations);
    return false;
}

int passwordHashIterations(const QJsonObject &record)
{
    const std::optional<HashRecord> parsed = parseRecord(record);
    return parsed ? parsed->iterations : 0;
}

void spendKeyDerivation(const QString &password, int iterations)
{
    if (iterations > 0)
        derive(password, QByteArray(kSaltBytes, '\0'), iterations);
}

} // namespace outlook
