/*
 * Marks the calling process non-dumpable through prctl, and turns a refusal into a message with
 * the system's text for errno.
 */
#include "platform/process/core_dumps.h"

#include <cerrno>
#include <cstring>
#include <sys/prctl.h>

namespace ferry {

bool keepOutOfCoreDumps(QString *error)
{
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0)
        return true;
    *error = QStringLiteral("The program cannot be kept out of core dumps: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace ferry
