/*
 * Replaces a file's whole content by writing a fresh, exclusively created file beside it, then
 * renaming it over the name. The fail helper fills a WorkFileError with the path, the failed step
 * and the system message.
 */
#include "platform/folders/replaced_work_file.h"

#include "platform/folders/descriptor_io.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ferry {

namespace {

bool fail(WorkFileError *error, const QString &path, const char *what, int code)
{
    if (error) {
        error->missing = false;
        error->reason = QStringLiteral("\"%1\" cannot be %2: %3")
                            .arg(path, QLatin1String(what), QString::fromLocal8Bit(std::strerror(code)));
    }
    return false;
}

} // namespace

bool replaceWorkFile(const QString &path, QByteArrayView bytes, WorkFileError *error, ReplaceSync sync)
{
    // The new file lies beside the name, so that the rename stays in one folder.
    const QString prefix = path + u'.';
    QByteArray newName;
    int fd = -1;
    // Up to 16 random names are tried. Only EEXIST leads to another try; any other open error ends
    // the call at once, and 16 collisions are reported as EEXIST.
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        // For example, "a.txt" with the generated value 0x1f becomes "a.txt.0000001f.new".
        newName = QFile::encodeName(
            prefix + QStringLiteral("%1.new").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        // O_EXCL: neither a file nor a link that stands under the new name is opened.
        fd = ::open(newName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return fail(error, path, "written", errno);
    }
    if (fd < 0)
        return fail(error, path, "written", EEXIST);
    int code = writeAll(fd, bytes);
    if (code == 0 && sync == ReplaceSync::ToDisk && ::fsync(fd) != 0)
        code = errno;
    // A close that fails with EINTR is not counted, and an earlier error is kept over one from
    // close.
    if (::close(fd) != 0 && code == 0 && errno != EINTR)
        code = errno;
    // After every failure past creation the new file is unlinked, so no temporary name is left
    // beside the path.
    if (code != 0) {
        ::unlink(newName.constData());
        return fail(error, path, "written", code);
    }
    if (std::rename(newName.constData(), QFile::encodeName(path).constData()) != 0) {
        code = errno;
        ::unlink(newName.constData());
        return fail(error, path, "replaced", code);
    }
    return true;
}

} // namespace ferry
