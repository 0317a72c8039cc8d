/*
 * Turns a record's date text into an automation date and sets it on item properties, recording in
 * RefusedDates what cannot be parsed or set.
 */
#include "engine/record_dates.h"

#include "engine/error_text.h"
#include "platform/notes/notes_date_text.h"
#include "platform/outlook/variant.h"

std::optional<double> ParseCreationDate(const QString &text)
{
    // For example "Creation Date : 01/02/2003 10:00:00 AM; x" becomes "01/02/2003 10:00:00 AM".
    QString value = text.section(u';', 0, 0);
    value.remove(QStringLiteral("Creation Date : "));
    const std::optional<notesrt::NotesDateText> parsed = notesrt::parseNotesDateText(value);
    if (!parsed)
        return std::nullopt;
    // A time alone falls on day 0, and a date alone gets midnight.
    const QDate day = parsed->date.value_or(QDate(1899, 12, 30));
    return outlook::toAutomationDate(QDateTime(day, parsed->time.value_or(QTime(0, 0))));
}

bool SetRecordDate(const outlook::DispatchRef &item, std::initializer_list<outlook::DispId> ids, const QString &text,
                   const QString &field, RefusedDates &dates)
{
    if (text.trimmed().isEmpty())
        return true;
    const std::optional<double> date = ParseCreationDate(text);
    if (!date) {
        dates.Refuse(field, text, QStringLiteral("The text is no date of the form MM/DD/YYYY hh:mm:ss AM"));
        // An unparsable text still returns true: only a date the item refuses gives false.
        return true;
    }
    QString error;
    // The properties are set in order; a failure stops the rest, and those set before it stay set.
    if (Guarded([&] {
            for (const outlook::DispId id : ids)
                item.setProperty(id, outlook::Variant::date(*date));
        },
                &error))
        return true;
    dates.Refuse(field, text, error);
    return false;
}
