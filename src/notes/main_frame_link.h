#pragma once

// What the Notes source reads of the main frame: the job's current source file
// and its filters; and where it tells what did not arrive whole. The main frame implements it by forwarding to its job
// settings; the Notes source holds a pointer to it, set before each folder save,
// and never owns it.

#include <QString>
#include <QStringList>

class INotesMainFrame
{
public:
    virtual ~INotesMainFrame() = default;

    // Path of the NSF file being converted (the job's current source file).
    virtual QString GetNsfPath() const = 0;
    // Path of the NSF file listed or being saved.
    virtual QString GetSourcePath() const = 0;

    // The job's date ranges: entry i of each list forms one range ("%d/%d/%d",
    // month, day, year); both empty when the job has none.
    virtual const QStringList *GetRangeStartDates() const = 0;
    virtual const QStringList *GetRangeEndDates() const = 0;

    // The category switches of the job.
    virtual int IsSaveMails() const = 0;
    virtual int IsSaveContacts() const = 0;
    virtual int IsSaveCalendars() const = 0;
    virtual int IsSaveTasks() const = 0;

    // A line of the migration log: an item or a folder of the current source
    // file that did not arrive whole, with the reason.
    virtual void WriteMigrationLog(const QString &line) = 0;
};
