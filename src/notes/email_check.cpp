/*
 * Judges an address by two position checks only: an "@" after position 0 and a final tail of 2 to
 * 5 characters.
 */
#include "notes/email_check.h"

bool IsPlausibleEmail(const QString &text)
{
    const qsizetype lastDot = text.lastIndexOf(QLatin1Char('.'));
    const qsizetype tailLength = lastDot < 0 ? text.size() : text.size() - lastDot - 1;
    return tailLength >= 2 && tailLength <= 5 && text.indexOf(QLatin1Char('@')) >= 1;
}
