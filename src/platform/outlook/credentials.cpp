/*
 * Holds the process's network credentials in one lock-guarded global and passes them between
 * processes through a file descriptor. writeNetworkCredentials turns user, password and domain
 * into a record that starts with a magic line. readNetworkCredentials reads a descriptor to its
 * end, closes it and parses the record. adoptInheritedNetworkCredentials takes the descriptor
 * number from an environment variable, reads it and installs the result through
 * setNetworkCredentials. Buffers that held the record or a password are overwritten with zeros
 * before they are released or replaced.
 */
#include "platform/outlook/credentials.h"

#include <QByteArray>
#include <QMutex>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace outlook {
namespace {

// Guards g_credentials; every function that reads or replaces it holds this lock.
QMutex g_lock;
std::optional<NetworkCredentials> g_credentials;

// The record: a magic line, then each field as a 4-byte little-endian length and
// its UTF-8 bytes.
const QByteArray kMagic("FERRYMAIL-CREDENTIALS-1\n");

// For "bob" this appends 03 00 00 00 and then the three bytes of the name.
void appendField(QByteArray &out, const QString &field)
{
    QByteArray utf8 = field.toUtf8();
    const quint32 n = quint32(utf8.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((n >> (8 * i)) & 0xFF));
    out.append(utf8);
    // Zeros the temporary UTF-8 copy once its bytes are in the record.
    wipeSecret(utf8);
}

// Reads the field at *pos and moves *pos past it. Returns false when the 4-byte length, or the
// bytes it announces, run past the end of the record.
bool takeField(const QByteArray &in, qsizetype *pos, QString *field)
{
    if (*pos + 4 > in.size())
        return false;
    quint32 n = 0;
    for (int i = 0; i < 4; ++i)
        n |= quint32(uchar(in[*pos + i])) << (8 * i);
    *pos += 4;
    // Compares the length with the bytes that remain instead of adding it to *pos, so a huge
    // length cannot overflow the sum.
    if (qsizetype(n) > in.size() - *pos)
        return false;
    *field = QString::fromUtf8(in.constData() + *pos, qsizetype(n));
    *pos += n;
    return true;
}

} // namespace

void wipeSecret(QString &secret)
{
    secret.fill(QChar(0));
    secret.clear();
}

void wipeSecret(QByteArray &secret)
{
    secret.fill('\0');
    secret.clear();
}

void setNetworkCredentials(const NetworkCredentials &credentials)
{
    QMutexLocker lock(&g_lock);
    // Zeros the old password before the assignment replaces it.
    if (g_credentials)
        wipeSecret(g_credentials->password);
    g_credentials = credentials;
}

std::optional<NetworkCredentials> networkCredentials()
{
    QMutexLocker lock(&g_lock);
    // Returns a copy; wiping that copy is left to the caller.
    return g_credentials;
}

void clearNetworkCredentials()
{
    QMutexLocker lock(&g_lock);
    if (g_credentials)
        wipeSecret(g_credentials->password);
    g_credentials.reset();
}

bool writeNetworkCredentials(int fd, const NetworkCredentials &credentials, QString *error)
{
    QByteArray record = kMagic;
    appendField(record, credentials.user);
    appendField(record, credentials.password);
    appendField(record, credentials.domain);
    qsizetype done = 0;
    // Repeats until every byte is written, because write may take fewer bytes than asked; an
    // interrupted call is retried.
    while (done < record.size()) {
        const ssize_t n = ::write(fd, record.constData() + done, size_t(record.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A return of zero counts as a failure too, so the loop cannot spin forever.
        if (n <= 0) {
            *error = QStringLiteral("The credentials cannot be handed to the engine: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            wipeSecret(record);
            return false;
        }
        done += n;
    }
    wipeSecret(record);
    return true;
}

bool readNetworkCredentials(int fd, NetworkCredentials *credentials, QString *error)
{
    QByteArray record;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = QStringLiteral("The handed-over credentials cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            ::close(fd);
            wipeSecret(record);
            return false;
        }
        // Stops at end of file, or once the record has grown past 65536 bytes. In that case at
        // most one more buffer than the limit has been taken.
        if (n == 0 || record.size() > 65536)
            break;
        record.append(buffer, n);
    }
    // Zeros the stack buffer that held the last chunk read.
    std::memset(buffer, 0, sizeof buffer);
    ::close(fd);
    qsizetype pos = kMagic.size();
    NetworkCredentials read;
    const bool ok = record.startsWith(kMagic) && takeField(record, &pos, &read.user)
        && takeField(record, &pos, &read.password) && takeField(record, &pos, &read.domain) && pos == record.size();
    wipeSecret(record);
    if (!ok) {
        wipeSecret(read.password);
        *error = QStringLiteral("The handed-over credentials are incomplete");
        return false;
    }
    *credentials = read;
    wipeSecret(read.password);
    return true;
}

bool adoptInheritedNetworkCredentials(QString *error)
{
    // With the variable absent or empty, nothing was handed over, and that counts as success.
    const QByteArray name = qgetenv(kCredentialFdVariable);
    if (name.isEmpty())
        return true;
    // The variable is removed before it is parsed, so it is gone even when parsing fails, and
    // processes started later do not inherit it.
    qunsetenv(kCredentialFdVariable);
    bool ok = false;
    const int fd = name.toInt(&ok);
    // Descriptors 0 to 2 are the standard streams, so a number below 3 is rejected.
    if (!ok || fd < 3) {
        *error = QStringLiteral("%1 does not name an inherited descriptor").arg(QLatin1String(kCredentialFdVariable));
        return false;
    }
    NetworkCredentials credentials;
    // readNetworkCredentials closes the descriptor on every path after it starts reading.
    if (!readNetworkCredentials(fd, &credentials, error))
        return false;
    setNetworkCredentials(credentials);
    wipeSecret(credentials.password);
    return true;
}

} // namespace outlook
