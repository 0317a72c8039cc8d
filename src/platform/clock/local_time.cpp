#include "platform/clock/local_time.h"

#include <algorithm>
#include <ctime>

namespace ferry {
namespace {

// Days from 1 January 4713 BC (Julian day 0) to 1 January 1970.
constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kSecondsPerDay = 86400;

// A wall-clock time as the seconds of a clock without zone that shows 1 January
// 1970 00:00 at its zero.
qint64 wallSeconds(const QDate &date, int secondsOfDay)
{
    return (date.toJulianDay() - kUnixEpochJulianDay) * kSecondsPerDay + secondsOfDay;
}

std::optional<LocalTime> localTimeAtSecond(qint64 secondsSinceEpoch)
{
    const time_t instant = time_t(secondsSinceEpoch);
    struct tm local;
    if (!localtime_r(&instant, &local) || local.tm_year < 1 - 1900 || local.tm_year > 9999 - 1900)
        return std::nullopt;
    return LocalTime{QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                     QTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59))};
}

// How far the wall clock is ahead of UTC at an instant, in seconds; 0 where the
// system gives no local time.
qint64 offsetAt(qint64 secondsSinceEpoch)
{
    const std::optional<LocalTime> local = localTimeAtSecond(secondsSinceEpoch);
    return local ? wallSeconds(local->date, local->time.msecsSinceStartOfDay() / 1000) - secondsSinceEpoch : 0;
}

bool showsWallClock(qint64 secondsSinceEpoch, qint64 wall)
{
    const std::optional<LocalTime> local = localTimeAtSecond(secondsSinceEpoch);
    return local && wallSeconds(local->date, local->time.msecsSinceStartOfDay() / 1000) == wall;
}

} // namespace

std::optional<LocalTime> localTimeAt(qint64 msecsSinceEpoch)
{
    const qint64 msecs = msecsSinceEpoch % 1000 < 0 ? msecsSinceEpoch % 1000 + 1000 : msecsSinceEpoch % 1000;
    std::optional<LocalTime> local = localTimeAtSecond((msecsSinceEpoch - msecs) / 1000);
    if (local)
        local->time = local->time.addMSecs(int(msecs));
    return local;
}

qint64 instantOfLocalTime(const QDate &date, const QTime &time)
{
    const int msecsOfDay = time.msecsSinceStartOfDay();
    const qint64 wall = wallSeconds(date, msecsOfDay / 1000);
    // No offset is a day or more: the offsets a day before and a day after are
    // those the wall-clock time can have.
    const qint64 before = offsetAt(wall - kSecondsPerDay);
    const qint64 after = offsetAt(wall + kSecondsPerDay);
    std::optional<qint64> chosen;
    for (const qint64 offset : {before, after})
        if (showsWallClock(wall - offset, wall) && (!chosen || wall - offset > *chosen))
            chosen = wall - offset;
    // Skipped: read with the offset in force before the skip, which is the offset
    // at the instant that the later offset gives.
    if (!chosen)
        chosen = wall - offsetAt(wall - after);
    return *chosen * 1000 + msecsOfDay % 1000;
}

qint64 instantOfZonedTime(const QDate &date, const QTime &time, int offsetMinutes)
{
    const int msecsOfDay = time.msecsSinceStartOfDay();
    return (wallSeconds(date, msecsOfDay / 1000) - qint64(offsetMinutes) * 60) * 1000 + msecsOfDay % 1000;
}

} // namespace ferry
