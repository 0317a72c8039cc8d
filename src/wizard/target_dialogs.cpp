/*
 * Runs the wizard's chains of modal target dialogs and passes what each one gathers to the main
 * frame. Both Migrate commands run the save options first and then RunTargetDialogs. That function
 * branches on the frame's target kind: kind 1 runs the mapping and the saving location, and any
 * other kind runs a login, the mapping and the date range. Every step goes through Accepted, so
 * the first rejected dialog makes the whole chain return false at once. Settings already applied
 * by earlier dialogs stay in place. The remaining functions each wrap one dialog for the Advanced
 * Mode and the tools menu.
 */
#include "wizard/target_dialogs.h"

#include "targets/advance_settings_dialog.h"
#include "targets/date_range_dialog.h"
#include "targets/domino_file_dialog.h"
#include "targets/exchange_login_dialog.h"
#include "targets/mapping_dialog.h"
#include "targets/office365_login_dialog.h"
#include "targets/save_options_dialog.h"
#include "targets/saving_location_dialog.h"
#include "targets/saving_type_dialog.h"
#include "wizard/main_frame.h"
#include "wizard/modal_runner.h"

namespace {

// True only when RunModal reports QDialog::Accepted; any other result counts as a cancel.
bool Accepted(QDialog &dialog)
{
    return ferry::wizard::RunModal(dialog) == QDialog::Accepted;
}

// The login of a mailbox target, written into the job. For an Exchange target
// *listerCommand receives the chosen server's key, with which the mapping dialog
// lists that server's mailboxes.
bool RunMailboxLogin(CMainFrame &frame, QString *listerCommand)
{
    // Kind 3 uses the Office 365 login, which writes its own values into the job and leaves
    // *listerCommand as the caller set it (empty from RunTargetDialogs).
    if (frame.GetTargetKind() == 3) {
        COffice365LoginDlg login(&frame);
        if (!Accepted(login))
            return false;
        login.ApplyToJob(frame);
        return true;
    }
    // Any other kind gets the Exchange login; its help button reaches the frame's help topics only
    // while this dialog exists.
    CExchangeLoginDlg login(frame, &frame);
    QObject::connect(&login, &CExchangeLoginDlg::helpRequested, &frame, &CMainFrame::OnHelpTopic);
    if (!Accepted(login))
        return false;
    // Server, user and password reach the frame only after acceptance, and the lister command
    // comes from a separate field, not from m_strServer.
    frame.SetExchangeServer(login.m_strServer);
    frame.SetExchangeUser(login.m_strUser);
    frame.SetExchangePassword(login.m_strPassword);
    *listerCommand = login.m_strExchangeServer;
    return true;
}

// The mapping of the sources to their targets; the dialog writes the mapped rows
// into the job itself.
bool RunMapping(CMainFrame &frame, const CSaveOptionsDlg &options, const QStringList &sources,
                const QStringList &servers, bool singleFile, const QString &listerCommand, QString *savingLocation)
{
    CMappingDlg mapping(frame, &frame);
    mapping.SetSourceFiles(sources);
    mapping.SetFileServers(servers);
    mapping.SetSingleFileMode(singleFile);
    // The mapping's kind is 3 when the save options chose Office 365, else 1 for frame kind 1,
    // else 2; for example, frame kind 3 without the Office 365 option maps as 2.
    mapping.SetTargetKind(options.IsOffice365() ? 3 : frame.GetTargetKind() == 1 ? 1 : 2);
    mapping.SetListerCommand(listerCommand);
    if (!Accepted(mapping))
        return false;
    // Callers that need no location pass null, as the mailbox branch does.
    if (savingLocation)
        *savingLocation = mapping.GetSavingLocation();
    return true;
}

// The dialogs after the save options, common to both "Migrate" commands: for a
// mailbox target the login, the mapping and the date range, for a PST target the
// mapping and the saving location.
bool RunTargetDialogs(CMainFrame &frame, const CSaveOptionsDlg &options, const QStringList &sources,
                      const QStringList &servers, bool singleFile, QString *savingLocation)
{
    if (frame.GetTargetKind() != 1) {
        // 0 for exactly one source, and 1 for several sources or for an empty list.
        frame.SetMultipleSources(sources.size() == 1 ? 0 : 1);
        QString listerCommand;
        if (!RunMailboxLogin(frame, &listerCommand)
            || !RunMapping(frame, options, sources, servers, singleFile, listerCommand, nullptr))
            return false;
        CDateRangeDlg dates(&frame);
        if (!Accepted(dates))
            return false;
        dates.ApplyToJob(frame);
        // A mailbox target has no saving location, so the caller receives an empty one;
        // savingLocation is dereferenced here and must not be null.
        savingLocation->clear();
        return true;
    }
    // In the PST branch, the mapping yields the saving location before the saving location dialog
    // runs.
    if (!RunMapping(frame, options, sources, servers, singleFile, QString(), savingLocation))
        return false;
    CSavingLocationDlg location(frame, &frame);
    if (!Accepted(location))
        return false;
    location.ApplyToJob(frame);
    return true;
}

} // namespace

bool RunListMigrateDialogs(CMainFrame &frame, const QStringList &sources, const QStringList &servers)
{
    CSaveOptionsDlg options(frame, &frame);
    if (!Accepted(options))
        return false;
    QString savingLocation;
    if (!RunTargetDialogs(frame, options, sources, servers, false, &savingLocation))
        return false;
    // Stored only after every dialog in the chain was accepted; it is empty for a mailbox target.
    frame.SetSaveLocation(savingLocation);
    return true;
}

bool RunSingleFileMigrateDialogs(CMainFrame &frame, const QStringList &checkedFolders)
{
    CSaveOptionsDlg options(frame, &frame);
    if (!Accepted(options))
        return false;
    QString savingLocation;
    // The one file becomes single-element source and server lists taken from the frame, with
    // single-file mode set for the mapping.
    if (!RunTargetDialogs(frame, options, {frame.GetSourcePath()}, {frame.GetSourceServer()}, true, &savingLocation))
        return false;
    frame.SetSaveFolders(checkedFolders);
    return true;
}

bool RunJobListDateRangeDialog(CMainFrame &frame)
{
    CDateRangeDlg dates(&frame);
    if (!Accepted(dates))
        return false;
    dates.ApplyToJob(frame);
    return true;
}

bool RunSavingTypeDialog(CMainFrame &frame, QWidget *parent, SavingTypeChoice *choice)
{
    CSavingTypeDlg dialog(frame, parent);
    QObject::connect(&dialog, &CSavingTypeDlg::helpRequested, &frame, &CMainFrame::OnHelpTopic);
    if (!Accepted(dialog))
        return false;
    // *choice is written only on acceptance; on cancel it keeps whatever it held.
    choice->token = dialog.GetSavingType();
    choice->location = dialog.GetSavingLocation();
    choice->server = dialog.GetServer();
    choice->user = dialog.GetUserName();
    choice->password = dialog.GetPassword();
    return true;
}

void RunDominoFileSelection(CMainFrame &frame, bool smartCloud)
{
    CDominoFileSelectionDlg dialog(frame, &frame);
    // The flag reaches the dialog as 1 or 0.
    dialog.SetSmartCloudMode(smartCloud ? 1 : 0);
    // Files reach the frame by signal while the dialog is open, so the result of RunModal is not
    // needed.
    QObject::connect(&dialog, &CDominoFileSelectionDlg::filesAdded, &frame, &CMainFrame::ForwardServerFiles);
    ferry::wizard::RunModal(dialog);
}

void RunAdvanceSettingsDialog(CMainFrame &frame)
{
    // The frame is passed both as the dialog's first argument and as its parent.
    CDlgAdvanceSettings dialog(&frame, &frame);
    ferry::wizard::RunModal(dialog);
}
