#include "platform/folders/picked_file.h"

#include "platform/folders/descriptor_io.h"
#include "platform/folders/file_descriptor.h"
#include "platform/folders/file_kind.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferry {

namespace {

std::optional<QByteArray> fail(PickedFileError *error, const QString &reason, bool refused)
{
    if (error) {
        error->refused = refused;
        error->reason = reason;
    }
    return std::nullopt;
}

QString systemFailure(const char *what, const QString &path, int code)
{
    return QStringLiteral("\"%1\" cannot be %2: %3")
        .arg(path, QLatin1String(what), QString::fromLocal8Bit(std::strerror(code)));
}

QString tooLarge(const QString &path, qint64 size, qint64 sizeLimit, const QString &kind)
{
    return QStringLiteral("\"%1\" holds %2 bytes, more than the %3 bytes %4 may hold")
        .arg(path)
        .arg(size)
        .arg(sizeLimit)
        .arg(kind);
}

// Why a file of this status is not read; empty when it is read.
QString refusal(const QString &path, const struct stat &info, qint64 sizeLimit, const QString &kind)
{
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("\"%1\" is %2, not a regular file").arg(path, fileKindName(info.st_mode));
    if (info.st_size > sizeLimit)
        return tooLarge(path, info.st_size, sizeLimit, kind);
    return QString();
}

} // namespace

std::optional<QByteArray> readPickedFile(const QString &path, qint64 sizeLimit, const QString &kind,
                                         PickedFileError *error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        const int code = errno;
        return fail(error, systemFailure("opened", path, code), false);
    }
    if (const QString reason = refusal(path, info, sizeLimit, kind); !reason.isEmpty())
        return fail(error, reason, true);
    const FileDescriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0) {
        const int code = errno;
        return fail(error, systemFailure("opened", path, code), false);
    }
    if (const QString reason = refusal(path, info, sizeLimit, kind); !reason.isEmpty())
        return fail(error, reason, true);
    // A file that grows is read on up to one byte past the bound, which refuses it.
    const qsizetype bound = qsizetype(sizeLimit) + 1;
    int code = 0;
    std::optional<QByteArray> bytes = readToEnd(fd.get(), qsizetype(info.st_size), bound, &code);
    if (!bytes)
        return fail(error, systemFailure("read", path, code), false);
    if (bytes->size() == bound)
        return fail(error, tooLarge(path, bound, sizeLimit, kind), true);
    return bytes;
}

} // namespace ferry
