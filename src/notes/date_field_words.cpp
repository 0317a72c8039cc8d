/*
 * Maps date item names to words a user knows by scanning a fixed table, and formats an item's
 * quoted name with those words.
 */
#include "notes/date_field_words.h"

QString DateFieldWords(const QString &itemName)
{
    static const struct {
        const char *item;
        const char *words;
    } kWords[] = {
        {"PostedDate", "the sent date"},
        {"OriginalModTime", "the date last modified"},
        {"DateCreated", "the date created"},
        {"TimeCreated", "the time created"},
        {"FollowUpDate", "the follow-up date"},
        {"FollowUpTime", "the follow-up time"},
        {"STARTDATETIME", "the start"},
        {"StartDate", "the start date"},
        {"StartTime", "the start time"},
        {"EndDateTime", "the end"},
        {"CalendarDateTime", "the calendar date"},
        {"OriginalStartDate", "the original start"},
        {"tmpStartDateTZText", "the start in its time zone"},
        {"RepeatDates", "the repeat dates"},
        {"RepeatInstanceDates", "the repeat dates"},
        {"RepeatStartDate", "the first repeat"},
        {"$NoPurge", "the end of the repeats"},
        {"DueDate", "the due date"},
        {"DiaryDate", "the journal date"},
    };
    // The comparison is exact and case-sensitive, so "startdate" finds nothing. The first matching
    // row wins, and two items may share words, as the two repeat date items do.
    for (const auto &entry : kWords)
        if (itemName == QLatin1String(entry.item))
            return QLatin1String(entry.words);
    return QString();
}

QString NamedDateField(const QString &itemName)
{
    const QString words = DateFieldWords(itemName);
    // "DueDate" gives "DueDate" in quotes followed by (the due date); an unlisted item Foo gives
    // just "Foo" in quotes.
    return words.isEmpty() ? QStringLiteral("\"%1\"").arg(itemName) : QStringLiteral("\"%1\" (%2)").arg(itemName, words);
}
