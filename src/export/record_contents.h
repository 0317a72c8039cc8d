#pragma once

// What each record writer puts into the item record, built from values already
// read from the Notes document. Reading the values is the writers' business
// (notes_source_records_*.cpp); the layout of the record is fixed here.

#include "shared/item_kinds.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

// What the item-writing steps need of one record.
struct RecordContent {
    QStringList fixedLines;   // line 1 (the keyword) to line 14, or 15 for mail
    QString itemLines;        // "<ITEM>" lines, possibly empty
    QString filterDate;       // the date tested against the job's date ranges
    bool writesHeader = false; // the kind leaves "aasesedd.eml" when it has item lines
    QString headerDate, headerFrom, headerTo;
};

// Lines 5 to 14 that every kind fills from the same sources.
struct CommonRecordValues {
    int markUnread = 0;
    QString sender;
    QString recipients;
    QString subject;
    // Display-name lines of the recipients and the sender.
    QString toNames, ccNames, bccNames, fromName;
};

// The fourteen fixed lines of every kind but mail: the keyword, line 4, lines 5, 6
// and 11 to 14 from common, line 7 and line 10; lines 2, 3, 8 and 9 empty.
QStringList FourteenFixedLines(shared::ItemRecordType type, const QString &line4, const CommonRecordValues &common,
                               const QString &line7, const QString &line10);

// The "<ITEM>" lines of (key, value) pairs, in order (see MakeItemLine).
QString ItemLines(std::initializer_list<std::pair<const char *, QString>> lines);

// Makes the kind leave its header file with this date, sender and recipients.
void SetHeader(RecordContent &content, const QString &date, const QString &from, const QString &to = QString());

struct MailRecordValues {
    CommonRecordValues common;    // sender: common name of "From"; recipients: the To list
    QString followUpStatus, followUpDate, followUpTime, followUpText;
    QString mailDate;
    QString cc, bcc;
    QString messageId;
};
RecordContent MailRecordContent(const MailRecordValues &values);

struct RecurrenceValues {
    QString repeatDates, repeatInstanceDates, repeatStartDate;
    QString repeatForUnit, repeatForUnitChange;
    QString repeatAdjust, startDate, dispRepeatAdjust;
    QString repeatInterval, orgRepeat;
    QString repeatFor, tmpRepeatUntil1, txtNum;
    QString noPurge, end;
    QString startTime, repeatUnit;
};
// The seven ";"-ended pieces of a repeating entry, or "" for one that does not repeat.
QString RecurrenceText(const RecurrenceValues &values);

struct CalendarRecordValues {
    CommonRecordValues common;  // recipients: the required attendees
    QString cc, bcc;            // the optional and the FYI attendees, as a mail's CC and BCC lists
    QString start, end, location, appointmentType;
    // How long a timed entry lasts in Notes, whole seconds from its start's
    // instant to its end's, which the engine ends it by; "" when the record's
    // end is to be read from its text.
    QString length;
    QString timeZoneStartDisplay, timeZoneEndDisplay;
    QString categories;
    QString recurrence;
    QString occurrences;         // a repeating entry's instances, date texts joined by ";"
    QString startZone, endZone;  // the Notes zones of the entry ("Z=5$DO=1$DL=...")
    QString filterDate;
};
RecordContent CalendarRecordContent(const CalendarRecordValues &values);

struct TaskRecordValues {
    CommonRecordValues common;
    QString date;  // record date, line 4 and filter date
    QString owner, categories, startDateTime, dueDateTime;
};
RecordContent TaskRecordContent(const TaskRecordValues &values);

struct JournalRecordValues {
    CommonRecordValues common; // recipients are not written
    QString date;     // record date: the filter date
    QString created;  // line 4
    QString categories;
};
RecordContent JournalRecordContent(const JournalRecordValues &values);

struct DistListRecordValues {
    CommonRecordValues common; // sender: the group's "From"; recipients and subject are not written
    QString date;
    QString listName, categories, description, listAdmin, listOwner;
    QString members;  // entries joined by ";"
};
// nameToAbbreviated turns a member entry into the text written for it.
RecordContent DistListRecordContent(const DistListRecordValues &values,
                                    QString (*nameToAbbreviated)(const QString &));
