#include "notes/name_cleanup.h"

namespace {

// Removes every occurrence of part, again and again, because a removal can join
// its neighbours into a new occurrence ("CCN=N=" holds "CN=" once more).
void removeUntilGone(QString &text, const QString &part)
{
    while (text.contains(part))
        text.remove(part);
}

} // namespace

QString CleanNotesAddress(const QString &text)
{
    QString cleaned = text;
    if (cleaned.contains(QStringLiteral("..")))
        cleaned.remove(QLatin1Char('.'));
    removeUntilGone(cleaned, QStringLiteral(" ."));
    removeUntilGone(cleaned, QStringLiteral(". "));
    removeUntilGone(cleaned, QStringLiteral("CN="));
    removeUntilGone(cleaned, QStringLiteral("O="));
    removeUntilGone(cleaned, QStringLiteral("OU="));
    removeUntilGone(cleaned, QStringLiteral(".;"));
    // Long lists read better in a preview with blanks around the separators.
    if (cleaned.size() > 32)
        cleaned.replace(QLatin1Char(';'), QStringLiteral(" ; "));
    if (cleaned == QLatin1String("."))
        return QString();
    cleaned.remove(QStringLiteral("=SMTP:"));
    return cleaned;
}

QString NotesNameToCommonName(const QString &text)
{
    const QString cleaned = CleanNotesAddress(text);
    const qsizetype slash = cleaned.indexOf(QLatin1Char('/'));
    return slash >= 1 ? cleaned.left(slash) : cleaned;
}

QString NotesNameToAbbreviated(const QString &text)
{
    return CleanNotesAddress(text);
}

QString NotesNameToAddress(const QString &text)
{
    const QString cleaned = CleanNotesAddress(text);
    // Only the plain "Name <address>" form: its one ">" closes the text.
    const qsizetype close = cleaned.indexOf(QLatin1Char('>'));
    if (close < 0 || close != cleaned.size() - 1)
        return cleaned;
    const qsizetype open = cleaned.lastIndexOf(QLatin1Char('<'), close);
    return open >= 0 ? cleaned.mid(open) : cleaned;
}

QString PickLongestAddress(const QString &first, const QString &second, const QString &third)
{
    const QString a = CleanNotesAddress(first);
    const QString b = CleanNotesAddress(second);
    const QString c = CleanNotesAddress(third);
    if (a.size() >= b.size() && a.size() >= c.size())
        return a;
    if (b.size() >= c.size())
        return b;
    return c;
}
