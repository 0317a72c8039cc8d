#include "export/record_contents.h"

#include "export/item_record.h"
#include "shared/item_kinds.h"

namespace {

// The fourteen lines that every kind but mail has: line 2, 3, 8 and 9 empty.
QStringList FourteenLines(shared::ItemRecordType type, const QString &line4, const CommonRecordValues &common,
                          const QString &line7, const QString &line10)
{
    return QStringList{shared::itemRecordKeyword(type), QString(), QString(), line4,
                       ReadMarkText(common.markUnread), common.sender, line7, QString(), QString(), line10,
                       common.toNames, common.ccNames, common.bccNames, common.fromName};
}

} // namespace

RecordContent MailRecordContent(const MailRecordValues &v)
{
    RecordContent content;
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
    if (v.repeatDates.isEmpty() && v.repeatInstanceDates.isEmpty())
        return QString();
    if (v.repeatStartDate.isEmpty())
        return QString();
    const QString unit = v.repeatForUnit.isEmpty() ? v.repeatForUnitChange : v.repeatForUnit;
    QString adjust;
    if (unit == u"M") {
        adjust = v.repeatAdjust;
        adjust.replace(u';', u',');
    } else if (unit == u"Y") {
        const qsizetype slash = v.startDate.indexOf(u'/');
        if (slash >= 0)
            adjust = v.startDate.left(slash);
    } else if (unit == u"W") {
        adjust = v.dispRepeatAdjust;
    }
    const QString interval = v.repeatInterval.isEmpty() ? v.orgRepeat : v.repeatInterval;
    QString count = v.repeatFor;
    if (count.isEmpty())
        count = v.tmpRepeatUntil1;
    if (count.isEmpty())
        count = v.txtNum;
    const QString until = v.noPurge.isEmpty() ? v.end : v.noPurge;
    return unit + u',' + adjust + u';' + v.startTime + u';' + interval + u';' + count + u';' + v.repeatStartDate
        + u';' + until + u';' + v.repeatUnit + u';';
}

RecordContent CalendarRecordContent(const CalendarRecordValues &v)
{
    RecordContent content;
    content.fixedLines = FourteenLines(shared::ItemRecordCalendar, v.start, v.common, v.common.recipients,
                                       v.common.subject);
    QString lines;
    lines = MakeItemLine(lines, v.start, QStringLiteral("Start Date"));
    lines = MakeItemLine(lines, v.end, QStringLiteral("End Date"));
    lines = MakeItemLine(lines, v.location, QStringLiteral("Location"));
    lines = MakeItemLine(lines, v.appointmentType, QStringLiteral("AppointmentType"));
    lines = MakeItemLine(lines, v.timeZoneStartDisplay, QStringLiteral("AppointmentTimeZoneDefinitionStartDisplay"));
    lines = MakeItemLine(lines, v.timeZoneEndDisplay, QStringLiteral("AppointmentTimeZoneDefinitionEndDisplay"));
    lines = MakeItemLine(lines, v.categories, QStringLiteral("Categories"));
    lines = MakeItemLine(lines, v.recurrence, QStringLiteral("RecurrencePattern"));
    content.itemLines = lines;
    content.filterDate = v.filterDate;
    return content;
}

RecordContent TaskRecordContent(const TaskRecordValues &v)
{
    RecordContent content;
    content.fixedLines = FourteenLines(shared::ItemRecordTask, v.date, v.common, v.common.recipients,
                                       v.common.subject);
    QString lines;
    lines = MakeItemLine(lines, v.owner, QStringLiteral("Owner"));
    lines = MakeItemLine(lines, v.categories, QStringLiteral("Catagories"));
    lines = MakeItemLine(lines, v.startDateTime, QStringLiteral("Start Date time"));
    lines = MakeItemLine(lines, v.dueDateTime, QStringLiteral("Due Date Time"));
    content.itemLines = lines;
    content.filterDate = v.date;
    content.writesHeader = true;
    content.headerDate = v.date;
    content.headerFrom = v.common.sender;
    content.headerTo = v.common.recipients;
    return content;
}

RecordContent JournalRecordContent(const JournalRecordValues &v)
{
    RecordContent content;
    content.fixedLines = FourteenLines(shared::ItemRecordJournal, v.created, v.common, QString(), v.common.subject);
    content.itemLines = MakeItemLine(QString(), v.categories, QStringLiteral("Categories"));
    content.filterDate = v.date;
    content.writesHeader = true;
    content.headerDate = v.created;
    content.headerFrom = v.common.sender;
    return content;
}

RecordContent DistListRecordContent(const DistListRecordValues &v, QString (*nameToAbbreviated)(const QString &))
{
    RecordContent content;
    content.fixedLines = FourteenLines(shared::ItemRecordDistList, v.date, v.common, QString(), QString());
    QString lines;
    lines = MakeItemLine(lines, v.listName, QStringLiteral("ListName"));
    lines = MakeItemLine(lines, v.categories, QStringLiteral("Categories"));
    lines = MakeItemLine(lines, v.description, QStringLiteral("Description"));
    lines = MakeItemLine(lines, v.listAdmin, QStringLiteral("ListAdmin"));
    lines = MakeItemLine(lines, v.listOwner, QStringLiteral("ListOwner"));
    lines = MakeItemLine(lines, QStringLiteral("Group"), QStringLiteral("Distribution List"));
    QString members = v.members;
    while (!members.isEmpty()) {
        const qsizetype semicolon = members.indexOf(u';');
        QString entry = semicolon >= 0 ? members.left(semicolon) : QString();
        if (entry.isEmpty()) {
            entry = members;
            members.clear();
        }
        if (semicolon >= 0 && !members.isEmpty())
            members.remove(0, semicolon + 1);
        entry = nameToAbbreviated(entry);
        lines = MakeItemLine(lines, entry, entry.contains(u'@') ? QStringLiteral("name") : QStringLiteral("Name"));
        lines = MakeItemLine(lines, QStringLiteral("SMTP"), QStringLiteral("type"));
        lines = MakeItemLine(lines, entry, QStringLiteral("email"));
    }
    content.itemLines = lines;
    content.filterDate = v.date;
    return content;
}
