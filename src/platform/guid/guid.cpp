/*
 * Formats a fresh random QUuid with braces, its hex in upper case.
 */
#include "platform/guid/guid.h"

#include <QUuid>

namespace ferry {

QString newGuidString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

} // namespace ferry
