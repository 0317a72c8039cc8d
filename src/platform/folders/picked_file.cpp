/*
 * Opens a file the user picked only when it is a regular file within its size bound. It checks the
 * file by path before opening it, then again through the open descriptor. Reads then come in
 * blocks that stop one byte past the bound. Each failure fills a PickedFileError whose refused
 * flag tells a file turned away (wrong kind, too large) from a system call that failed.
 */
#include "platform/folders/picked_file.h"

#include "platform/folders/descriptor_io.h"
#include "platform/folders/file_descriptor.h"
#include "platform/folders/file_kind.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferry {

namespace {

// Fills *error when one is given and returns an empty optional of the caller's type, so each
// failure is a single return.
template <typename Value>
std::optional<Value> fail(PickedFileError *error, const QString &reason, bool refused)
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

// read() passes sizeLimit + 1 as the size, the least size that proves the bound was passed.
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

PickedFile::PickedFile(const QString &path, qint64 sizeLimit, const QString &kind, FileDescriptor fd)
    : m_path(path), m_sizeLimit(sizeLimit), m_kind(kind), m_fd(std::move(fd))
{
}

std::optional<PickedFile> PickedFile::open(const QString &path, qint64 sizeLimit, const QString &kind,
                                           PickedFileError *error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        const int code = errno;
        return fail<PickedFile>(error, systemFailure("opened", path, code), false);
    }
    if (const QString reason = refusal(path, info, sizeLimit, kind); !reason.isEmpty())
        return fail<PickedFile>(error, reason, true);
    // The second refusal check works on fstat of the descriptor, so the verdict is about the file
    // actually opened even if the name was replaced after the stat above.
    FileDescriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0) {
        const int code = errno;
        return fail<PickedFile>(error, systemFailure("opened", path, code), false);
    }
    if (const QString reason = refusal(path, info, sizeLimit, kind); !reason.isEmpty())
        return fail<PickedFile>(error, reason, true);
    return PickedFile(path, sizeLimit, kind, std::move(fd));
}

std::optional<QByteArray> PickedFile::read(qint64 offset, qsizetype most, PickedFileError *error) const
{
    // A file that grows is read on up to one byte past the bound, which refuses it.
    const qint64 bound = m_sizeLimit + 1;
    // Example: sizeLimit 100, offset 90, most 64 gives bound 101 and wanted clamp(11, 0, 64) = 11.
    // An offset past the bound asks for 0 bytes.
    const qsizetype wanted = qsizetype(std::clamp<qint64>(bound - offset, 0, most));
    int code = 0;
    std::optional<QByteArray> bytes;
    // Each call seeks to its own offset, since the descriptor's position is left wherever the last
    // read stopped.
    if (::lseek(m_fd.get(), offset, SEEK_SET) < 0)
        code = errno;
    else
        bytes = readToEnd(m_fd.get(), wanted, wanted, &code);
    // A failed lseek leaves bytes empty, with code set from lseek, and is reported as a read
    // failure.
    if (!bytes)
        return fail<QByteArray>(error, systemFailure("read", m_path, code), false);
    // In the example, 11 bytes back means 90 + 11 == 101: the file grew past 100 and is refused,
    // while 10 bytes back means it ends at 100.
    if (offset + bytes->size() == bound)
        return fail<QByteArray>(error, tooLarge(m_path, bound, m_sizeLimit, m_kind), true);
    return bytes;
}

} // namespace ferry
