// Loaded with LD_PRELOAD into the file maker (file_maker.cpp): the process
// runs as where /proc is not mounted (a mount namespace without it). Every
// path under /proc is missing, and fchmodat with AT_SYMLINK_NOFOLLOW fails
// with EOPNOTSUPP, as the C library's does when it cannot reach the file
// through /proc (a kernel call that does it itself is newer than the C
// libraries that use it).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

// Finds the next definition of a symbol after this library in the lookup order, so each wrapper
// can hand the call on to the C library's own function.
template <typename F>
F real(const char *name)
{
    // dlsym returns an untyped pointer, so the template argument fixes the signature each call
    // will use.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Whether a path lies under /proc (errno is then ENOENT). A relative one
// counts from the current folder or a folder opened before, neither of which
// is under /proc here.
bool underProc(int, const char *path)
{
    // A null or relative path is passed through, and errno is left for the real call to set.
    if (!path || path[0] != '/')
        return false;
    // Matches "/proc" only as a whole first component: "/proc" and "/proc/self/fd/3" are hidden,
    // while "/process" passes because its sixth character is 'e', not '/' or the end.
    const bool hidden = std::strncmp(path, "/proc", 5) == 0 && (path[5] == '\0' || path[5] == '/');
    // Setting ENOENT here lets each wrapper just return -1, as the real call would for a missing
    // path.
    if (hidden)
        errno = ENOENT;
    return hidden;
}

// The mode argument exists only when O_CREAT is set or O_TMPFILE is set in full; O_TMPFILE shares
// bits with O_DIRECTORY, so it is compared whole, not tested for any bit.
mode_t openMode(int flags, va_list args)
{
    // The mode is read as int because variadic arguments narrower than int are promoted; reading
    // it when no mode was passed would be undefined.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

// Each generated open wrapper collects the optional mode before the /proc check and always passes
// one on, which the C library ignores unless the flags create a file.
#define FORWARD_OPEN(name)                                                                                   \
    __attribute__((visibility("default"))) int name(const char *path, int flags, ...)                       \
    {                                                                                                        \
        static auto next = real<int (*)(const char *, int, ...)>(#name);                                    \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        const mode_t mode = openMode(flags, args);                                                           \
        va_end(args);                                                                                        \
        return underProc(AT_FDCWD, path) ? -1 : next(path, flags, mode);                                     \
    }
// Plain and 64-suffixed names are both replaced, since programs built with large-file offsets call
// the 64 entry points.
FORWARD_OPEN(open)
FORWARD_OPEN(open64)

#define FORWARD_OPENAT(name)                                                                                 \
    __attribute__((visibility("default"))) int name(int folder, const char *path, int flags, ...)           \
    {                                                                                                        \
        static auto next = real<int (*)(int, const char *, int, ...)>(#name);                               \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        const mode_t mode = openMode(flags, args);                                                           \
        va_end(args);                                                                                        \
        return underProc(folder, path) ? -1 : next(folder, path, flags, mode);                               \
    }
FORWARD_OPENAT(openat)
FORWARD_OPENAT(openat64)

#define FORWARD_STAT(name, type)                                                                             \
    __attribute__((visibility("default"))) int name(const char *path, struct type *info)                    \
    {                                                                                                        \
        static auto next = real<int (*)(const char *, struct type *)>(#name);                               \
        return underProc(AT_FDCWD, path) ? -1 : next(path, info);                                            \
    }
FORWARD_STAT(stat, stat)
FORWARD_STAT(stat64, stat64)
FORWARD_STAT(lstat, stat)
FORWARD_STAT(lstat64, stat64)

#define FORWARD_FSTATAT(name, type)                                                                          \
    __attribute__((visibility("default"))) int name(int folder, const char *path, struct type *info, int flags) \
    {                                                                                                        \
        static auto next = real<int (*)(int, const char *, struct type *, int)>(#name);                     \
        return underProc(folder, path) ? -1 : next(folder, path, info, flags);                               \
    }
FORWARD_FSTATAT(fstatat, stat)
FORWARD_FSTATAT(fstatat64, stat64)

__attribute__((visibility("default"))) int statx(int folder, const char *path, int flags, unsigned int mask,
                                                 struct statx *info)
{
    // The flags and mask pass through unchanged; only the path is checked.
    static auto next = real<int (*)(int, const char *, int, unsigned int, struct statx *)>("statx");
    return underProc(folder, path) ? -1 : next(folder, path, flags, mask, info);
}

__attribute__((visibility("default"))) int linkat(int fromFolder, const char *from, int toFolder, const char *to,
                                                  int flags)
{
    // Only the source path is checked, so linking a file by a /proc/self/fd name fails with ENOENT
    // while the destination is never hidden.
    static auto next = real<int (*)(int, const char *, int, const char *, int)>("linkat");
    return underProc(fromFolder, from) ? -1 : next(fromFolder, from, toFolder, to, flags);
}

__attribute__((visibility("default"))) int fchmodat(int folder, const char *path, mode_t mode, int flags)
{
    static auto next = real<int (*)(int, const char *, mode_t, int)>("fchmodat");
    // Any call asking not to follow links fails with EOPNOTSUPP before the path is looked at, so
    // fchmodat only changes modes for code that does not pass AT_SYMLINK_NOFOLLOW.
    if (flags & AT_SYMLINK_NOFOLLOW) {
        errno = EOPNOTSUPP;
        return -1;
    }
    // Without the no-follow flag the call is forwarded unless the path lies under /proc.
    return underProc(folder, path) ? -1 : next(folder, path, mode, flags);
}

} // extern "C"
