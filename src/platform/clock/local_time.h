#pragma once

// The machine's local time, as SystemTimeToTzSpecificLocalTime and
// TzSpecificLocalTimeToSystemTime give it on Windows: the zone is that of the last
// tzset() (TZ when it is set, else the system's). Both ways are functions of the
// zone alone: no answer depends on an earlier conversion.
//
// A wall-clock time names one instant, except where the zone's offset changes.
// There one rule holds for every caller:
// - a wall-clock time that occurs twice (in the hour that repeats when summer time
//   ends) names the later of its two instants, the one in standard time: 01:30 on
//   7 November 2021 in New York is 06:30 UTC, not 05:30 UTC;
// - a wall-clock time that never occurs (in the hour skipped when summer time
//   begins) is read with the offset in force before the skip: 02:30 on 14 March
//   2021 in New York is 07:30 UTC, which the clocks show as 03:30 summer time.

#include <QDate>
#include <QTime>

#include <optional>

namespace ferry {

struct LocalTime {
    QDate date;
    QTime time;
};

// The wall-clock time at an instant (milliseconds since 1 January 1970 UTC); the
// milliseconds are kept, and a leap second of a zone that counts them is shown as
// the second before it. Nothing when the local day is not one of the years 1 to
// 9999.
std::optional<LocalTime> localTimeAt(qint64 msecsSinceEpoch);

// The instant (milliseconds since 1 January 1970 UTC) that a wall-clock time
// names, by the rule above.
qint64 instantOfLocalTime(const QDate &date, const QTime &time);

// The instant (milliseconds since 1 January 1970 UTC) of a wall-clock time that
// is offsetMinutes ahead of UTC, whatever the machine's zone.
qint64 instantOfZonedTime(const QDate &date, const QTime &time, int offsetMinutes);

} // namespace ferry
