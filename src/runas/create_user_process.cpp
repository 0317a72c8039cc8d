#include "runas/create_user_process.h"

#include "platform/outlook/credentials.h"
#include "platform/process/start_program.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The reason of a failed pipe call, from errno.
QString handOffError()
{
    return QStringLiteral("The credentials cannot be handed to the engine: %1")
        .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

bool CFenraCreatUserProcess::CreateUserProcess(const QString &userName, const QString &domain,
                                               const QString &password, const QString &applicationPath,
                                               const QString &commandLine, QString *error) const
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        *error = handOffError();
        return false;
    }
    const int readEnd = ends[0];
    const int writeEnd = ends[1];
    // The whole record is written before the start. A record larger than the
    // pipe holds fails here rather than blocking, as nobody reads it yet.
    bool written = ::fcntl(writeEnd, F_SETFL, O_NONBLOCK) == 0;
    if (!written)
        *error = handOffError();
    else
        written = outlook::writeNetworkCredentials(writeEnd, {userName, password, domain}, error);
    // Closed before the start: the program reads the record up to its end.
    ::close(writeEnd);
    if (!written) {
        ::close(readEnd);
        return false;
    }
    // Only the read end is inherited, only by the started program, and only it
    // learns its number.
    const ferry::StartResult started = ferry::startProgram(
        applicationPath, {commandLine}, {ferry::HandedDescriptor{QByteArray(outlook::kCredentialFdVariable), readEnd}});
    ::close(readEnd);
    if (!started.ok)
        *error = started.error;
    return started.ok;
}
