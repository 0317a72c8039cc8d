#pragma once

// The "RecurrencePattern" value of a calendar record: seven pieces, each ended
// by ";" (text after the last ";" is ignored):
//   0 unit "," detail   D; W,<weekdays>; M,<days of the month or instance.weekday>; Y,<month>
//   1 start time of each occurrence
//   2 interval
//   3 number of occurrences
//   4 first day of the series
//   5 last day of the series
//   6 the unit again (for a record whose first piece names none)
// Weekdays are names ("Monday", "Mon") or numbers 0 (Sunday) to 6; several are
// separated by ",". A piece that is empty or does not parse gives nothing.

#include "platform/outlook/dispatch.h"

#include <QString>

#include <optional>

enum RecurrenceType { Daily = 0, Weekly = 1, Monthly = 2, MonthlyByPosition = 3, Yearly = 5 };

struct RecurrenceText {
    std::optional<int> type;    // RecurrenceType
    int dayOfWeekMask = 0;      // bit 0 Sunday
    int instance = 0;           // 1 to 4, 5 the last
    int dayOfMonth = 0;
    int monthOfYear = 0;
    int interval = 0;           // 0: not given
    int occurrences = 0;        // 0: not given
    std::optional<double> startTime, patternStart, patternEnd; // automation dates
};

RecurrenceText DecodeRecurrenceText(const QString &value);

// The recurrence of an appointment as the record's pieces say it, for a record
// that lists no dates of its occurrences: the weekdays and days the record names,
// the pattern's days counted in the machine's zone.
void SetRecurrencePattern(const QString &value, const outlook::DispatchRef &appointment);
