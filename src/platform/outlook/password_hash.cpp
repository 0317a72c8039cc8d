#include "platform/outlook/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace outlook {
namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kMinIterations = 1000;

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
    const int iterations = record.value(QStringLiteral("iterations")).toInt();
    const QByteArray salt = QByteArray::fromBase64(record.value(QStringLiteral("salt")).toString().toLatin1());
    const QByteArray hash = QByteArray::fromBase64(record.value(QStringLiteral("hash")).toString().toLatin1());
    if (record.value(QStringLiteral("kdf")).toString() != QLatin1String("pbkdf2-sha256") || iterations < kMinIterations
        || salt.size() < kSaltBytes || hash.size() != kHashBytes)
        return false;
    const QByteArray candidate = derive(password, salt, iterations);
    return CRYPTO_memcmp(candidate.constData(), hash.constData(), size_t(kHashBytes)) == 0;
}

} // namespace outlook
