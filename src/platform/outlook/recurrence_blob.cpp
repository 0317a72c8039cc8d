#include "platform/outlook/recurrence_blob.h"

#include "platform/pst/bytes.h"

#include <QStringList>

#include <limits>

namespace outlook {
namespace {

constexpr uint32_t kEndAfterDate = 0x2021;
constexpr uint32_t kEndAfterCount = 0x2022;
constexpr uint32_t kNeverEnd = 0x2023;
constexpr uint32_t kNoEndDate = 0x5AE980DF;
const QDate kEpoch(1601, 1, 1);

uint32_t minutes(const QDate &d) { return uint32_t(kEpoch.daysTo(d) * 1440); }

// Weekday bit of a date: bit 0 Sunday.
int weekdayBit(const QDate &d) { return 1 << (d.dayOfWeek() % 7); }

// The day of the month that is the n-th (5: last) weekday of the mask in that month.
QDate nthWeekday(int year, int month, int mask, int instance)
{
    QList<QDate> matches;
    const QDate first(year, month, 1);
    for (int day = 0; day < first.daysInMonth(); ++day) {
        const QDate d = first.addDays(day);
        if (weekdayBit(d) & mask)
            matches << d;
    }
    if (matches.isEmpty())
        return {};
    if (instance >= 5 || instance > matches.size())
        return matches.last();
    return matches[qMax(instance, 1) - 1];
}

// Whether the date is an occurrence of the completed settings.
bool occursOn(const RecurrenceSettings &s, const QDate &start, const QDate &d)
{
    switch (s.type) {
    case 0: return start.daysTo(d) % s.interval == 0;
    case 1: {
        // Weeks counted from the Sunday of the start's week.
        const QDate weekStart = start.addDays(-(start.dayOfWeek() % 7));
        return (weekdayBit(d) & s.dayOfWeekMask) && (weekStart.daysTo(d) / 7) % s.interval == 0;
    }
    case 2:
    case 3:
    case 5:
    case 6: {
        if (s.type >= 5) {
            if (d.month() != s.monthOfYear || (d.year() - start.year()) % s.interval)
                return false;
        } else if (((d.year() - start.year()) * 12 + d.month() - start.month()) % s.interval) {
            return false;
        }
        if (s.type == 2 || s.type == 5)
            return d.day() == qMin(s.dayOfMonth, d.daysInMonth());
        // (The weekday first: the month's days are counted only for its own.)
        return (weekdayBit(d) & s.dayOfWeekMask) && d == nthWeekday(d.year(), d.month(), s.dayOfWeekMask, s.instance);
    }
    }
    return false;
}

QString weekdays(int mask)
{
    static const char *names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    QStringList out;
    for (int i = 0; i < 7; ++i)
        if (mask & (1 << i))
            out << QLatin1String(names[i]);
    return out.join(QStringLiteral(", "));
}

// The settings completed from the day the series starts, and its first occurrence.
struct Series {
    RecurrenceSettings s;
    QDate start; // the pattern's start
    QDate first; // the first occurrence on or after it
    bool ends = false;
};

Series completed(const RecurrenceSettings &in, const QDate &appointmentStart)
{
    Series x;
    RecurrenceSettings &s = x.s;
    s = in;
    x.start = s.patternStart.value_or(appointmentStart);
    const QDate start = x.start;
    if (s.interval < 1)
        s.interval = 1;
    if (!(s.dayOfWeekMask & 0x7F))
        s.dayOfWeekMask = weekdayBit(start);
    s.dayOfWeekMask &= 0x7F;
    if (s.dayOfMonth < 1 || s.dayOfMonth > 31)
        s.dayOfMonth = start.day();
    if (s.monthOfYear < 1 || s.monthOfYear > 12)
        s.monthOfYear = start.month();
    if (s.instance < 1 || s.instance > 5)
        s.instance = 1;
    if (s.type != 0 && s.type != 1 && s.type != 2 && s.type != 3 && s.type != 5 && s.type != 6)
        s.type = 1;
    for (QDate d = start; d <= start.addYears(100) && !x.first.isValid(); d = d.addDays(1))
        if (occursOn(s, start, d))
            x.first = d;
    if (!x.first.isValid())
        x.first = start;
    x.ends = !s.noEndDate && (s.occurrences > 0 || s.patternEnd);
    return x;
}

// The occurrences from the first, in order: all of a series that ends (its
// count, or every one up to its end date), at most `limit` of one that does
// not; none after the last day the blob can name.
QList<QDate> occurrencesOf(const Series &x, int limit)
{
    int cap = limit;
    QDate until = lastSeriesDay();
    if (!x.ends) {
        until = qMin(until, x.start.addYears(100));
    } else if (x.s.occurrences > 0) {
        cap = qMin(x.s.occurrences, kMaxOccurrences);
    } else {
        cap = std::numeric_limits<int>::max();
        until = qMin(until, *x.s.patternEnd);
    }
    QList<QDate> dates;
    for (QDate d = x.first; d <= until && dates.size() < cap; d = d.addDays(1))
        if (occursOn(x.s, x.start, d))
            dates << d;
    return dates;
}

} // namespace

QDate lastSeriesDay()
{
    return kEpoch.addDays(std::numeric_limits<uint32_t>::max() / 1440);
}

QList<QDate> recurrenceDates(const RecurrenceSettings &settings, const QDate &appointmentStart, int limit)
{
    QList<QDate> dates = occurrencesOf(completed(settings, appointmentStart), limit);
    if (dates.size() > limit)
        dates.resize(limit);
    return dates;
}

RecurrenceBlob buildRecurrenceBlob(const RecurrenceSettings &in, const QDateTime &appointmentStart, int appointmentMinutes)
{
    const Series x = completed(in, appointmentStart.date());
    const RecurrenceSettings &s = x.s;
    const QDate first = x.first;
    const QTime time = s.startTime.value_or(appointmentStart.time());
    const int duration = s.durationMinutes >= 0 ? s.durationMinutes : qMax(appointmentMinutes, 0);

    // The series' occurrences and its end.
    RecurrenceBlob out;
    uint32_t endType = kNeverEnd;
    if (x.ends) {
        const QList<QDate> dates = occurrencesOf(x, 0); // (no limit: the series ends)
        endType = s.occurrences > 0 ? kEndAfterCount : kEndAfterDate;
        out.occurrences = qMax(int(dates.size()), 1);
        out.end = dates.isEmpty() ? first : dates.last();
    }

    uint32_t frequency = 0, patternType = 0, period = 0, firstDateTime = 0;
    switch (s.type) {
    case 0:
        frequency = 0x200A;
        period = uint32_t(s.interval) * 1440;
        firstDateTime = minutes(first) % period;
        out.recurrenceType = 1;
        out.description = s.interval == 1 ? QStringLiteral("every day") : QStringLiteral("every %1 days").arg(s.interval);
        break;
    case 1: {
        frequency = 0x200B;
        patternType = 1;
        period = uint32_t(s.interval);
        const QDate weekStart = first.addDays(-(first.dayOfWeek() % 7));
        firstDateTime = minutes(weekStart) % (period * 10080);
        out.recurrenceType = 2;
        out.description = QStringLiteral("every %1 week(s) on %2").arg(s.interval).arg(weekdays(s.dayOfWeekMask));
        break;
    }
    default: {
        frequency = s.type >= 5 ? 0x200D : 0x200C;
        patternType = (s.type == 2 || s.type == 5) ? 2 : 3;
        period = uint32_t(s.type >= 5 ? 12 * s.interval : s.interval);
        // Minutes from 1601-01-01 to the first day of the month that is the
        // series' month count modulo the period.
        const int monthIndex = ((first.year() - 1601) * 12 + first.month() - 1) % int(period);
        firstDateTime = minutes(QDate(1601 + monthIndex / 12, monthIndex % 12 + 1, 1));
        out.recurrenceType = s.type >= 5 ? 4 : 3;
        out.description = patternType == 2 ? QStringLiteral("day %1 of every %2 month(s)").arg(s.dayOfMonth).arg(period)
                                           : QStringLiteral("the %1. %2 of every %3 month(s)").arg(s.instance).arg(weekdays(s.dayOfWeekMask)).arg(period);
        break;
    }
    }

    pst::ByteWriter b;
    b.u16(0x3004);
    b.u16(0x3004);
    b.u16(uint16_t(frequency));
    b.u16(uint16_t(patternType));
    b.u16(0); // Gregorian
    b.u32(firstDateTime);
    b.u32(period);
    b.u32(0); // not sliding
    if (patternType == 1) {
        b.u32(uint32_t(s.dayOfWeekMask));
    } else if (patternType == 2) {
        b.u32(uint32_t(s.dayOfMonth));
    } else if (patternType == 3) {
        b.u32(uint32_t(s.dayOfWeekMask));
        b.u32(uint32_t(s.instance));
    }
    b.u32(endType);
    b.u32(endType == kNeverEnd ? 10 : uint32_t(out.occurrences));
    b.u32(0); // weeks start on Sunday
    b.u32(0); // no deleted instances
    b.u32(0); // no modified instances
    b.u32(minutes(first));
    b.u32(endType == kNeverEnd ? kNoEndDate : minutes(out.end));
    b.u32(0x3006);
    b.u32(0x3009);
    const int offset = time.hour() * 60 + time.minute();
    b.u32(uint32_t(offset));
    b.u32(uint32_t(offset + duration));
    b.u16(0); // no exceptions
    b.u32(0); // reserved block 1
    b.u32(0); // reserved block 2
    out.bytes = std::move(b.bytes());
    out.start = first;
    return out;
}

} // namespace outlook
