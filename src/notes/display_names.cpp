/*
 * Splits the list at each ";" and maps every entry to exactly one display name, dropping any text
 * after the last ";".
 */
#include "notes/display_names.h"

namespace {

QString displayNameOf(const QString &entry)
{
    const qsizetype slash = entry.indexOf(QLatin1Char('/'));
    // A "/" or "=" at position 0 is ignored: "=Ann/Corp" keeps "=Ann", and "/Ann" falls through to
    // the rules below.
    if (slash >= 1) {
        // Canonical "CN=Ann Lee/..." gives the value after "="; abbreviated
        // "Ann Lee/..." its first part as it stands.
        const QString first = entry.left(slash);
        const qsizetype equals = first.indexOf(QLatin1Char('='));
        return equals >= 1 ? first.mid(equals + 1) : first;
    }
    const qsizetype open = entry.indexOf(QLatin1Char('<'));
    if (open >= 1)
        return entry.left(open);
    const qsizetype at = entry.indexOf(QLatin1Char('@'));
    // This is reached only when no "<" appears after position 0, so a leading one is removed:
    // "<ann@x" gives "ann".
    if (at >= 1)
        return entry.left(at).remove(QLatin1Char('<'));
    return entry;
}

} // namespace

QString ListDisplayNames(const QString &list)
{
    QString names;
    qsizetype start = 0;
    for (qsizetype end = list.indexOf(QLatin1Char(';')); end >= 0;
         start = end + 1, end = list.indexOf(QLatin1Char(';'), start)) {
        names += displayNameOf(list.mid(start, end - start));
        names += QLatin1Char(';');
    }
    return names;
}
