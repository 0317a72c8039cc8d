#pragma once

// The wizard's job operations with their Notes source in reach, for the tests
// that migrate a small database through the real engine into a PST file.

#include "engine_driver.h"

#include "wizard/main_frame_core.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>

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

// What a PST job saved: the folders the source listed and the Notes source's
// counts once the job ended.
struct PstJobOutcome {
    QStringList listed;
    int saved = 0;
    int savedWithLoss = 0;
    int notSavedOrFailed = 0;
};

// Migrates the database into the new PST file pstFolder/NAME.pst as the wizard
// does, in the saving mode: `choose` sets what is saved (the kinds of items, a
// date range, ...); the folders given are saved, every listed one when none
// are. A step that fails and a message box shown are test failures.
PstJobOutcome RunPstJob(const QString &dbPath, const QString &pstFolder, const QString &name, int savingMode,
                        const std::function<void(FrameProbe &)> &choose, const QStringList &folders = {});

} // namespace enginetest
