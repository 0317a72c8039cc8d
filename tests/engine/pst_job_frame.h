#pragma once

// The wizard's job operations with their Notes source in reach, for the tests
// that migrate a small database through the real engine into a PST file.

#include "engine_driver.h"

#include "wizard/main_frame_core.h"

#include <QFileInfo>

namespace enginetest {

class FrameProbe : public CMainFrameCore
{
public:
    CNotesSource &notes() { return m_notesSource; }

    // Sets up a PST job of the real engine: the Notes source started on the
    // database, the PST file NAME in the folder, the saving mode. False when
    // the Notes source does not start.
    bool PreparePstJob(const QString &dbPath, const QString &pstFolder, const QString &name, int savingMode)
    {
        SetProgramFolder(QFileInfo(enginePath()).path() + u'/');
        if (notes().InitNotes() != 1)
            return false;
        SetSourcePath(dbPath);
        SetNsfPath(dbPath);
        SetPstFolder(pstFolder);
        SetPstFileName(name);
        SetSavingMode(savingMode);
        return true;
    }
};

} // namespace enginetest
