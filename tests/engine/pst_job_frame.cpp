/*
 * Runs one PST job through the wizard's frame against the real engine, starting from no Outlook
 * profile. A scripted message box service is installed for the whole job, and any box it records
 * counts as a failure. The frame prepares the job, lets the caller choose what is saved, then
 * creates the target, lists the folders and saves them. It copies the Notes source's counts into
 * the outcome before the session and Notes are closed.
 */
#include "pst_job_frame.h"

#include "platform/msgbox/scripted_message_box.h"
#include "platform/outlook/profile_store.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace enginetest {

PstJobOutcome RunPstJob(const QString &dbPath, const QString &pstFolder, const QString &name, int savingMode,
                        const std::function<void(FrameProbe &)> &choose, const QStringList &folders)
{
    // Each job starts from no profile, as on a machine the wizard never ran on.
    QFile::remove(outlook::ProfileStore::filePath());
    auto boxes = std::make_shared<ferry::ScriptedMessageBoxService>();
    ferry::MessageBoxService::setInstance(boxes);
    PstJobOutcome outcome;
    {
        FrameProbe frame;
        if (frame.PreparePstJob(dbPath, pstFolder, name, savingMode)) {
            choose(frame);
            EXPECT_EQ(frame.CreatePstTarget(), 1);
            EXPECT_EQ(frame.GetFolderList(outcome.listed, 1), 1);
            // An empty `folders` saves every folder the source listed.
            for (const QString &folder : folders.isEmpty() ? outcome.listed : folders)
                EXPECT_EQ(frame.SaveFolder(folder), 1) << folder.toStdString();
            outcome.saved = frame.notes().m_nItemsSaved;
            outcome.savedWithLoss = frame.notes().m_nItemsSavedWithLoss;
            // Items not saved and items that failed are summed into one count.
            outcome.notSavedOrFailed = frame.notes().m_nItemsNotSaved + frame.notes().m_nItemsFailed;
            frame.DeleteTargetSession();
            frame.notes().CloseNotes();
        } else {
            ADD_FAILURE() << "the Notes source does not start on " << dbPath.toStdString();
        }
    }
    ferry::MessageBoxService::setInstance(nullptr);
    EXPECT_TRUE(boxes->shown().isEmpty());
    return outcome;
}

} // namespace enginetest
