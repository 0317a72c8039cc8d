/*
 * Passes WriteMode on as the append flag of the no-follow writer, so Truncate becomes false.
 */
#include "platform/text/write_mode.h"

#include "platform/folders/no_follow_file.h"

namespace ferry {

bool writeFileBytes(const QString &path, QByteArrayView bytes, WriteMode mode, QString *error)
{
    return writeFileNoFollow(path, bytes, mode == WriteMode::Append, error);
}

} // namespace ferry
