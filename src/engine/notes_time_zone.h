#pragma once

// The time zone a Notes calendar entry was made in, as its items "StartTimeZone"
// and "EndTimeZone" keep it and the calendar record carries it:
//   Z=5$DO=1$DL=3 2 1 11 1 1$ZX=11$ZN=Eastern
// Z the hours west of UTC (a decimal number), DO whether the zone keeps summer
// time, DL when: month, week (1 to 4, -1 the last) and weekday (1 Sunday to 7)
// of its start, then of its end; ZX the system's index of the zone, ZN its name.
// The settings are separated by "$" (or by blanks). Notes keeps no hour of the
// changes: the clocks are taken to change at 02:00, as in most zones.

#include "platform/clock/zone_rule.h"

#include <QString>

#include <optional>

struct NotesTimeZone {
    ferry::ZoneRule rule;
    QString name; // ZN, or "UTC-05:00" for a zone without a name
};

// The zone of the text; nothing for a text that does not give one wholly (a
// zone that keeps summer time without saying when gives none either).
std::optional<NotesTimeZone> ParseNotesTimeZone(const QString &text);
