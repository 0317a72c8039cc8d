#pragma once

// Test support: makes a named call of this layer fail with a chosen status, for
// every database or one database (path as given or resolved file path), for every
// note or one note id. Faults are process-wide and kept in memory only; nothing of
// them is stored in a database. Call names are those of the classes and C
// functions ("LNDocument::Open", "LNAttachment::Detach", "ReadMimeStream", ...).

#include "platform/notes/lntypes.h"

#include <QString>

namespace notesrt::faults {

void inject(const QString &call, LNSTATUS status, const QString &database = QString(), NOTEID noteId = 0);
void clear();

// The status a call must fail with, 0 when none is injected for it.
LNSTATUS check(const char *call, const QString &databasePath = QString(), const QString &filePath = QString(),
               NOTEID noteId = 0);

} // namespace notesrt::faults
