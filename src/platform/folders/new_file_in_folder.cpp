#include "platform/folders/new_file_in_folder.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferry {
namespace {

constexpr int kFileFlags = O_RDWR | O_CLOEXEC | O_NOCTTY;

// The name under which this process reaches an open file; linked with
// AT_SYMLINK_FOLLOW, it names the unnamed file (a link from the descriptor
// itself, AT_EMPTY_PATH, needs a privilege).
QByteArray descriptorPath(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

// Whether the unnamed file on fd can be given a name: the process's
// descriptors are there to link it from (/proc is mounted).
bool canBeNamed(int fd)
{
    struct stat file {};
    struct stat reached {};
    return ::fstat(fd, &file) == 0 && ::stat(descriptorPath(fd).constData(), &reached) == 0
        && file.st_dev == reached.st_dev && file.st_ino == reached.st_ino;
}

} // namespace

std::optional<NewFileInFolder> NewFileInFolder::make(int folder, const QByteArray &name, int *code)
{
    NewFileInFolder file;
    file.m_folder = FileDescriptor(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!file.m_folder.isValid()) {
        *code = errno;
        return std::nullopt;
    }
    file.m_name = name;
    file.m_fd = FileDescriptor(::openat(folder, ".", O_TMPFILE | kFileFlags, 0600));
    if (file.m_fd.isValid()) {
        if (canBeNamed(file.m_fd.get()))
            return file;
        file.m_fd.reset();
    } else if (errno != EOPNOTSUPP && errno != EISDIR) { // EISDIR: a kernel that does not know O_TMPFILE
        *code = errno;
        return std::nullopt;
    }
    // A temporary name of its own; O_EXCL: nothing that stands under it is opened.
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.m_temporaryName =
            name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') + ".new";
        file.m_fd = FileDescriptor(
            ::openat(folder, file.m_temporaryName.constData(), kFileFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
        if (file.m_fd.isValid())
            return file;
        if (errno != EEXIST)
            break;
    }
    *code = errno;
    file.m_temporaryName.clear(); // nothing of ours has it
    return std::nullopt;
}

NewFileInFolder::~NewFileInFolder()
{
    if (!m_named && !m_temporaryName.isEmpty() && m_folder.isValid())
        ::unlinkat(m_folder.get(), m_temporaryName.constData(), 0);
}

NewFileInFolder::Naming NewFileInFolder::giveName(int *code)
{
    int result = 0;
    if (unnamed()) {
        // linkat never replaces: a name that exists by now fails with EEXIST.
        result = ::linkat(AT_FDCWD, descriptorPath(m_fd.get()).constData(), m_folder.get(), m_name.constData(),
                          AT_SYMLINK_FOLLOW);
    } else {
        result = ::renameat2(m_folder.get(), m_temporaryName.constData(), m_folder.get(), m_name.constData(),
                             RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system (or kernel) that cannot refuse to replace in a
            // rename: a second link, which never replaces, then the
            // temporary name goes.
            result = ::linkat(m_folder.get(), m_temporaryName.constData(), m_folder.get(), m_name.constData(), 0);
            if (result == 0)
                ::unlinkat(m_folder.get(), m_temporaryName.constData(), 0);
        }
    }
    if (result != 0) {
        *code = errno;
        return errno == EEXIST ? Naming::Taken : Naming::Failed;
    }
    m_named = true;
    // The name reaches the disk with the folder. A folder this user may
    // write into but not read cannot be synced; its name goes with the
    // system's next write-back.
    const FileDescriptor folder(::openat(m_folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.isValid() ? ::fsync(folder.get()) == 0 : errno == EACCES)
        return Naming::Named;
    *code = errno;
    return Naming::Failed;
}

} // namespace ferry
