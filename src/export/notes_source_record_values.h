#pragma once

// Reading each record writer's values from a Notes document.

#include "export/record_contents.h"
#include "notes/field_records.h"
#include "platform/notes/lncpp.h"

#include <QString>

// Today's date in UTC as the Notes date text of a date without time.
QString TodaysDateText();
// "OriginalModTime", or today's date when the document has none.
QString RecordDateText(const LNDocument &document);

MailRecordValues ReadMailRecordValues(const LNDocument &document, int markUnread, const QString &createdDate);
CalendarRecordValues ReadCalendarRecordValues(const LNDocument &document, int markUnread);
TaskRecordValues ReadTaskRecordValues(const LNDocument &document, int markUnread);
JournalRecordValues ReadJournalRecordValues(const LNDocument &document, int markUnread);
DistListRecordValues ReadDistListRecordValues(const LNDocument &document, int markUnread);

struct ContactRecordValues {
    CommonRecordValues common;
    QString date;  // today's date: line 4 and filter date
    ContactFields fields;
    QString dspEmail2, miscPhone1, dspSametimeLogin, dspEmail3, dspEmail4;
};
ContactRecordValues ReadContactRecordValues(const LNDocument &document, int markUnread);
RecordContent ContactRecordContent(const ContactRecordValues &values);
