#include "export/record_contents.h"

#include "export/item_record.h"
#include "shared/header_lines.h"
#include "shared/item_kinds.h"

QStringList FourteenFixedLines(shared::ItemRecordType type, const QString &line4, const CommonRecordValues &common,
                               const QString &line7, const QString &line10)
{
    return QStringList{shared::itemRecordKeyword(type), QString(), QString(), line4,
                       ReadMarkText(common.markUnread), common.sender, line7, QString(), QString(), line10,
                       common.toNames, common.ccNames, common.bccNames, common.fromName};
}

QString ItemLines(std::initializer_list<std::pair<const char *, QString>> lines)
{
    QString text;
    // Each pair is appended to the text built so far, so the lines keep the order they were given.
    for (const auto &[key, value] : lines)
        text = MakeItemLine(std::move(text), value, QString::fromLatin1(key));
    return text;
}

void SetHeader(RecordContent &content, const QString &date, const QString &from, const QString &to)
{
    // The header's lines stay within the bounds that keep the engine's import
    // of it short; the record carries the whole texts.
    content.writesHeader = true;
    // Each value is cut to the header's bounds by the shared header types, while the record keeps
    // the full text; a journal passes no recipients, so its headerTo comes from an empty text.
    content.headerDate = shared::HeaderDate(date).toString();
    content.headerFrom = shared::HeaderAddressList(from).toString();
    content.headerTo = shared::HeaderAddressList(to).toString();
}

RecordContent MailRecordContent(const MailRecordValues &v)
{
    RecordContent content;
    // "status;date time;text": with all four parts empty it is still "; ;".
    const QString followUp = v.followUpStatus + u';' + v.followUpDate + u' ' + v.followUpTime + u';' + v.followUpText;
    content.fixedLines = QStringList{shared::itemRecordKeyword(shared::ItemRecordEmail),
                                     followUp,
                                     QString(),
                                     v.mailDate,
                                     ReadMarkText(v.common.markUnread),
                                     v.common.sender,
                                     v.common.recipients,
                                     v.cc,
                                     v.bcc,
                                     v.common.subject,
                                     v.common.toNames,
                                     v.common.ccNames,
                                     v.common.bccNames,
                                     v.common.fromName,
                                     v.messageId};
    content.filterDate = v.mailDate;
    return content;
}

QString RecurrenceText(const RecurrenceValues &v)
{
    // A repeating entry needs repeat dates of either kind and a repeat start date; without them it
    // is written as not repeating.
    if (v.repeatDates.isEmpty() && v.repeatInstanceDates.isEmpty())
        return QString();
    if (v.repeatStartDate.isEmpty())
        return QString();
    // Each value falls back to a second item when the first is empty: the unit here, then the
    // interval, the count (trying two fallbacks) and the end.
    const QString unit = v.repeatForUnit.isEmpty() ? v.repeatForUnitChange : v.repeatForUnit;
    QString adjust;
    if (unit == u"M") {
        adjust = v.repeatAdjust;
        adjust.replace(u';', u',');
    } else if (unit == u"Y") {
        // The yearly adjust is the startDate text before its first "/": "3/15" gives "3", and a
        // text without "/" gives "".
        const qsizetype slash = v.startDate.indexOf(u'/');
        if (slash >= 0)
            adjust = v.startDate.left(slash);
    } else if (unit == u"W") {
        // Several weekdays are joined by "," like the monthly values: a ";" would
        // end the piece.
        adjust = v.dispRepeatAdjust;
        adjust.replace(u';', u',');
    }
    const QString interval = v.repeatInterval.isEmpty() ? v.orgRepeat : v.repeatInterval;
    QString count = v.repeatFor;
    if (count.isEmpty())
        count = v.tmpRepeatUntil1;
    if (count.isEmpty())
        count = v.txtNum;
    const QString until = v.noPurge.isEmpty() ? v.end : v.noPurge;
    // Unit "W", adjust "1,3", interval "1", repeat start "S" and the rest empty give
    // "W,1,3;;1;;S;;;", which has seven ";" in all.
    return unit + u',' + adjust + u';' + v.startTime + u';' + interval + u';' + count + u';' + v.repeatStartDate
        + u';' + until + u';' + v.repeatUnit + u';';
}

RecordContent CalendarRecordContent(const CalendarRecordValues &v)
{
    RecordContent content;
    content.fixedLines = FourteenFixedLines(shared::ItemRecordCalendar, v.start, v.common, v.common.recipients,
                                       v.common.subject);
    // Lines 8 and 9 as a mail's, beside the names of lines 12 and 13.
    content.fixedLines[7] = v.cc;
    content.fixedLines[8] = v.bcc;
    content.itemLines = ItemLines({
        {"Start Date", v.start},
        {"End Date", v.end},
        {"DurationSeconds", v.length},
        {"Location", v.location},
        {"AppointmentType", v.appointmentType},
        {"AppointmentTimeZoneDefinitionStartDisplay", v.timeZoneStartDisplay},
        {"AppointmentTimeZoneDefinitionEndDisplay", v.timeZoneEndDisplay},
        {"Categories", v.categories},
        {"RecurrencePattern", v.recurrence},
        {"RepeatInstanceDates", v.occurrences},
        {"StartTimeZone", v.startZone},
        {"EndTimeZone", v.endZone},
    });
    // The date-range test uses its own filterDate value, not the start.
    content.filterDate = v.filterDate;
    return content;
}

RecordContent TaskRecordContent(const TaskRecordValues &v)
{
    RecordContent content;
    content.fixedLines = FourteenFixedLines(shared::ItemRecordTask, v.date, v.common, v.common.recipients,
                                       v.common.subject);
    content.itemLines = ItemLines({
        {"Owner", v.owner},
        {"Catagories", v.categories},
        {"Start Date time", v.startDateTime},
        {"Due Date Time", v.dueDateTime},
    });
    content.filterDate = v.date;
    SetHeader(content, v.date, v.common.sender, v.common.recipients);
    return content;
}

RecordContent JournalRecordContent(const JournalRecordValues &v)
{
    RecordContent content;
    content.fixedLines = FourteenFixedLines(shared::ItemRecordJournal, v.created, v.common, QString(), v.common.subject);
    content.itemLines = ItemLines({{"Categories", v.categories}});
    content.filterDate = v.date;
    SetHeader(content, v.created, v.common.sender);
    return content;
}

RecordContent DistListRecordContent(const DistListRecordValues &v, QString (*nameToAbbreviated)(const QString &))
{
    RecordContent content;
    content.fixedLines = FourteenFixedLines(shared::ItemRecordDistList, v.date, v.common, QString(), QString());
    QString lines = ItemLines({
        {"ListName", v.listName},
        {"Categories", v.categories},
        {"Description", v.description},
        {"ListAdmin", v.listAdmin},
        {"ListOwner", v.listOwner},
        {"Distribution List", QStringLiteral("Group")},
    });
    const QStringView members = v.members;
    qsizetype start = 0;
    while (start < members.size()) {
        const qsizetype semicolon = members.indexOf(u';', start);
        // With no further ";" the rest of the list is the piece: "A;B" gives "A", then "B", and a
        // trailing ";" ends the loop without an empty piece.
        QStringView piece = members.mid(start, semicolon >= 0 ? semicolon - start : -1);
        start = semicolon >= 0 ? semicolon + 1 : members.size();
        // An empty entry (a ";" right after the last one) stands for all the
        // rest of the list, that ";" included.
        if (piece.isEmpty()) {
            // For "A;;B", after "A" the piece at the second ";" is empty, so ";B" becomes one
            // entry and the loop ends; a leading ";" likewise makes the whole list one entry.
            piece = members.mid(semicolon);
            start = members.size();
        }
        const QString entry = nameToAbbreviated(piece.toString());
        // The engine takes the member lines three at a time: a member without a
        // name writes none of its three.
        if (entry.isEmpty())
            continue;
        // An entry containing "@" is keyed "name", any other "Name"; "a@b" gives "name", "type"
        // with the value SMTP, and "email", in that order.
        lines = MakeItemLine(std::move(lines), entry,
                             entry.contains(u'@') ? QStringLiteral("name") : QStringLiteral("Name"));
        lines = MakeItemLine(std::move(lines), QStringLiteral("SMTP"), QStringLiteral("type"));
        lines = MakeItemLine(std::move(lines), entry, QStringLiteral("email"));
    }
    content.itemLines = lines;
    content.filterDate = v.date;
    return content;
}
