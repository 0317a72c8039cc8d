#pragma once

// The item lines of a record's body, "<ITEM>" key " : " value "</ITEM>", applied
// to a new item by the setter of its kind. Keys are matched exactly, blanks and
// case included; a key no setter knows changes nothing. A line whose property
// call fails is left as far as it came, written to the log as a loss of the
// item, and the next line follows; once calls are refused (the engine is
// ending) no further line or member is applied.

#include "engine/item_record_reader.h"
#include "engine/refused_dates.h"
#include "platform/outlook/dispatch.h"

#include <QString>
#include <QStringList>

class CLogManager;
struct CalendarSeries;

// What the setters need besides the item: the work folder, where the time-zone
// files lie, the log, which names every refused file name and every loss, the
// item's refused dates, which a date line that is left out joins, and for a
// calendar entry what its lines say of its dates (calendar_series.h), which
// ApplyItemLines applies once every line is read (into a series of its own when
// none is given), and what a loss line calls the item (ItemName of its
// subject, a list by its name; ApplyItemLines fills it in).
struct ItemLineContext {
    QString workFolder;
    CLogManager *log = nullptr;
    RefusedDates *dates = nullptr;
    CalendarSeries *series = nullptr;
    QString itemName;
};

// The most members one distribution list takes, of its "Group" line and its
// member lines together; the others are left out, one loss of the item that
// names the list and counts them. A Notes group keeps its members in a text
// field of at most 32 KB, a few thousand names: no real list comes near this
// bound, and a list of this many takes about 20 MB of the engine's memory,
// where a record at its 8 MiB bound may name more than 2 million.
inline constexpr int kMaxListMembers = 50000;

// The record kinds with item lines (GetItemType).
enum ItemLineKind { LinesCalendar = 1, LinesTask = 2, LinesContact = 3, LinesJournal = 4, LinesNote = 5, LinesDistList = 6 };

void ApplyItemLines(const outlook::DispatchRef &item, const ItemRecordFields &fields, int kind,
                    const ItemLineContext &context);

// The number of "</ITEM>" in the text.
int CountItemLines(const QString &text);
// The item lines of the text, read in one pass: one per "</ITEM>"
// (CountItemLines). Line n (from 0) is the text after the n-th "<ITEM>" up to
// the next "</ITEM>" or "<ITEM>", whichever comes first (the wizard never
// writes a marker inside a line); empty when the text has fewer "<ITEM>".
// No character belongs to two lines, so a record is read in linear time and
// its lines take no more room than the record.
QStringList GetItemLines(const QString &text);
// Key and value at the line's first " : "; both empty when it has none.
void SplitItemLine(const QString &line, QString &key, QString &value);

void SetCalendarProperty(const QString &key, const QString &value, const outlook::DispatchRef &item,
                         const ItemLineContext &context);
void SetTaskProperty(const QString &key, const QString &value, const outlook::DispatchRef &item,
                     const ItemLineContext &context);
void SetJournalProperty(const QString &key, const QString &value, const outlook::DispatchRef &item,
                        const ItemLineContext &context);
void SetContactProperty(const QString &key, const QString &value, const outlook::DispatchRef &item,
                        const ItemLineContext &context);
void SetDistListProperty(const QString &key, const QString &value, const outlook::DispatchRef &item,
                         const ItemLineContext &context);

// The tag of the appointment's named property with that number, combined with
// the type; 0 when the item cannot name it.
int GetAppointmentPropTag(const outlook::DispatchRef &item, int number, int type);
// The file's bytes as the item's property of that tag, then the file deleted.
// Nothing happens when the file cannot be read; a file that is there but
// refused (work_folder_files.h) is a loss of the item in the log.
void SetBinaryPropertyFromFile(int tag, const QString &path, const outlook::DispatchRef &item, CLogManager *log);
