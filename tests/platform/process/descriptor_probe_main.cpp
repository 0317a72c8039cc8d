// A program that reports what it inherited: it writes to the file named by its
// first argument the value of FERRYMAIL_STARTER_FD ("-" when it is not set) on
// the first line, then one line per open descriptor: its number, a blank and
// what it refers to ("socket:[12345]", a path).
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 255;
    FILE *out = std::fopen(argv[1], "w");
    if (!out)
        return 254;
    const char *link = std::getenv("FERRYMAIL_STARTER_FD");
    std::fprintf(out, "%s\n", link ? link : "-");
    DIR *descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return 253;
    while (const dirent *entry = ::readdir(descriptors)) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = std::atoi(entry->d_name);
        if (fd == ::dirfd(descriptors) || fd == ::fileno(out))
            continue;
        char path[64];
        char target[4096];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        const ssize_t length = ::readlink(path, target, sizeof target - 1);
        if (length < 0)
            continue;
        target[length] = '\0';
        std::fprintf(out, "%d %s\n", fd, target);
    }
    ::closedir(descriptors);
    return std::fclose(out) == 0 ? 0 : 252;
}
