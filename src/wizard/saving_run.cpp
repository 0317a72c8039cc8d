/*
 * Runs a migration on the page's worker thread. Run shows the starting view, takes the source's
 * turn, then calls ListRun for source mode 2 or SingleRun otherwise, and ends with Finish. Each
 * file goes through SaveListedFile or SingleRun, then SaveFile, which takes the PST branch or
 * SaveMailboxFile; both branches save the kept folders in FolderLoop. Record adds each file's
 * outcome to the member tallies and totals, which Finish turns into the page's outcome along with
 * m_strLastStatus and m_bRowsShown.
 */
#include "wizard/saving_run.h"

#include "notes/notes_thread.h"
#include "wizard/folder_filter.h"
#include "wizard/job_list_csv.h"
#include "wizard/main_frame.h"

namespace {

// The Caption texts end the page's status line and the Box texts a message box; Finish appends a
// counts line to most of them.
const QString kAbortedCaption = QStringLiteral(
    "Process aborted by user, Click Next button to convert another file or click Exit button to close the software");
const QString kCompleteCaption = QStringLiteral(
    "Saving Complete , Click Next button to convert another file or click Exit button to close the software");
const QString kCompleteBox = QStringLiteral(
    "Saving Complete , \r\nClick Next button to convert another file or click Exit to close the software");
const QString kExceptionsCaption = QStringLiteral(
    "Saving Complete with exceptions , Click Next button to convert another file or click Exit button to close the "
    "software");
const QString kExceptionsBox = QStringLiteral(
    "Saving Complete with exceptions , \r\nClick Next button to convert another file or click Exit to close the "
    "software");
const QString kSomeFailed = QStringLiteral("Some Processes are Failed to save.");
const QString kAllFailed = QStringLiteral("Process Fail to save.");
// The status form breaks lines with \n for a file's cell, and the caption form below uses \r\n for
// the status line and message box.
const QString kConnectionFailedStatus = QStringLiteral(
    "Connection Failed. It can be due to any of the following reasons.\n1. Exchange Server is not accessible.\n"
    "2. Login Credentials are not correct.\nTry using Manual configuration while migrating to Exchange Server 2013 "
    "or later.");
const QString kConnectionFailedCaption = QStringLiteral(
    "Connection Failed. It can be due to any of the following reasons.\r\n1. Exchange Server is not accessible.\r\n"
    "2. Login Credentials are not correct.\r\nTry using Manual configuration while migrating to Exchange Server 2013 "
    "or later.");

bool IsPstType(const QString &type)
{
    // Only the all-lower and all-upper spellings match. A job row typed "Pst" takes the mailbox
    // branch, fails MailboxToken and ends NotOpened.
    return type == QLatin1String("pst") || type == QLatin1String("PST");
}

// The Exchange settings of a job row's saving type; false for a type that is no
// mailbox token.
bool MailboxToken(const QString &type, quint8 *exchange2013, quint8 *manualProfile)
{
    // Each token has exactly two spellings. A year suffix sets the first flag and "&ESM" sets the
    // second; for example, "es2016&esm" gives 1 and 1, and "ES" gives 0 and 0.
    static const struct {
        const char *token;
        quint8 exchange2013;
        quint8 manual;
    } kTokens[] = {
        {"es", 0, 0},          {"ES", 0, 0},          {"ES2013", 1, 0},         {"es2013", 1, 0},
        {"ES2016", 1, 0},      {"es2016", 1, 0},      {"ES2013&ESM", 1, 1},     {"es2013&esm", 1, 1},
        {"ES2016&ESM", 1, 1},  {"es2016&esm", 1, 1},
    };
    for (const auto &entry : kTokens)
        if (type == QLatin1String(entry.token)) {
            *exchange2013 = entry.exchange2013;
            *manualProfile = entry.manual;
            return true;
        }
    // When nothing matches, both outputs are left as they were.
    return false;
}

// The PST name of a source file: its file name (after the last "/" or "\") in
// upper case without ".NSF".
QString PstNameOf(const QString &path)
{
    // lastIndexOf gives -1 when a separator is missing, so cut + 1 is 0 and the whole path is
    // kept; for example, "a\b/mail.nsf" cuts after "/", gives "MAIL.NSF" and then "MAIL".
    const int cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = path.mid(cut + 1).toUpper();
    // remove drops every occurrence, not only a suffix, so "A.NSFB.NSF" becomes "AB".
    name.remove(QStringLiteral(".NSF"));
    return name;
}

bool IsDone(FileResult result)
{
    // Only these three results count as saved; Record grades them by their counts.
    return result == FileResult::PstDone || result == FileResult::JobMailboxDone || result == FileResult::MailboxDone;
}

} // namespace

CSavingRun::CSavingRun(CMainFrame &frame, ISavingRunView &view, std::atomic<bool> &stop)
    : m_frame(frame), m_view(view), m_stop(stop)
{
}

QString CSavingRun::StatusText(FileResult result, const SaveCounts &counts, const QString &detail)
{
    const QString named = SaveCountsText(counts);
    const auto withCounts = [&named](const QString &head) {
        // For example, with empty counts text "Process Completed" stays bare; otherwise ": " and
        // the counts follow it.
        return named.isEmpty() ? head : head + QStringLiteral(": ") + named;
    };
    switch (result) {
    case FileResult::PstDone:
    case FileResult::JobMailboxDone:
    case FileResult::MailboxDone:
        // Lost items decide first: "Partly Failed" when some items were saved and "Failed" when
        // none were, which is the same split Record uses.
        if (counts.Lost() > 0)
            return withCounts(counts.saved > 0 ? QStringLiteral("Partly Failed") : QStringLiteral("Failed"));
        if (!counts.Clean())
            return withCounts(QStringLiteral("Completed with exceptions"));
        return withCounts(QStringLiteral("Process Completed"));
    case FileResult::NotOpened:
        return detail.isEmpty() ? QStringLiteral("Failed: the target could not be opened")
                                : QStringLiteral("Failed: the target could not be opened: ") + detail;
    case FileResult::TargetRefused:
        return QStringLiteral("Failed: ") + detail;
    case FileResult::FolderListFailed:
        // The folder list's error is shown bare, without a "Failed" prefix.
        return detail;
    case FileResult::ConnectionFailed:
        return kConnectionFailedStatus;
    case FileResult::Cancelled:
        return named.isEmpty() ? QStringLiteral("Saving cancelled by user...")
                               : QStringLiteral("Saving cancelled by user... (%1)").arg(named);
    case FileResult::Skipped:
        return QStringLiteral("Skipped by user...");
    case FileResult::None:
        break;
    }
    // None, and any value not listed above, gives an empty status.
    return QString();
}

SavingRunOutcome CSavingRun::Run()
{
    // The view is reset before the log run starts and before waiting for the source, so the page
    // shows the wait.
    m_view.BeginRun();
    m_frame.MigrationLog().StartRun();
    // The Notes source may still serve a preview the user has left; the run
    // waits for it here.
    const auto turn = m_frame.TakeNotesTurn();
    // turn and notesThread live until Run returns, so both cover the whole file loop and Finish.
    const NotesThreadScope notesThread;
    // Mode 2 saves the source page's list; any other value saves the one file of the folder
    // selection page.
    if (m_frame.GetSourceMode() == 2)
        ListRun();
    else
        SingleRun();
    return Finish();
}

bool CSavingRun::Stopped()
{
    // A stop question holds the run here until it is answered.
    m_frame.WaitWhileHeld();
    // The flag is read after the wait, so a stop answered while the run was held is seen at once.
    return m_stop.load();
}

void CSavingRun::ListRun()
{
    const bool advanced = m_frame.IsAdvancedMode();
    // Advanced Mode takes the job paths and the job servers if there are any, so servers can be
    // empty; Standard Mode takes the mapped sources and servers.
    const QStringList sources = advanced ? *m_frame.GetJobPaths() : *m_frame.GetMappedSources();
    QStringList servers;
    if (!advanced)
        servers = *m_frame.GetMappedServers();
    else if (m_frame.HasJobServers())
        servers = *m_frame.GetJobServers();
    m_nRowCount = int(sources.size());
    // A single file gets no row list; Finish then uses that file's status as its counts line.
    m_bRowsShown = m_nRowCount > 1;
    if (m_bRowsShown)
        m_view.ShowFileRows(sources, servers);
    m_view.ShowStopButton();
    for (int i = 0; i < m_nRowCount; ++i) {
        // m_nRow is set before the stop test because SaveMailboxFile reads this row's job type and
        // location through it.
        m_nRow = i;
        // A stop before a file ends the loop without recording it, so the remaining rows keep
        // "Pending" and fall in no tally.
        if (Stopped())
            break;
        Record(SaveListedFile(i));
        m_view.ResetProgress();
    }
}

CSavingRun::FileOutcome CSavingRun::SaveListedFile(int row)
{
    const bool advanced = m_frame.IsAdvancedMode();
    m_view.SetRowStatus(row, QStringLiteral("Processing..."));
    QString path, server, target;
    bool pstRow = false;
    if (advanced) {
        // QStringList::value gives "" for an index past the end, so a short job list yields empty
        // fields, not a crash.
        path = m_frame.GetJobPaths()->value(row);
        pstRow = IsPstType(m_frame.GetJobTypes()->value(row));
        // The target kind is set per row: 1 for a PST row and 2 otherwise. SaveFile branches on
        // it.
        m_frame.SetTargetKind(pstRow ? 1 : 2);
        if (pstRow)
            m_frame.SetPstFolder(m_frame.GetJobLocations()->value(row));
        if (m_frame.HasJobServers())
            server = m_frame.GetJobServers()->value(row);
    } else {
        path = m_frame.GetMappedSources()->value(row);
        server = m_frame.GetMappedServers()->value(row);
        // Only mapped rows carry a target; in Advanced Mode target stays "", and a PST row's
        // folder comes from its job location.
        target = m_frame.GetMappedTargets()->value(row);
    }
    m_frame.SetSourcePath(path);
    m_frame.MigrationLog().StartFile(path);
    if (!advanced)
        m_frame.SetPstFolder(m_frame.GetSaveLocation());
    m_frame.SetPstFileName(PstNameOf(path));
    // A mapped PST target names the PST file; a mailbox target is never a path.
    if (m_frame.GetTargetKind() == 1)
        UsePstPath(target);
    m_frame.SetSourceServer(server);
    m_frame.SetJobLocation(target);
    m_view.SetCaption(QStringLiteral("Getting Folders from File : ") + path);

    FileOutcome outcome;
    // Only a mapped row without a target is skipped; it is skipped before its folders are read.
    // Advanced rows are never skipped here.
    if (!advanced && target.isEmpty()) {
        outcome.result = FileResult::Skipped;
    } else {
        QStringList folders;
        // Only a return of exactly 1 counts as success; any other value fails the file with the
        // source's error text.
        if (m_frame.GetFolderList(folders, 1) != 1) {
            outcome.result = FileResult::FolderListFailed;
            outcome.detail = m_frame.GetNotesErrorText();
        } else {
            // Every listed folder is stored as a save folder, and FolderLoop applies the filters
            // later.
            m_frame.SetSaveFolders(folders);
            outcome.result = SaveFile(path, pstRow, outcome);
        }
    }
    // The status is computed once, then written to the session log and to the row.
    m_strLastStatus = StatusText(outcome.result, outcome.counts, outcome.detail);
    m_frame.MigrationLog().EndFile(m_strLastStatus);
    m_view.SetRowStatus(row, m_strLastStatus);
    return outcome;
}

void CSavingRun::SingleRun()
{
    m_view.ShowStopButton();
    m_view.HideFileRows();
    const QString path = m_frame.GetSourcePath();
    // value(0) is "" when no target is mapped, which UsePstPath then ignores.
    const QString target = m_frame.GetMappedTargets()->value(0);
    if (m_frame.GetTargetKind() == 1)
        UsePstPath(target);
    m_frame.SetJobLocation(target);
    m_view.ShowLogLink();
    m_frame.MigrationLog().StartFile(path);
    // The file is opened afresh: what the folder page left open is not relied on.
    FileOutcome outcome;
    QStringList listed;
    if (m_frame.GetFolderList(listed, 1) != 1) {
        outcome.result = FileResult::FolderListFailed;
        outcome.detail = m_frame.GetNotesErrorText();
    } else {
        outcome.result = SaveFile(path, false, outcome);
    }
    m_strLastStatus = StatusText(outcome.result, outcome.counts, outcome.detail);
    m_frame.MigrationLog().EndFile(m_strLastStatus);
    // Unlike ListRun, the single file is recorded here, after its status has been stored for
    // Finish.
    Record(outcome);
}

void CSavingRun::UsePstPath(const QString &target)
{
    // Only "/" separates; a target with only "\" or with no separator changes nothing. For
    // example, "D:/out/Box.PST" gives folder "D:/out/" and name "Box".
    const int cut = target.lastIndexOf(u'/');
    if (cut < 0)
        return;
    QString name = target.mid(cut + 1);
    if (name.endsWith(QLatin1String(".pst"), Qt::CaseInsensitive))
        name.chop(4);
    m_frame.SetPstFolder(target.left(cut + 1));
    m_frame.SetPstFileName(name);
}

void CSavingRun::MakePstNameUnique()
{
    QString folder = m_frame.GetPstFolder();
    // Adding the trailing "/" makes "D:/out" and "D:/out/" give the same key.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString name = m_frame.GetPstFileName();
    QString unique = name;
    // For example, with "D:/out/MAIL.pst" already used, the name tries "MAIL(1)", then "MAIL(2)",
    // and so on. The set compares case-sensitively.
    for (int n = 1; m_usedPstPaths.contains(folder + unique + QStringLiteral(".pst")); ++n)
        unique = QStringLiteral("%1(%2)").arg(name).arg(n);
    // Every name is inserted, renamed or not, so the first file reserves its plain name against
    // later ones.
    m_usedPstPaths.insert(folder + unique + QStringLiteral(".pst"));
    if (unique != name) {
        // The file name clears the source server, which the engine start still needs.
        const QString server = m_frame.GetSourceServer();
        m_frame.SetPstFileName(unique);
        m_frame.SetSourceServer(server);
    }
}

FileResult CSavingRun::SaveFile(const QString &path, bool pstRow, FileOutcome &outcome)
{
    m_view.ShowLogLink();
    m_frame.SetNsfPath(path);
    // Counts are cleared so that the counts read at the end are this file's alone.
    m_frame.ClearSaveCounts();
    FileResult result;
    if (m_frame.GetTargetKind() == 1 || pstRow) {
        m_view.SetCaption(QStringLiteral("Initializing  saving please wait...."));
        MakePstNameUnique();
        if (!m_frame.CreatePstTarget()) {
            // A failed create counts as Cancelled if a stop was asked meanwhile. The target error
            // is kept in both cases, though StatusText ignores it for Cancelled.
            result = Stopped() ? FileResult::Cancelled : FileResult::NotOpened;
            outcome.detail = m_frame.GetTargetError();
        } else if (Stopped() || !FolderLoop()) {
            result = FileResult::Cancelled;
        } else {
            result = FileResult::PstDone;
        }
    } else {
        // Only an Advanced Mode list run is a job row; all other mailbox files use the Standard
        // Mode engine below.
        result = SaveMailboxFile(m_frame.IsAdvancedMode() && m_frame.GetSourceMode() == 2, outcome);
    }
    // Counts are read for every result, failures included, and Record adds them to the run's
    // total.
    outcome.counts = m_frame.GetSaveCounts();
    return result;
}

FileResult CSavingRun::SaveMailboxFile(bool jobRow, FileOutcome &outcome)
{
    m_view.SetCaption(QStringLiteral("Initializing Exchange saving please wait...."));
    if (jobRow) {
        // The token writes the frame's two flags directly, before the logon uses them.
        if (!MailboxToken(m_frame.GetJobTypes()->value(m_nRow), &m_frame.m_bExchange2013, &m_frame.m_bManualProfile)) {
            // An unknown type leaves mailbox false, so this file is kept out of the connection
            // tallies that Finish reads.
            m_frame.DeleteTargetSession();
            return FileResult::NotOpened;
        }
        const JobLogon logon = SplitJobLocation(m_frame.GetJobLocations()->value(m_nRow));
        // mailbox is set before the logon, so a failed logon still counts in m_nMailboxFiles.
        outcome.mailbox = true;
        if (!m_frame.OpenMailboxTarget(logon.server, logon.user, logon.password, 0))
            return MailboxNotOpened(outcome);
        outcome.connected = true;
        const bool completed = FolderLoop();
        // The session is deleted after every job row, so each row logs on afresh with its own
        // credentials.
        m_frame.DeleteTargetSession();
        return completed ? FileResult::JobMailboxDone : FileResult::Cancelled;
    }

    const QString server = m_frame.GetExchangeServer();
    // The first Standard file deletes any old session and opens with last argument 0. Later files
    // reopen the running engine with 1.
    if (!m_bEngineStarted) {
        m_frame.DeleteTargetSession();
        // With no server the engine is marked started without an open, and m_bTargetOpened keeps
        // its value, which is false at first.
        if (!server.isEmpty()) {
            outcome.mailbox = true;
            m_bTargetOpened = m_frame.OpenMailboxTarget(server, m_frame.GetExchangeUser(),
                                                        m_frame.GetExchangePassword(), 0) != 0;
            if (!m_bTargetOpened)
                return MailboxNotOpened(outcome);
        }
        m_bEngineStarted = true;
    } else if (!server.isEmpty()) {
        // The running engine is pointed at this file's target mailbox.
        outcome.mailbox = true;
        m_frame.MigrationLog().TargetOpened();
        m_bTargetOpened = m_frame.OpenMailboxTarget(server, m_frame.GetExchangeUser(),
                                                    m_frame.GetExchangePassword(), 1) != 0;
        if (!m_bTargetOpened)
            return MailboxNotOpened(outcome);
    }
    // This also covers an empty server: the last open's result decides, so after one success a
    // later file without a server reuses that target.
    if (!m_bTargetOpened) {
        m_frame.DeleteTargetSession();
        return FileResult::NotOpened;
    }
    outcome.connected = true;
    if (Stopped() || !FolderLoop())
        return FileResult::Cancelled;
    return FileResult::MailboxDone;
}

FileResult CSavingRun::MailboxNotOpened(FileOutcome &outcome)
{
    // A refused target mailbox is no failed connection: the logon went through.
    outcome.detail = m_frame.GetTargetRefusal();
    // An empty refusal means the logon itself failed. connected then stays false, which feeds
    // Finish's all-connections-failed case.
    if (outcome.detail.isEmpty())
        return FileResult::ConnectionFailed;
    outcome.connected = true;
    return FileResult::TargetRefused;
}

bool CSavingRun::FolderLoop()
{
    m_frame.MigrationLog().TargetOpened();
    const QStringList folders = *m_frame.GetSaveFolders();
    const int n = int(folders.size());
    // accumulated grows by 100 per folder, filtered ones included, so the position is the
    // percentage up to this folder; for example, n = 4 and k = 2 give 300 / 4 = 75. With n = 0 the
    // loop never divides.
    int accumulated = 100;
    bool stopped = false;
    for (int k = 0; k < n && !stopped; ++k, accumulated += 100) {
        // A filtered folder is passed over without a stop test, but the increment still runs,
        // keeping the progress in step.
        if (!ShouldSaveFolder(m_frame, folders[k]))
            continue;
        if ((stopped = Stopped()))
            break;
        m_view.FolderProgress().SetPos(accumulated / n);
        // The counter numbers every listed folder, so filtered folders leave gaps, as in "Saving
        // Folder 3 of 5" after folder 1.
        m_view.FolderProgress().SetText(QStringLiteral("Saving Folder %1 of %2 ...").arg(k + 1).arg(n));
        m_view.SetCaption(QStringLiteral("Saving Folder ") + MapFolderName(folders[k]) + QStringLiteral("..."));
        m_frame.SaveFolder(folders[k]);
    }
    // An engine that ended on the way left the rest of the file unsaved and
    // its PST files unclosed: both are seen to before the file's status.
    m_frame.FinishAfterEngineEnd();
    // A stop during the last folder cut its document loop short.
    return !stopped && !m_stop.load();
}

void CSavingRun::Record(const FileOutcome &outcome)
{
    // Only mailbox files count toward the connection check in Finish, whether or not they
    // connected.
    if (outcome.mailbox) {
        ++m_nMailboxFiles;
        if (outcome.connected)
            ++m_nFilesConnected;
    }
    // Totals include cancelled files' items too, so the end's counts cover everything written.
    m_total += outcome.counts;
    const SaveCounts &counts = outcome.counts;
    if (IsDone(outcome.result)) {
        // A file none of whose items arrived failed, whatever its target did.
        if (counts.Lost() > 0 && counts.saved == 0)
            ++m_nFilesFailed;
        else if (counts.Lost() > 0)
            ++m_nFilesPartly;
        else if (!counts.Clean())
            ++m_nFilesExceptions;
        else
            ++m_nFilesGood;
    } else if (outcome.result == FileResult::NotOpened || outcome.result == FileResult::FolderListFailed
               || outcome.result == FileResult::ConnectionFailed || outcome.result == FileResult::TargetRefused) {
        // Cancelled and Skipped files fall in no tally.
        ++m_nFilesFailed;
    }
}

SavingRunOutcome CSavingRun::Finish()
{
    m_frame.MigrationLog().EndRun();
    SavingRunOutcome outcome;
    const bool stopped = m_stop.load();
    const bool noLosses = m_nFilesFailed == 0 && m_nFilesPartly == 0;
    const bool allGood = noLosses && m_nFilesExceptions == 0;
    // A run with only skipped or cancelled files has all tallies 0, so allGood is true and is
    // tested before noneSaved.
    const bool noneSaved = m_nFilesGood == 0 && m_nFilesPartly == 0 && m_nFilesExceptions == 0;
    // The end names the counts: without a file list the one file's status,
    // else the items of every file.
    QString countsLine;
    if (!m_bRowsShown && !m_strLastStatus.isEmpty())
        countsLine = QStringLiteral("\r\n") + m_strLastStatus;
    else if (const QString named = SaveCountsText(m_total); !named.isEmpty())
        countsLine = QStringLiteral("\r\n") + named + u'.';
    // A session log that refused the wizard's lines is named, as the log the
    // page opens then lacks them.
    if (const QString refusal = m_frame.MigrationLog().Refusal(); !refusal.isEmpty())
        countsLine += QStringLiteral("\r\n") + refusal;
    // A stop outranks every other ending; the other cases follow from best to worst.
    if (stopped)
        outcome.caption = kAbortedCaption + countsLine;
    else if (allGood)
        outcome.caption = kCompleteCaption + countsLine;
    else if (noLosses)
        outcome.caption = kExceptionsCaption + countsLine;
    else if (noneSaved)
        outcome.caption = kAllFailed + countsLine;
    else
        outcome.caption = kSomeFailed + countsLine;

    // The target kind is whatever the last file left, so a mixed job list takes this branch when
    // its last row was a PST row.
    if (m_frame.GetTargetKind() == 1) {
        outcome.pstFolder = m_frame.GetPstFolder();
        // When no file was saved, the dialog caption stays "" and the saved-files dialog is not
        // shown.
        if (stopped)
            outcome.savedDialogCaption = QStringLiteral("Process aborted by user");
        else if (allGood)
            outcome.savedDialogCaption = QStringLiteral("Saving Complete");
        else if (noLosses)
            outcome.savedDialogCaption = QStringLiteral("Saving Complete with exceptions");
        else if (!noneSaved)
            outcome.savedDialogCaption = kSomeFailed;
        // A PST run ends with no message box.
        return outcome;
    }
    if (stopped) {
        outcome.boxText = kAbortedCaption;
    } else if (m_nMailboxFiles > 0 && m_nFilesConnected == 0) {
        outcome.caption = kConnectionFailedCaption;
        outcome.boxText = kConnectionFailedCaption;
    } else if (allGood) {
        outcome.boxText = kCompleteBox + countsLine;
    } else if (noLosses) {
        outcome.boxText = kExceptionsBox + countsLine;
    } else {
        // Losses reuse the failure caption with its counts line as the box text.
        outcome.boxText = outcome.caption;
    }
    return outcome;
}
