#pragma once

// CSavingRun: the main loop of a migration, run on the saving page's worker
// thread. For each source file it fills the file's job settings in the main
// frame, lists the file's folders, opens the target (a PST file or a mailbox),
// saves the folders the filters keep, and gives the file a status. At the end it
// works out how the run ended. It never touches a widget: everything it shows
// goes through ISavingRunView, whose implementation hands it to the
// user-interface thread.
//
// Two kinds of run, by the frame's source mode: 2 saves the list of the source
// page (the mapped rows of the Standard Mode or the job rows of the Advanced
// Mode), any other value saves the one file of the folder selection page with
// the folders ticked there.
//
// Stopping: the stop flag is tested before each file, before the folders of a
// file and before each folder that passes the filters, through the stop gate, so
// that a stop question holds the run at its next test. The Notes source's own
// test stops the document loop of the folder in progress; the item being written
// is finished. A file stopped before or during its folders ends "Saving cancelled
// by user...".

#include "notes/wizard_controls.h"
#include "wizard/save_counts.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>

class CMainFrame;

// The result of one source file.
enum class FileResult {
    None = 0,
    PstDone = 1,          // PST file saved
    NotOpened = 2,        // the target could not be opened
    FolderListFailed = 3, // the file's folders could not be read
    ConnectionFailed = 4, // the mailbox logon or open failed
    Cancelled = 5,        // stopped by the user
    JobMailboxDone = 6,   // mailbox of a job row saved
    MailboxDone = 7,      // mailbox of a mapped row saved
    Skipped = 8,          // a mapped row without a target
    TargetRefused = 9,    // logged on, but the target mailbox could not be opened
};

// How the run ended, as the page shows it once the run is over.
struct SavingRunOutcome {
    QString caption;         // the page's status line
    QString boxText;         // a message box to show; "" for none
    QString savedDialogCaption; // the saved-files dialog's caption; "" for none
    QString pstFolder;       // the folder the saved-files dialog names
};

// What the run shows, called on the run's thread.
class ISavingRunView
{
public:
    virtual ~ISavingRunView() = default;
    // Next, Back and Exit hidden, the first two bars shown at 0, the third hidden,
    // the caption "Initializing saving .. please wait...".
    virtual void BeginRun() = 0;
    // One row per file with the status "Pending" and the file's server.
    virtual void ShowFileRows(const QStringList &paths, const QStringList &servers) = 0;
    virtual void HideFileRows() = 0;
    // Stop shown, Preview hidden.
    virtual void ShowStopButton() = 0;
    virtual void SetRowStatus(int row, const QString &status) = 0;
    virtual void SetCaption(const QString &text) = 0;
    virtual void ShowLogLink() = 0;
    // The first bar: the folder count of the file being saved.
    virtual IProgressBar &FolderProgress() = 0;
    // All three bars back to 0.
    virtual void ResetProgress() = 0;
};

class CSavingRun
{
public:
    // `stop` is the page's stop flag of this run.
    CSavingRun(CMainFrame &frame, ISavingRunView &view, std::atomic<bool> &stop);

    // The whole run; returns how it ended.
    SavingRunOutcome Run();

    // The status written for a file's result and its item counts, which it
    // names when they are not zero. detail: the folder list's error
    // (FolderListFailed), why the target could not be opened (NotOpened,
    // TargetRefused).
    static QString StatusText(FileResult result, const SaveCounts &counts, const QString &detail);

private:
    // The outcome of one file: its result and its item counts.
    struct FileOutcome {
        FileResult result = FileResult::None;
        SaveCounts counts;
        QString detail;          // see StatusText
        bool mailbox = false;    // its target was a mailbox
        bool connected = false;  // the mailbox logon went through for it
    };

    void ListRun();
    void SingleRun();
    FileOutcome SaveListedFile(int row);
    FileResult SaveFile(const QString &path, bool pstRow, FileOutcome &outcome);
    FileResult SaveMailboxFile(bool jobRow, FileOutcome &outcome);
    // The result of a mailbox target that did not open: a refused target when
    // the engine said so (its reason the detail), else a failed connection.
    FileResult MailboxNotOpened(FileOutcome &outcome);
    // Saves the folders the filters keep; false when stopped on the way.
    bool FolderLoop();
    // Sets the PST folder and file name from a PST path ("" changes nothing).
    void UsePstPath(const QString &target);
    // Gives the PST file a name no earlier file of this run used.
    void MakePstNameUnique();
    bool Stopped();
    void Record(const FileOutcome &outcome);
    SavingRunOutcome Finish();

    CMainFrame &m_frame;
    ISavingRunView &m_view;
    std::atomic<bool> &m_stop;

    int m_nRow = 0;                // index of the file being saved
    int m_nRowCount = 0;           // number of files of a list run
    bool m_bEngineStarted = false; // a Standard Mode mailbox run has opened its engine
    bool m_bTargetOpened = false;  // result of that run's last mailbox open
    QSet<QString> m_usedPstPaths;  // PST files of this run so far
    bool m_bRowsShown = false;     // the files are listed with their statuses
    QString m_strLastStatus;       // status of the last file saved

    // Tallies for the end of the run.
    int m_nFilesGood = 0;       // saved whole
    int m_nFilesExceptions = 0; // every item saved, but some with a loss or skipped
    int m_nFilesPartly = 0;     // saved, but with items lost
    int m_nFilesFailed = 0;     // not saved (target, folder list, connection)
    int m_nFilesConnected = 0;
    int m_nMailboxFiles = 0;    // mailbox files that tried a logon
    SaveCounts m_total;         // the items of every file
};
