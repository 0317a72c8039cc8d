#include "runas/password_input.h"

#include "platform/outlook/credentials.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace runas {

bool readPasswordLine(int fd, qsizetype maxLength, QString *password, QString *error)
{
    // A UTF-8 character takes at most 4 bytes; one more byte for a CR.
    const qsizetype maxBytes = 4 * maxLength + 1;
    QByteArray line;
    line.reserve(maxBytes + 1);
    bool tooLong = false;
    for (;;) {
        char c = 0;
        // One byte at a time, so that nothing after the line is taken from the
        // input that the engine inherits.
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = QStringLiteral("The password cannot be read from standard input: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
            outlook::wipeSecret(line);
            return false;
        }
        if (n == 0 || c == '\n')
            break;
        if (line.size() == maxBytes) {
            tooLong = true;
            break;
        }
        line.append(c);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(line);
    outlook::wipeSecret(line);
    if (utf8.hasError()) {
        // Taken with its bad bytes replaced, it would be another password,
        // which the logon would refuse as a wrong one.
        outlook::wipeSecret(text);
        *error = QStringLiteral("The password read from standard input is not valid UTF-8.");
        return false;
    }
    if (tooLong || text.size() > maxLength) {
        outlook::wipeSecret(text);
        *error = QStringLiteral("The password read from standard input is longer than %1 characters.").arg(maxLength);
        return false;
    }
    *password = std::move(text);
    return true;
}

} // namespace runas
