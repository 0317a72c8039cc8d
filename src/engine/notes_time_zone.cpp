/*
 * Turns a Notes zone-setting text into a ferry::ZoneRule and a display name. SettingsOf splits the
 * text at the five known keys. ParseNotesTimeZone reads Z as the bias and, when DO is 1, reads two
 * clock changes from the six DL numbers through ChangeOf. A malformed or out-of-range value gives
 * no zone at all rather than a partial one.
 */
#include "engine/notes_time_zone.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// Each setting's text, by its name; the last one runs to the end of the text.
QMap<QString, QString> SettingsOf(const QString &text)
{
    // A key counts only at the start or after "$" or a blank, so "XZ=" inside a value does not
    // start a setting.
    static const QRegularExpression key(QStringLiteral("(?:^|[$ ])(Z|DO|DL|ZX|ZN)="));
    QMap<QString, QString> settings;
    QString name;
    qsizetype valueStart = -1;
    QRegularExpressionMatchIterator it = key.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The first occurrence of a name wins. A repeated key still ends the value before it, but
        // its own value is dropped.
        if (!name.isEmpty() && !settings.contains(name))
            settings.insert(name, text.mid(valueStart, m.capturedStart() - valueStart).trimmed());
        name = m.captured(1);
        valueStart = m.capturedEnd();
    }
    if (!name.isEmpty() && !settings.contains(name))
        settings.insert(name, text.mid(valueStart).trimmed());
    return settings;
}

// A change of the clocks: month, week (-1 the last) and weekday (1 Sunday).
std::optional<ferry::ZoneChange> ChangeOf(const QStringList &numbers, qsizetype first)
{
    bool ok[3] = {false, false, false};
    const int month = numbers.value(first).toInt(&ok[0]);
    const int week = numbers.value(first + 1).toInt(&ok[1]);
    const int weekday = numbers.value(first + 2).toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || month < 1 || month > 12 || weekday < 1 || weekday > 7
        || !(week == -1 || (week >= 1 && week <= 5)))
        return std::nullopt;
    // Weekday 1..7 becomes 0..6 and week -1 becomes 5. The numbers "3 2 1" give March, week 2,
    // weekday 0, at 02:00.
    return ferry::ZoneChange{month, weekday - 1, week == -1 ? 5 : week, QTime(2, 0)};
}

} // namespace

std::optional<NotesTimeZone> ParseNotesTimeZone(const QString &text)
{
    const QMap<QString, QString> settings = SettingsOf(text);
    bool ok = false;
    const double hoursWest = settings.value(QStringLiteral("Z")).toDouble(&ok);
    if (!ok || !std::isfinite(hoursWest) || std::fabs(hoursWest) > 14)
        return std::nullopt;
    NotesTimeZone zone;
    // The bias is in minutes west: Z=5 gives 300 and Z=-5.5 gives -330.
    zone.rule.bias = int(std::lround(hoursWest * 60));
    // A missing DO means no summer time. Any value other than "0" or "1" rejects the zone.
    const QString daylight = settings.value(QStringLiteral("DO"), QStringLiteral("0"));
    if (daylight == u"1") {
        const QStringList numbers = settings.value(QStringLiteral("DL")).split(u' ', Qt::SkipEmptyParts);
        const std::optional<ferry::ZoneChange> begins = ChangeOf(numbers, 0);
        const std::optional<ferry::ZoneChange> ends = ChangeOf(numbers, 3);
        // Exactly six numbers are needed, so a seventh rejects the zone even when the first six
        // parse.
        if (numbers.size() != 6 || !begins || !ends)
            return std::nullopt;
        // Summer time is always one hour ahead of standard time.
        zone.rule.daylightBias = -60;
        zone.rule.daylightDate = *begins;
        zone.rule.standardDate = *ends;
    } else if (daylight != u"0") {
        return std::nullopt;
    }
    zone.name = settings.value(QStringLiteral("ZN"));
    if (zone.name.isEmpty()) {
        // The offset is in minutes: -300 gives "UTC-05:00" and 330 gives "UTC+05:30".
        const int offset = zone.rule.standardOffset();
        zone.name = QStringLiteral("UTC%1%2:%3")
                        .arg(QLatin1Char(offset < 0 ? '-' : '+'))
                        .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                        .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    }
    return zone;
}
