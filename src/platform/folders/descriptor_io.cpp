/*
 * Loops over read() and write() until end of file, the byte limit or the last byte, retrying on
 * EINTR and resuming after partial transfers; failures come back as errno values.
 */
#include "platform/folders/descriptor_io.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace ferry {

std::optional<QByteArray> readToEnd(int fd, qsizetype sizeHint, qsizetype most, int *code)
{
    // With sizeHint 100 and most 1000 the buffer starts at 101 bytes, so a 100-byte file ends with
    // a zero read and no growth.
    QByteArray bytes(std::min(sizeHint + 1, most), Qt::Uninitialized);
    qsizetype size = 0;
    while (size < most) {
        if (size == bytes.size())
            bytes.resize(std::min(bytes.size() * 2, most));
        const ssize_t n = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        if (n > 0) {
            size += n;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            *code = errno;
            return std::nullopt;
        }
    }
    bytes.resize(size);
    return bytes;
}

int writeAll(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n > 0) {
            p += n;
            left -= n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A write of zero bytes sets no errno, so EIO is returned for it.
            return n < 0 ? errno : EIO;
        }
    }
    return 0;
}

int writeAllAndClose(int fd, QByteArrayView bytes)
{
    if (const int code = writeAll(fd, bytes)) {
        ::close(fd);
        return code;
    }
    if (::close(fd) != 0 && errno != EINTR)
        return errno;
    return 0;
}

} // namespace ferry
