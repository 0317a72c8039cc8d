// Loaded with LD_PRELOAD into the PST maker (pst_maker.cpp), for the test of
// the making of a new PST file. Counts the steps by which a process changes
// files: an open for writing or making, a write to a regular file, a size
// change, a flush, a link, a rename or an unlink.
//
//  * MAKING_KILL_AT=n: the process is killed (SIGKILL) just before its n-th
//    step, as a kill at that moment leaves the files;
//  * MAKING_STEPS_OUT: the number of steps made is written to this file when
//    the process ends;
//  * MAKING_NO_TMPFILE: an open of a file without a name (O_TMPFILE) fails
//    with EOPNOTSUPP, as on a file system that cannot make one;
//  * MAKING_NO_NOREPLACE: a rename that must not replace (RENAME_NOREPLACE)
//    fails with EINVAL, as on a file system that cannot refuse to replace;
//  * MAKING_RACER: just before the first step that gives a file a name (a
//    link or a rename), the bytes of this file are put under that name, as
//    another program that made the same file meanwhile.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

struct Shim {
    long killAt = 0;
    long steps = 0;
    const char *stepsOut = std::getenv("MAKING_STEPS_OUT");
    bool noTmpfile = std::getenv("MAKING_NO_TMPFILE") != nullptr;
    bool noNoreplace = std::getenv("MAKING_NO_NOREPLACE") != nullptr;
    const char *racer = std::getenv("MAKING_RACER");

    Shim()
    {
        if (const char *at = std::getenv("MAKING_KILL_AT"))
            killAt = std::atol(at);
    }

    ~Shim()
    {
        if (!stepsOut)
            return;
        static int (*const realOpen)(const char *, int, ...) = reinterpret_cast<int (*)(const char *, int, ...)>(dlsym(RTLD_NEXT, "open"));
        const int fd = realOpen(stepsOut, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        char text[32];
        const int n = std::snprintf(text, sizeof text, "%ld\n", steps);
        (void)!::syscall(SYS_write, fd, text, size_t(n));
        ::close(fd);
    }

    void step()
    {
        if (++steps == killAt)
            ::kill(::getpid(), SIGKILL);
    }
};

Shim &shim()
{
    static Shim s;
    return s;
}

template <typename F>
F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool changes(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

bool regularFile(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The racer's bytes under the name, once.
void race(int folder, const char *name)
{
    Shim &s = shim();
    if (!s.racer)
        return;
    const char *racer = s.racer;
    s.racer = nullptr;
    static auto realOpenat = real<int (*)(int, const char *, int, ...)>("openat");
    const int from = realOpenat(AT_FDCWD, racer, O_RDONLY | O_CLOEXEC);
    const int to = realOpenat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    char buffer[65536];
    for (ssize_t n; from >= 0 && to >= 0 && (n = ::syscall(SYS_read, from, buffer, sizeof buffer)) > 0;)
        (void)!::syscall(SYS_write, to, buffer, size_t(n));
    ::close(from);
    ::close(to);
}

// The mode an open passes on: given only when it makes a file.
mode_t openMode(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

// Counts an open that changes files as a step; true (errno set) when the open
// is to fail.
bool openRefused(int flags)
{
    if (!changes(flags))
        return false;
    shim().step();
    if ((flags & O_TMPFILE) == O_TMPFILE && shim().noTmpfile) {
        errno = EOPNOTSUPP;
        return true;
    }
    return false;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int open(const char *path, int flags, ...)
{
    static auto next = real<int (*)(const char *, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = openMode(flags, args);
    va_end(args);
    return openRefused(flags) ? -1 : next(path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char *path, int flags, ...)
{
    static auto next = real<int (*)(const char *, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = openMode(flags, args);
    va_end(args);
    return openRefused(flags) ? -1 : next(path, flags, mode);
}

__attribute__((visibility("default"))) int openat(int folder, const char *path, int flags, ...)
{
    static auto next = real<int (*)(int, const char *, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    const mode_t mode = openMode(flags, args);
    va_end(args);
    return openRefused(flags) ? -1 : next(folder, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int folder, const char *path, int flags, ...)
{
    static auto next = real<int (*)(int, const char *, int, ...)>("openat64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = openMode(flags, args);
    va_end(args);
    return openRefused(flags) ? -1 : next(folder, path, flags, mode);
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void *buf, size_t n)
{
    static auto next = real<ssize_t (*)(int, const void *, size_t)>("write");
    if (regularFile(fd))
        shim().step();
    return next(fd, buf, n);
}

__attribute__((visibility("default"))) ssize_t pwrite(int fd, const void *buf, size_t n, off_t off)
{
    static auto next = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    shim().step();
    return next(fd, buf, n, off);
}

__attribute__((visibility("default"))) ssize_t pwrite64(int fd, const void *buf, size_t n, off_t off)
{
    static auto next = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite64");
    shim().step();
    return next(fd, buf, n, off);
}

__attribute__((visibility("default"))) int ftruncate(int fd, off_t size)
{
    static auto next = real<int (*)(int, off_t)>("ftruncate");
    shim().step();
    return next(fd, size);
}

__attribute__((visibility("default"))) int ftruncate64(int fd, off_t size)
{
    static auto next = real<int (*)(int, off_t)>("ftruncate64");
    shim().step();
    return next(fd, size);
}

__attribute__((visibility("default"))) int fallocate(int fd, int mode, off_t offset, off_t size)
{
    static auto next = real<int (*)(int, int, off_t, off_t)>("fallocate");
    shim().step();
    return next(fd, mode, offset, size);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    static auto next = real<int (*)(int)>("fdatasync");
    shim().step();
    return next(fd);
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    static auto next = real<int (*)(int)>("fsync");
    shim().step();
    return next(fd);
}

__attribute__((visibility("default"))) int link(const char *from, const char *to)
{
    static auto next = real<int (*)(const char *, const char *)>("link");
    race(AT_FDCWD, to);
    shim().step();
    return next(from, to);
}

__attribute__((visibility("default"))) int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    static auto next = real<int (*)(int, const char *, int, const char *, int)>("linkat");
    race(toFolder, to);
    shim().step();
    return next(fromFolder, from, toFolder, to, flags);
}

__attribute__((visibility("default"))) int rename(const char *from, const char *to)
{
    static auto next = real<int (*)(const char *, const char *)>("rename");
    race(AT_FDCWD, to);
    shim().step();
    return next(from, to);
}

__attribute__((visibility("default"))) int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    static auto next = real<int (*)(int, const char *, int, const char *)>("renameat");
    race(toFolder, to);
    shim().step();
    return next(fromFolder, from, toFolder, to);
}

__attribute__((visibility("default"))) int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                                                     unsigned int flags)
{
    static auto next = real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    race(toFolder, to);
    shim().step();
    if ((flags & RENAME_NOREPLACE) && shim().noNoreplace) {
        errno = EINVAL;
        return -1;
    }
    return next(fromFolder, from, toFolder, to, flags);
}

__attribute__((visibility("default"))) int unlink(const char *path)
{
    static auto next = real<int (*)(const char *)>("unlink");
    shim().step();
    return next(path);
}

__attribute__((visibility("default"))) int unlinkat(int folder, const char *path, int flags)
{
    static auto next = real<int (*)(int, const char *, int)>("unlinkat");
    shim().step();
    return next(folder, path, flags);
}

} // extern "C"
