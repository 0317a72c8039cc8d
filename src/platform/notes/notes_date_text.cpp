#include "platform/notes/notes_date_text.h"

#include <QRegularExpression>

namespace notesrt {

QString formatNotesDateText(const std::optional<QDate> &date, const std::optional<QTime> &time)
{
    QString text;
    if (date)
        text = QString::asprintf("%02d/%02d/%04d", date->month(), date->day(), date->year());
    if (time) {
        int hour = time->hour() % 12;
        if (hour == 0)
            hour = 12;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QString::asprintf("%02d:%02d:%02d %s", hour, time->minute(), time->second(),
                                  time->hour() < 12 ? "AM" : "PM");
    }
    return text;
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
    const QTime time(hour12 % 12 + (upper == QLatin1String("PM") ? 12 : 0), m.captured(2).toInt(),
                     m.captured(3).toInt());
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

} // namespace

std::optional<NotesDateText> parseNotesDateText(QStringView text)
{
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
