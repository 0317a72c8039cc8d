#pragma once

// What the save-loop tests hand the Notes source: a main frame with the job's
// source file, date ranges and category switches, and progress bars that note
// what they were told.

#include "notes/main_frame_link.h"
#include "notes/wizard_controls.h"
#include "notes_document_specs.h"
#include "platform/notes/database_builder.h"

#include <QList>
#include <QStringList>

namespace exporttest {

class NotesFrame : public INotesMainFrame
{
public:
    QString GetNsfPath() const override { return path; }
    QString GetSourcePath() const override { return path; }
    const QStringList *GetRangeStartDates() const override { return &starts; }
    const QStringList *GetRangeEndDates() const override { return &ends; }
    int IsSaveMails() const override { return saveMails; }
    int IsSaveContacts() const override { return saveContacts; }
    int IsSaveCalendars() const override { return saveCalendars; }
    int IsSaveTasks() const override { return saveTasks; }
    void WriteMigrationLog(const QString &line) override { migrationLog << line; }

    QString path;
    QStringList starts, ends;
    int saveMails = 1, saveContacts = 1, saveCalendars = 1, saveTasks = 1;
    QStringList migrationLog; // the lines of the migration log, in order
};

class NotedBar : public IProgressBar
{
public:
    void SetPos(int position) override { positions << position; }
    void SetText(const QString &text) override { texts << text; }
    QList<int> positions;
    QStringList texts;
};

using ferrytest::Doc;
using ferrytest::TextItem;

} // namespace exporttest
