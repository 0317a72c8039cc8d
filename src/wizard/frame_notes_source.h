#pragma once

// The Notes source as the main frame embeds it. It adds one thing: the "saved"
// marks of the contact, calendar and task folders, which keep the save loop from
// saving a second folder of the same list, are started afresh for every source
// file, so that the folders of later files are not skipped.

#include "notes/notes_source.h"

class CFrameNotesSource : public CNotesSource
{
public:
    void ClearSavedFolderKinds()
    {
        m_bContactsSaved = 0;
        m_bCalendarSaved = 0;
        m_bTasksSaved = 0;
    }
};
