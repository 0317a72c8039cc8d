#pragma once

// The target dialogs that the wizard pages run, in one place. "Migrate" asks for
// the target in a fixed order of modal dialogs; each hands its values to the main
// frame's job settings, and a cancelled dialog ends the sequence (values handed
// on by the dialogs before it stay). Each function returns true when the user
// went through all of its dialogs.

#include <QString>
#include <QStringList>

class CMainFrame;
class QWidget;

// "Migrate" of the source page in Standard Mode, for the files of its list and
// their Domino servers: save options; for a mailbox target the login, the
// mapping and the date range; for a PST target the mapping and the saving
// location. Sets the mapped rows, the filters and the saving location.
bool RunListMigrateDialogs(CMainFrame &frame, const QStringList &sources, const QStringList &servers);

// "Migrate" of the folder selection page for its one file and the ticked folders.
bool RunSingleFileMigrateDialogs(CMainFrame &frame, const QStringList &checkedFolders);

// "Migrate" of the Advanced Mode: the date range and filters of the job list.
bool RunJobListDateRangeDialog(CMainFrame &frame);

// "Add/Modify" of the Advanced Mode: the saving type of the selected job rows.
struct SavingTypeChoice {
    QString token;     // "PST", "ES", "ES2013" or "ES2013&ESM"
    QString location;  // the PST folder of a PST choice
    QString server;    // the Exchange logon of the other choices
    QString user;
    QString password;
};
bool RunSavingTypeDialog(CMainFrame &frame, QWidget *parent, SavingTypeChoice *choice);

// The Domino (or SmartCloud) file selection; the chosen files reach the source
// page through CMainFrame::ForwardServerFiles while the dialog is open.
void RunDominoFileSelection(CMainFrame &frame, bool smartCloud);

// Tools > Advance Settings.
void RunAdvanceSettingsDialog(CMainFrame &frame);
