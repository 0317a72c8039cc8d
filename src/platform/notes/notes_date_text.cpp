/*
 * Writes and reads the single month-first date and time text. writeNotesDateText fills a caller's
 * fixed buffer without allocating, and formatNotesDateText wraps it into a QString.
 * parseNotesDateText trims the text, splits it at single blanks and decides by the number of
 * parts: one part is a date, two are a time with its AM/PM, three are both. The parse helpers
 * accept the one-digit month, day and hour and the short years that the writer never produces.
 */
#include "platform/notes/notes_date_text.h"

#include <QRegularExpression>

#include <cstdio>

namespace notesrt {

namespace {

// Fills the digits from the right and keeps only the lowest ones: 7 in 2 digits gives "07", 12345
// in 4 digits gives "2345".
char *putDigits(char *out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
    return out + digits;
}

} // namespace

int writeNotesDateText(const std::optional<QDate> &date, const std::optional<QTime> &time, char *out)
{
    char *p = out;
    if (date) {
        int year = 0, month = 0, day = 0;
        date->getDate(&year, &month, &day);
        p = putDigits(p, month, 2);
        *p++ = '/';
        p = putDigits(p, day, 2);
        *p++ = '/';
        // Years outside 0 to 9999 go through snprintf. The longest int with its sign takes 11
        // characters plus the NUL, which fits in 12. The worst case is 17 bytes of date plus 12 of
        // time, 29 in all, under kNotesDateTextMax.
        if (year >= 0 && year <= 9999)
            p = putDigits(p, year, 4);
        else  // no Notes date; written all the same
            p += std::snprintf(p, 12, "%04d", year);
    }
    if (time) {
        const int hour = time->hour();
        // The blank is written only when a date came before the time.
        if (p != out)
            *p++ = ' ';
        // Hour 0 becomes 12 AM, 12 becomes 12 PM and 13 becomes 01 PM.
        p = putDigits(p, hour % 12 == 0 ? 12 : hour % 12, 2);
        *p++ = ':';
        p = putDigits(p, time->minute(), 2);
        *p++ = ':';
        p = putDigits(p, time->second(), 2);
        *p++ = ' ';
        *p++ = hour < 12 ? 'A' : 'P';
        *p++ = 'M';
    }
    return int(p - out);
}

QString formatNotesDateText(const std::optional<QDate> &date, const std::optional<QTime> &time)
{
    char text[kNotesDateTextMax];
    return QString::fromLatin1(text, writeNotesDateText(date, time, text));
}

namespace {

std::optional<QDate> parseDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{1,4})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(3).toInt();
    const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
    // Out-of-range fields such as month 13 make the QDate invalid. Year 0 is rejected separately.
    return date.isValid() && year >= 1 ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<QTime> parseTime(const QString &clock, const QString &half)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(clock);
    const QString upper = half.toUpper();
    if (!m.hasMatch() || (upper != QLatin1String("AM") && upper != QLatin1String("PM")))
        return std::nullopt;
    const int hour12 = m.captured(1).toInt();
    if (hour12 < 1 || hour12 > 12)
        return std::nullopt;
    // Hour 12 maps to 0 before PM adds 12: "12:00:00 AM" is 00:00, "12:30:00 PM" is 12:30,
    // "1:05:09 pm" is 13:05:09.
    const QTime time(hour12 % 12 + (upper == QLatin1String("PM") ? 12 : 0), m.captured(2).toInt(),
                     m.captured(3).toInt());
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

} // namespace

std::optional<NotesDateText> parseNotesDateText(QStringView text)
{
    // Two blanks in a row leave an empty part, which no branch accepts, so such text is rejected.
    const QStringList parts = text.trimmed().toString().split(QLatin1Char(' '));
    NotesDateText result;
    if (parts.size() == 1) {
        result.date = parseDate(parts[0]);
        if (!result.date)
            return std::nullopt;
    } else if (parts.size() == 2) {
        result.time = parseTime(parts[0], parts[1]);
        if (!result.time)
            return std::nullopt;
    } else if (parts.size() == 3) {
        result.date = parseDate(parts[0]);
        result.time = parseTime(parts[1], parts[2]);
        if (!result.date || !result.time)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return result;
}

} // namespace notesrt
