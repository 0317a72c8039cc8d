#include "platform/folders/new_file_in_folder.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// What a temporary name adds to its stem: "." and 8 hex digits and ".new".
constexpr qsizetype kTemporarySuffixSize = 13;

// The start of the temporary names of the file `name`: the name, or, where
// the name with the suffix would be longer than a file name may be, as much
// of the name as leaves room for it (cut between two UTF-8 letters).
QByteArray temporaryStem(const QByteArray &name)
{
    qsizetype size = std::min(name.size(), qsizetype(NAME_MAX) - kTemporarySuffixSize);
    while (size > 0 && size < name.size() && (uchar(name[size]) & 0xC0) == 0x80)
        --size;
    return name.first(size);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Whether entry is a temporary name of the stem: "<stem>.<8 hex digits>.new".
bool isTemporaryName(const char *entry, const QByteArray &stem)
{
    const QByteArrayView name(entry);
    if (name.size() != stem.size() + kTemporarySuffixSize || !name.startsWith(stem) || !name.endsWith(".new")
        || name[stem.size()] != '.')
        return false;
    const QByteArrayView digits = name.sliced(stem.size() + 1, 8);
    return std::all_of(digits.begin(), digits.end(), isHexDigit);
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the file opened on fd is the one under `name` in the folder.
bool isUnderName(int folder, const char *name, int fd)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(opened, named);
}

// Removes the files that killed makers of the file left under its temporary
// names in the folder. A maker holds an exclusive flock() on its file from
// the moment the file has the temporary name until it has the name or is
// dropped (the PST library's writer lock is that same lock, taken on a copy
// of the maker's descriptor), and the kernel lets go of a lock when its
// holder dies: a file under such a name whose lock is free is a dead maker's,
// one whose lock is held is being made now and is left. Only regular files
// of this user are looked at, opened without following a link or waiting
// (a FIFO, a device, a link or a folder under such a name is left as it is);
// a file is removed while its lock is held here, and only when it still
// stands under the name as opened.
void removeLeftovers(int folder, const QByteArray &stem)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return; // a folder this user may write into but not read: nothing in it can be found
    DIR *entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    while (const dirent *entry = ::readdir(entries)) {
        if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) || !isTemporaryName(entry->d_name, stem))
            continue;
        struct stat seen {};
        if (::fstatat(folder, entry->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)
            || seen.st_uid != ::geteuid())
            continue;
        const FileDescriptor file(
            ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (!file.isValid() || ::fstat(file.get(), &opened) != 0 || !sameFile(opened, seen)
            || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (isUnderName(folder, entry->d_name, file.get()))
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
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
    const QByteArray stem = temporaryStem(name);
    removeLeftovers(folder, stem);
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
            stem + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') + ".new";
        file.m_fd = FileDescriptor(
            ::openat(folder, file.m_temporaryName.constData(), kFileFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
        if (!file.m_fd.isValid()) {
            if (errno != EEXIST)
                break;
            continue;
        }
        // Held from here on, so that no maker takes it for a leftover. One
        // that took it so in the moment before holds it now, or has removed
        // it: this maker leaves it and takes another name.
        if (::flock(file.m_fd.get(), LOCK_EX | LOCK_NB) == 0) {
            if (isUnderName(folder, file.m_temporaryName.constData(), file.m_fd.get()))
                return file;
        } else if (errno != EWOULDBLOCK) {
            *code = errno;
            return std::nullopt; // the temporary name goes with the file
        }
        file.m_fd.reset();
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
