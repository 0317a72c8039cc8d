#include "platform/clock/zone_rule.h"

#include <QList>

namespace ferry {
namespace {

constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kMSecsPerDay = 86400000;
constexpr qint64 kMSecsPerMinute = 60000;

// A wall-clock time as the milliseconds of a clock without zone that shows 1
// January 1970 00:00 at its zero.
qint64 wallMSecs(const QDate &date, const QTime &time)
{
    return (date.toJulianDay() - kUnixEpochJulianDay) * kMSecsPerDay + time.msecsSinceStartOfDay();
}

std::optional<LocalTime> wallTimeOf(qint64 wall)
{
    qint64 days = wall / kMSecsPerDay;
    qint64 rest = wall % kMSecsPerDay;
    if (rest < 0) {
        rest += kMSecsPerDay;
        --days;
    }
    const QDate date = QDate::fromJulianDay(days + kUnixEpochJulianDay);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    return LocalTime{date, QTime::fromMSecsSinceStartOfDay(int(rest))};
}

// Whether the zone is in daylight time at the instant.
bool inDaylightTime(const ZoneRule &zone, qint64 msecs)
{
    if (!zone.hasDaylightTime())
        return false;
    const std::optional<LocalTime> standardWall = wallTimeOf(msecs + zone.standardOffset() * kMSecsPerMinute);
    if (!standardWall)
        return false;
    const int year = standardWall->date.year();
    const qint64 begins = wallMSecs(zone.daylightDate.dayIn(year), zone.daylightDate.time)
        - zone.standardOffset() * kMSecsPerMinute;
    const qint64 ends = wallMSecs(zone.standardDate.dayIn(year), zone.standardDate.time)
        - zone.daylightOffset() * kMSecsPerMinute;
    return begins < ends ? msecs >= begins && msecs < ends : msecs >= begins || msecs < ends;
}

// How far the machine's wall clock is ahead of UTC at an instant, in whole minutes.
int machineOffsetAt(qint64 msecs)
{
    const std::optional<LocalTime> local = localTimeAt(msecs);
    return local ? int((wallMSecs(local->date, local->time) - msecs) / kMSecsPerMinute) : 0;
}

struct Change {
    qint64 at; // the first millisecond of the new offset
    int before, after;
};

// The change of the machine's offset between two instants one offset apart.
Change changeBetween(qint64 low, qint64 high)
{
    const int before = machineOffsetAt(low), after = machineOffsetAt(high);
    while (high - low > 1000) {
        const qint64 middle = low + (high - low) / 2;
        if (machineOffsetAt(middle) == before)
            low = middle;
        else
            high = middle;
    }
    return {high, before, after};
}

ZoneChange zoneChangeAt(const Change &change)
{
    const std::optional<LocalTime> wall = wallTimeOf(change.at + change.before * kMSecsPerMinute);
    ZoneChange c;
    if (!wall)
        return c;
    c.month = wall->date.month();
    c.dayOfWeek = wall->date.dayOfWeek() % 7;
    c.week = wall->date.day() + 7 > wall->date.daysInMonth() ? 5 : (wall->date.day() - 1) / 7 + 1;
    c.time = QTime(wall->time.hour(), wall->time.minute());
    return c;
}

} // namespace

QDate ZoneChange::dayIn(int year) const
{
    const QDate first(year, month, 1);
    QDate day = first.addDays((dayOfWeek - first.dayOfWeek() % 7 + 7) % 7);
    for (int w = 1; w < week && day.addDays(7).month() == month; ++w)
        day = day.addDays(7);
    return day;
}

std::optional<LocalTime> zoneTimeAt(const ZoneRule &zone, qint64 msecsSinceEpoch)
{
    const int offset = inDaylightTime(zone, msecsSinceEpoch) ? zone.daylightOffset() : zone.standardOffset();
    return wallTimeOf(msecsSinceEpoch + offset * kMSecsPerMinute);
}

qint64 instantOfZoneTime(const ZoneRule &zone, const QDate &date, const QTime &time)
{
    const qint64 wall = wallMSecs(date, time);
    std::optional<qint64> chosen;
    for (const int offset : {zone.standardOffset(), zone.daylightOffset()}) {
        const qint64 instant = wall - offset * kMSecsPerMinute;
        const std::optional<LocalTime> shown = zoneTimeAt(zone, instant);
        if (shown && wallMSecs(shown->date, shown->time) == wall && (!chosen || instant > *chosen))
            chosen = instant;
    }
    // Skipped where the clocks go forward: read with the offset before, the smaller.
    return chosen ? *chosen : wall - qMin(zone.standardOffset(), zone.daylightOffset()) * kMSecsPerMinute;
}

ZoneRule machineZoneRule(const QDate &date)
{
    // The offsets of the year, a step of six hours apart (no zone changes twice
    // within six hours), each change then found to the second.
    constexpr qint64 kStep = 6 * 3600 * 1000LL;
    const qint64 first = wallMSecs(QDate(date.year(), 1, 1), QTime(0, 0)) - kMSecsPerDay;
    const qint64 last = wallMSecs(QDate(date.year() + 1, 1, 1), QTime(0, 0)) - kMSecsPerDay;
    QList<Change> changes;
    int offset = machineOffsetAt(first);
    for (qint64 at = first + kStep; at <= last; at += kStep) {
        const int next = machineOffsetAt(at);
        if (next != offset)
            changes << changeBetween(at - kStep, at);
        offset = next;
    }
    ZoneRule rule;
    if (changes.size() == 2 && changes[0].before == changes[1].after && changes[0].after == changes[1].before) {
        const bool forwardFirst = changes[0].after > changes[0].before;
        const Change &forward = forwardFirst ? changes[0] : changes[1];
        const Change &back = forwardFirst ? changes[1] : changes[0];
        rule.bias = -forward.before;
        rule.daylightBias = forward.before - forward.after;
        rule.daylightDate = zoneChangeAt(forward);
        rule.standardDate = zoneChangeAt(back);
        return rule;
    }
    rule.bias = -machineOffsetAt(instantOfLocalTime(date, QTime(0, 0)));
    return rule;
}

} // namespace ferry
