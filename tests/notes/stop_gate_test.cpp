/*
 * Tests StopGate: while the gate is held, Poll blocks, and once released it returns whether a stop
 * was requested. The notes source uses the gate in ListFolderItems on a worker thread that has its
 * own NotesThreadScope. AwaitWaiting spins on WaitingCount, so the answer and the release happen
 * only after the worker is blocked. The file also checks session reopen and close, and the
 * defaults of a fresh source.
 */
#include "notes/notes_thread.h"
#include "notes/stop_gate.h"
#include "notes_fixture.h"
#include "recording_controls.h"

#include <thread>

namespace {

// Waits (without sleeping) until the gate has the given number of waiting workers.
void AwaitWaiting(const StopGate &gate, int count)
{
    // Yields instead of sleeping, reading WaitingCount from the test thread while the worker
    // waits.
    while (gate.WaitingCount() != count)
        std::this_thread::yield();
}

} // namespace

TEST(StopGate, HeldWorkerWaitsAndThenSeesTheAnswer)
{
    StopGate gate;
    // With the gate not held and no stop requested, Poll returns false at once.
    EXPECT_FALSE(gate.Poll());

    gate.Hold();
    bool seen = false;
    std::thread worker([&] { seen = gate.Poll(); });
    AwaitWaiting(gate, 1);
    // The stop is requested only after the worker is waiting, which shows that a blocked Poll
    // picks up an answer given during the wait.
    gate.RequestStop();
    gate.Release();
    worker.join();
    EXPECT_TRUE(seen);
    EXPECT_EQ(gate.WaitingCount(), 0);

    // Clears the stop left from the first round, so the second Poll can return false.
    gate.ClearStop();
    gate.Hold();
    std::thread goesOn([&] { seen = gate.Poll(); });
    AwaitWaiting(gate, 1);
    gate.Release(); // the user answered No
    goesOn.join();
    EXPECT_FALSE(seen);
}

class NotesWorker : public NotesFixture
{
};

TEST_F(NotesWorker, ItemListWorkerHeldAtItsFirstEntryStopsOnYes)
{
    const QString path = NewDatabasePath();
    {
        notesrt::DatabaseBuilder builder(path);
        const NOTEID id = builder.addDocument(Doc({TextItem("Subject", "a")}));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {notesrt::EntrySpec::document(id), notesrt::EntrySpec::document(id)});
        builder.finish();
    }
    QStringList folders;
    ASSERT_EQ(source.OpenNsfAndListFolders(path, QString(), folders, 1, 2), 1);

    RecordingItemList list;
    // The gate is held before the worker starts, so the worker blocks on its first entry.
    source.Stop().Hold();
    LNSTATUS threadStatus = 1;
    std::thread worker([&] {
        NotesThreadScope scope;
        threadStatus = scope.Status();
        source.ListFolderItems(list, QStringLiteral("($Inbox)"));
    });
    AwaitWaiting(source.Stop(), 1);
    source.RequestStop();
    source.Stop().Release();
    worker.join();
    EXPECT_EQ(threadStatus, LNNOERROR);
    // No rows appear because the worker sees the stop before listing even the first of the two
    // entries.
    EXPECT_TRUE(list.m_rows.isEmpty());
}

TEST_F(NotesWorker, SessionRestartsAndDefaults)
{
    EXPECT_EQ(source.m_bSessionOpen, 1);
    // On an open session, InitNotes closes it and opens it again, so the flag stays 1.
    EXPECT_EQ(source.InitNotes(), 1); // closes the open session first
    EXPECT_EQ(source.m_bSessionOpen, 1);
    source.CloseNotes();
    EXPECT_EQ(source.m_bSessionOpen, 0);

    NotesSourceProbe fresh;
    fresh.CloseNotes(); // never started: nothing to do
    EXPECT_EQ(fresh.m_bSessionOpen, 0);
    EXPECT_EQ(fresh.m_bDatabaseOpen, 0);
    EXPECT_EQ(fresh.m_pMainFrame, nullptr);
    EXPECT_EQ(fresh.m_nSavingMode, 0);
    EXPECT_EQ(fresh.m_bMarkUnread, 0);
    EXPECT_EQ(fresh.m_pFolderTree, nullptr);
    EXPECT_EQ(fresh.m_pWaitDlg, nullptr);
    EXPECT_EQ(fresh.m_pItemProgress, nullptr);
    EXPECT_EQ(fresh.m_hDb, 0u);
    EXPECT_EQ(fresh.m_bAskLargePreview, 1);
    EXPECT_EQ(fresh.m_bShowLargePreview, 1);
    EXPECT_EQ(fresh.m_pEngineClient, nullptr);
    EXPECT_FALSE(fresh.Stop().Poll());
}
