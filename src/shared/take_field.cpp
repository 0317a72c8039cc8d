/*
 * Pops fields off the front of a text; "a;b;c" with ";" gives "a" and leaves "b;c".
 */
#include "shared/take_field.h"

namespace shared {

QString takeField(QString &text, QChar separator)
{
    const qsizetype end = text.indexOf(separator);
    if (end < 0)
        return QString();
    const QString field = text.left(end);
    text.remove(0, end + 1);
    return field;
}

} // namespace shared
