/*
 * Shared plumbing for the helper mains: each step reports its own failure on standard error,
 * prefixed with the program name, and FinishHelper turns a HelperExit into the process exit code.
 */
#include "targets/helpers/helper_io.h"

#include "platform/process/core_dumps.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

void KeepOutOfCoreDumps(const char *program)
{
    QString error;
    if (!ferry::keepOutOfCoreDumps(&error))
        std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(error));
}

QByteArray ReadStandardInput()
{
    QByteArray bytes;
    char buffer[4096];
    // Reads until end of file. A read interrupted by a signal (EINTR) is retried, and any other
    // error ends the loop with the bytes read so far.
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            return bytes;
    }
}

std::shared_ptr<const outlook::Directory> LoadDirectory(const char *program)
{
    QString error;
    std::shared_ptr<const outlook::Directory> directory = outlook::Directory::load(&error);
    if (!directory)
        std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(error));
    return directory;
}

int FinishHelper(const char *program, const HelperExit &exit, const QStringList &leftOut)
{
    // Line ends become spaces, so each left-out name takes exactly one line on standard error.
    for (const QString &name : leftOut)
        std::fprintf(stderr, "%s: \"%s\" is left out: the answer file cannot hold its texts.\n", program,
                     qUtf8Printable(QString(name).replace(u'\r', u' ').replace(u'\n', u' ')));
    if (exit.code != 0)
        std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(exit.message));
    return exit.code;
}
