#pragma once

// The dates of a calendar entry beyond its start and end, as its record gives
// them in item lines: its repeat pattern ("RecurrencePattern", item_recurrence.h),
// the start of each of its occurrences in Notes ("RepeatInstanceDates", date
// texts separated by ";"), the zone it was made in ("StartTimeZone",
// "EndTimeZone", notes_time_zone.h) and how long it lasts in Notes
// ("DurationSeconds", whole seconds).
//
// A timed entry, and each of its occurrences, ends as long after its start as
// it lasts in Notes, an instant apart from it: an end in the hour that the
// clocks repeat is the one the length gives, whichever of its two instants, and
// a start read as the later of its two (which the wizard says) keeps the
// length. A record without the length ends it at its "End Date".
//
// The Notes occurrences are what the appointment keeps. A repeating entry
// becomes an Outlook series when its pattern, its weekdays and days being those
// of the occurrences' dates in the series' zone, gives exactly their instants:
// a timed entry's series is written in the zone it was made in (the machine's
// when the record names none), so every occurrence keeps its Notes wall-clock
// time across a change of summer time; an all-day entry's in the machine's zone,
// whole days on its Notes dates. An entry whose occurrences no pattern gives
// (dates picked one by one, two days a month, no pattern at all, ...) is saved
// as one appointment on each of its dates, and a loss of the item says so and
// why. The series' zone is written as PidLidTimeZoneStruct,
// PidLidTimeZoneDescription and PidLidAppointmentTimeZoneDefinitionRecur; the
// zone a timed entry was made in also as its start and end display zones.

#include "engine/item_lines.h"

#include <QList>
#include <QPair>
#include <QString>

class CLogManager;

struct CalendarSeries {
    QString pattern;     // "RecurrencePattern"
    QString occurrences; // "RepeatInstanceDates"
    QString startZone;   // "StartTimeZone"
    QString endZone;     // "EndTimeZone"
    QString length;      // "DurationSeconds"
    // Set by ApplyCalendarSeries for an entry saved as one appointment per date:
    // the start and end (milliseconds since 1970 UTC) of each appointment after
    // the first, which the appointment itself becomes.
    QList<QPair<qint64, qint64>> copies;
};

// Applies the entry's dates to the new appointment, once its other item lines
// are applied (its start, end and all-day state among them).
void ApplyCalendarSeries(const outlook::DispatchRef &appointment, CalendarSeries &series,
                         const ItemLineContext &context);

// Saves the further appointments of an entry saved as one per date: copies of
// the saved appointment at their dates. One that cannot be saved is a loss of
// the item; none is saved once the engine is asked to end.
void SaveSeriesCopies(const outlook::DispatchRef &appointment, const CalendarSeries &series, CLogManager &log);
