/*
 * Decides whether a document date lies in the job's date ranges, comparing only the date part that
 * notesrt::parseNotesDateText yields. A text that does not parse, or parses without a date, makes
 * its range fail.
 */
#include "export/date_range_filter.h"

#include "platform/notes/notes_date_text.h"

#include <optional>

namespace {

std::optional<QDate> DateOf(const QString &text)
{
    const std::optional<notesrt::NotesDateText> parsed = notesrt::parseNotesDateText(text);
    if (!parsed || !parsed->date)
        return std::nullopt;
    return parsed->date;
}

} // namespace

bool IsDateInRange(const QString &start, const QString &end, const QString &date)
{
    if (date.isEmpty())
        return false;
    const std::optional<QDate> d = DateOf(date), s = DateOf(start), e = DateOf(end);
    // An unreadable start or end rejects every date rather than leaving that side open.
    if (!d || !s || !e)
        return false;
    return *s <= *d && *d <= *e;
}

bool IsDateInAnyRange(const QStringList *starts, const QStringList *ends, const QString &date)
{
    // With no ranges, every date passes, even an empty one, since the date is not looked at.
    if (!starts || starts->isEmpty())
        return true;
    for (qsizetype i = 0; i < starts->size(); ++i) {
        const QString end = ends && i < ends->size() ? ends->at(i) : QString();
        if (IsDateInRange(starts->at(i), end, date))
            return true;
    }
    return false;
}
