/*
 * Maps the file type bits of a stat mode to the phrase a refusal message uses, testing one S_IS
 * macro at a time.
 */
#include "platform/folders/file_kind.h"

#include <sys/stat.h>

namespace ferry {

QString fileKindName(mode_t mode)
{
    if (S_ISREG(mode))
        return QStringLiteral("a regular file");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    // Reached for a type that none of the tests above recognize.
    return QStringLiteral("of an unknown kind");
}

} // namespace ferry
