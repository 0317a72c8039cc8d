/*
 * Checks a name by excluding five forms; "..." or " " still pass.
 */
#include "platform/folders/plain_file_name.h"

namespace ferry {

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace ferry
