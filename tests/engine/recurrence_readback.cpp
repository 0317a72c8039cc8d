/*
 * Expands a recurrence blob into UTC start times by reading its fields independently of the code
 * that writes them. Reader walks a byte array as little-endian values and returns 0 once a read
 * overruns. zoneOf turns the zone structure into a Zone of three biases and two change rules.
 * decodeRecurrence reads the blob's fields in their fixed order and generates candidate dates by
 * frequency. A shared take lambda applies the start date, deletions, the end and the limit to each
 * candidate. Each kept date plus the start offset is then turned into UTC through the Zone, or
 * through readerZone when the structure is absent or too short.
 */
#include "recurrence_readback.h"

#include <QTimeZone>
#include <QtEndian>

namespace enginetest {

namespace {

// Day values in the blob count minutes from this date.
const QDate kEpoch(1601, 1, 1);

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    quint32 u16() { return next<quint16>(); }
    quint32 u32() { return next<quint32>(); }
    bool ok() const { return m_ok; }

private:
    // The next little-endian value; 0 past the end (and no longer ok).
    template <typename T>
    quint32 next()
    {
        // m_ok is never reset, so after one overrun every later read returns 0, even one that
        // would fit.
        if (!need(int(sizeof(T))))
            return 0;
        const quint32 v = qFromLittleEndian<T>(m_bytes.constData() + m_at);
        m_at += qsizetype(sizeof(T));
        return v;
    }
    bool need(int n)
    {
        if (m_at + n > m_bytes.size())
            m_ok = false;
        return m_ok;
    }
    // A reference: the array passed in must outlive the Reader.
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// Drops the minutes within the day; for example 1440 gives 1601-01-02.
QDate dayOfMinutes(quint32 minutes)
{
    return kEpoch.addDays(qint64(minutes) / 1440);
}

// A SYSTEMTIME of a zone rule: the day of the year it names.
struct Change {
    int month = 0, dayOfWeek = 0, week = 0, hour = 0, minute = 0;
    QDate in(int year) const
    {
        const QDate first(year, month, 1);
        // Qt numbers Monday 1 to Sunday 7, and % 7 makes Sunday 0 to match dayOfWeek here. For a
        // month starting on Thursday (4) with dayOfWeek 0: (0 - 4 + 7) % 7 = 3, so the first
        // Sunday is the 4th.
        QDate day = first.addDays((dayOfWeek - first.dayOfWeek() % 7 + 7) % 7);
        // Steps forward week - 1 times but never out of the month, so a week of 5 gives the last
        // such day.
        for (int w = 1; w < week && day.addDays(7).month() == month; ++w)
            day = day.addDays(7);
        return day;
    }
};

struct Zone {
    int bias = 0, standardBias = 0, daylightBias = 0;
    Change standard, daylight;

    // UTC of a wall-clock time: UTC = local + bias (+ the bias of the season).
    QDateTime utcOf(const QDate &date, int minutesOfDay) const
    {
        // The wall time is labelled UTC so that it compares with the change times as plain clock
        // values.
        const QDateTime wall(date, QTime(0, 0), Qt::UTC);
        const QDateTime local = wall.addSecs(qint64(minutesOfDay) * 60);
        int seasonBias = standardBias;
        if (standard.month && daylight.month) {
            const int year = date.year();
            const QDateTime toDaylight(daylight.in(year), QTime(daylight.hour, daylight.minute), Qt::UTC);
            const QDateTime toStandard(standard.in(year), QTime(standard.hour, standard.minute), Qt::UTC);
            // When the daylight change falls later in the year than the standard one, daylight
            // spans the new year, hence the "or".
            const bool inDaylight = toDaylight < toStandard ? local >= toDaylight && local < toStandard
                                                            : local >= toDaylight || local < toStandard;
            if (inDaylight)
                seasonBias = daylightBias;
        }
        // For example, bias 300 and daylightBias -60 turn a local 20:30 into 00:30 UTC the next
        // day.
        return local.addSecs(qint64(bias + seasonBias) * 60);
    }
};

std::optional<Zone> zoneOf(const QByteArray &bytes)
{
    // Three 4-byte biases plus two changes of nine 2-byte fields each make 48 bytes.
    if (bytes.size() < 48)
        return std::nullopt;
    Reader r(bytes);
    Zone z;
    z.bias = qint32(r.u32());
    z.standardBias = qint32(r.u32());
    z.daylightBias = qint32(r.u32());
    const auto change = [&r] {
        r.u16(); // wYear of the structure
        Change c;
        r.u16(); // wYear of the SYSTEMTIME
        c.month = int(r.u16());
        c.dayOfWeek = int(r.u16());
        c.week = int(r.u16());
        c.hour = int(r.u16());
        c.minute = int(r.u16());
        r.u16();
        r.u16();
        return c;
    };
    z.standard = change();
    z.daylight = change();
    return z;
}

int monthIndex(const QDate &d)
{
    // Months since January 1601, so a difference gives a distance in months; for example 2021-08
    // against 2021-06 gives 2.
    return (d.year() - 1601) * 12 + d.month() - 1;
}

// The n-th (5: last) day of the mask in the month.
QDate nthOfMonth(const QDate &monthStart, quint32 mask, quint32 n)
{
    QList<QDate> days;
    // Bit 0 of the mask is Sunday.
    for (QDate d = monthStart; d.month() == monthStart.month(); d = d.addDays(1))
        if (mask & (1u << (d.dayOfWeek() % 7)))
            days << d;
    if (days.isEmpty())
        return {};
    return n >= 5 || n > quint32(days.size()) ? days.last() : days.at(int(n) - 1);
}

} // namespace

QDateTime fileTimeOf(const QByteArray &bytes)
{
    if (bytes.size() != 8)
        return {};
    const quint64 ticks = qFromLittleEndian<quint64>(bytes.constData());
    // Ticks are 100 ns each, so dividing by 10000 gives milliseconds. The constant is the number
    // of milliseconds from 1601 to 1970.
    return QDateTime::fromMSecsSinceEpoch(qint64(ticks / 10000) - 11644473600000LL, Qt::UTC);
}

DecodedSeries decodeRecurrence(const QByteArray &blob, const std::optional<QByteArray> &timeZoneStruct,
                               const QTimeZone &readerZone, int limit)
{
    DecodedSeries out;
    std::optional<Zone> zone;
    // A missing or short zone only records an error. Decoding goes on, and the starts fall back to
    // readerZone.
    if (!timeZoneStruct)
        out.error = QStringLiteral("the series has no PidLidTimeZoneStruct");
    else if (!(zone = zoneOf(*timeZoneStruct)))
        out.error = QStringLiteral("PidLidTimeZoneStruct holds %1 bytes").arg(timeZoneStruct->size());
    Reader r(blob);
    r.u16();
    r.u16();
    const quint32 frequency = r.u16();
    const quint32 patternType = r.u16();
    r.u16(); // calendar type
    const quint32 firstDateTime = r.u32();
    const quint32 period = r.u32();
    r.u32(); // sliding
    quint32 mask = 0, day = 0, nth = 0;
    if (patternType == 1) {
        mask = r.u32();
    } else if (patternType == 2 || patternType == 4) {
        day = r.u32();
    } else if (patternType == 3) {
        mask = r.u32();
        nth = r.u32();
    }
    const quint32 endType = r.u32();
    const quint32 count = r.u32();
    const quint32 firstDayOfWeek = r.u32();
    QList<QDate> deleted;
    // Both loops are capped at 10000 and stop once the reader fails, so a corrupt count cannot run
    // long.
    for (quint32 i = 0, n = r.u32(); i < n && r.ok() && i < 10000; ++i)
        deleted << dayOfMinutes(r.u32());
    for (quint32 i = 0, n = r.u32(); i < n && r.ok() && i < 10000; ++i)
        r.u32();
    const QDate start = dayOfMinutes(r.u32());
    const QDate end = dayOfMinutes(r.u32());
    r.u32();
    r.u32();
    const quint32 startOffset = r.u32();
    const quint32 endOffset = r.u32();
    // A period of 0 would stall the daily loop and divide by zero in the modulo tests below.
    if (!r.ok() || period == 0) {
        out.error = QStringLiteral("the blob of %1 bytes is cut short or has no period").arg(blob.size());
        return out;
    }

    QList<QDate> dates;
    const auto take = [&](const QDate &d) {
        // Returning true skips a date without counting it, so deleted dates do not use up the
        // count.
        if (d < start || deleted.contains(d))
            return true;
        if (endType == 0x2021 && d > end)
            return false;
        if (endType == 0x2022 && quint32(dates.size()) >= count)
            return false;
        dates << d;
        // Returning false ends the expansion once limit dates are held.
        return dates.size() < limit;
    };
    const QDate firstDay = dayOfMinutes(firstDateTime);
    if (frequency == 0x200A) { // daily: every period minutes from the start
        // The daily period is in minutes; for example, 1440 steps one day.
        for (QDate d = start; take(d); d = d.addDays(period / 1440)) {
        }
    } else if (frequency == 0x200B) { // weekly: weeks counted from the week FirstDateTime begins
        // The 200-year bound ends the loop even when no date ever matches.
        for (QDate d = start; d < start.addYears(200); d = d.addDays(1)) {
            // Moves back to the nearest day on or before d whose weekday is firstDayOfWeek. For
            // example, a Wednesday (3) with firstDayOfWeek 0 moves back 3 days.
            const QDate weekStart = d.addDays(-qint64((d.dayOfWeek() % 7 - int(firstDayOfWeek) + 7) % 7));
            const qint64 weeks = firstDay.daysTo(weekStart) / 7;
            if ((mask & (1u << (d.dayOfWeek() % 7))) && weeks % period == 0 && !take(d))
                break;
        }
    } else if (frequency == 0x200C || frequency == 0x200D) { // monthly and yearly: months counted from FirstDateTime
        for (QDate month(start.year(), start.month(), 1); month < start.addYears(200); month = month.addMonths(1)) {
            // The period is taken as a number of months for both frequencies.
            if ((monthIndex(month) - monthIndex(firstDay)) % int(period) != 0)
                continue;
            QDate d;
            if (patternType == 2)
                d = month.addDays(qMin(int(day), month.daysInMonth()) - 1);
            else if (patternType == 4)
                d = month.addDays(month.daysInMonth() - 1);
            else if (patternType == 3)
                d = nthOfMonth(month, mask, nth);
            if (d.isValid() && !take(d))
                break;
        }
    } else {
        out.error = QStringLiteral("the frequency 0x%1 is not known").arg(frequency, 0, 16);
        return out;
    }
    for (const QDate &d : dates)
        out.starts << (zone ? zone->utcOf(d, int(startOffset))
                            : QDateTime(d, QTime(0, 0).addSecs(int(startOffset) * 60), readerZone).toUTC());
    // Both offsets are minutes after midnight, so their difference is the length.
    out.minutes = int(endOffset) - int(startOffset);
    out.endType = endType;
    out.count = count;
    return out;
}

} // namespace enginetest
