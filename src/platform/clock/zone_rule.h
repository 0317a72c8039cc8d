#pragma once

// A time zone by one rule for every year, as TIME_ZONE_INFORMATION holds it on
// Windows: a bias from UTC, and when summer (daylight) time begins and ends,
// each as a weekday of a month at a wall-clock time. SystemTimeToTzSpecificLocalTime
// and TzSpecificLocalTimeToSystemTime take such a zone; GetTimeZoneInformationForYear
// gives the machine's (machineZoneRule). The wall-clock times where the clocks
// change are read by the rule of local_time.h: a time that occurs twice names the
// later instant (standard time), a skipped time is read with the offset before
// the skip.

#include "platform/clock/local_time.h"

namespace ferry {

// Where the clocks change: in `month` (1 to 12; 0: never), on the `week`-th
// `dayOfWeek` (0 Sunday to 6 Saturday; week 1 to 4, 5 the last) of the month, at
// `time` as the clocks show it just before the change.
struct ZoneChange {
    int month = 0;
    int dayOfWeek = 0;
    int week = 0;
    QTime time = QTime(0, 0);

    // The day of the change in that year.
    QDate dayIn(int year) const;
    bool operator==(const ZoneChange &) const = default;
};

struct ZoneRule {
    int bias = 0;          // minutes: UTC = wall-clock time + bias + the season's bias
    int standardBias = 0;  // in standard time
    int daylightBias = 0;  // in daylight time (-60 for an hour of summer time)
    ZoneChange standardDate; // daylight time ends
    ZoneChange daylightDate; // daylight time begins

    bool hasDaylightTime() const { return standardDate.month != 0 && daylightDate.month != 0 && daylightBias != standardBias; }
    // Minutes ahead of UTC in standard and in daylight time.
    int standardOffset() const { return -(bias + standardBias); }
    int daylightOffset() const { return -(bias + daylightBias); }
    bool operator==(const ZoneRule &) const = default;
};

// The wall-clock time of the zone at an instant (milliseconds since 1 January
// 1970 UTC); nothing outside the years 1 to 9999.
std::optional<LocalTime> zoneTimeAt(const ZoneRule &zone, qint64 msecsSinceEpoch);

// The instant that a wall-clock time of the zone names, by the rule above.
qint64 instantOfZoneTime(const ZoneRule &zone, const QDate &date, const QTime &time);

// The machine's zone as one rule, the rule in force in the year of the date: its
// standard offset, and when it has two changes that year, summer time as they
// fall. A year whose offset changes otherwise (once, or more than twice) gives
// the offset in force at the start of the date, without summer time.
ZoneRule machineZoneRule(const QDate &date);

} // namespace ferry
