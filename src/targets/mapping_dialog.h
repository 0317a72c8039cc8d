#pragma once

// "Mapping": one row per source NSF file, each given its target, a PST file
// path (PST targets) or a target mailbox (Exchange and Office 365). Targets come
// from a folder choice, from matching the target mailbox list that "Get Target
// Mailbox List" fetches through a helper (FerryDirList for Exchange,
// FerryExchShell for Office 365), from the target mailbox dialog, or from a
// mapping CSV file that the dialog also writes. OK hands the mapped rows to the
// job settings.
//
// Columns: PST: source NSF file, target PST file, file server. Mailbox targets:
// file path, source mailbox, target mailbox, target e-mail, legacy DN, file
// server. A row is mapped when it has a target PST file, or a target e-mail (an
// Office 365 sign-in ID); a mailbox row's target is its legacy DN, or its e-mail
// when it has no legacy DN.
//
// The listing, and the reading of a picked CSV file, run on the dialog's
// worker; while one runs the commands are disabled, and closing the dialog
// stops it.

#include "platform/text/csv_file.h"
#include "targets/dialog_worker.h"
#include "targets/helper_run.h"
#include "targets/protocol/exch_shell_protocol.h"

#include <QDialog>
#include <QStringList>
#include <QTreeWidgetItem>

#include <memory>
#include <vector>

class CHoverBitmapButton;
class CJobSettings;
class CToolButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class CMappingDlg : public QDialog
{
public:
    explicit CMappingDlg(CJobSettings &frame, QWidget *parent = nullptr);

    void SetSourceFiles(const QStringList &sources) { m_arrSources = sources; }
    void SetFileServers(const QStringList &servers) { m_arrFileServers = servers; }
    // 1 PST, 2 Exchange, 3 Office 365.
    void SetTargetKind(int kind) { m_nMode = kind; }
    void SetSingleFileMode(bool single) { m_bSingleFile = single; }
    // The Exchange server key of the login, the FerryDirList command that lists its mailboxes.
    void SetListerCommand(const QString &command) { m_strListerCommand = command; }
    void SetHelperSetup(const HelperSetup &setup) { m_helpers = setup; }

    // The folder last chosen with "..." ("" when none was).
    QString GetSavingLocation() const { return m_strSavingLocation; }
    // A listing or the reading of a CSV file runs.
    bool IsListing() const { return m_worker.IsRunning(); }

    // The commands, as their buttons run them.
    void BrowseFolder();
    void GetTargetMailboxList();
    void MapSelectedRow();
    void ExportCsv();
    void ImportCsv();

    void accept() override;
    void done(int result) override;

    QRadioButton *m_mapUsingCsv;
    QRadioButton *m_mapAutomatically; // "Browse PST Folder Path" for PST targets
    CToolButton *m_getTargetList;
    CToolButton *m_mapping;
    CToolButton *m_importCsv;
    CToolButton *m_exportCsv;
    QLabel *m_sampleCsvLink;
    QTreeWidget *m_list;
    QLabel *m_locationLabel;
    QLineEdit *m_location;
    CHoverBitmapButton *m_browse;
    QLabel *m_waitText;
    QLabel *m_singleFileNote;
    QPushButton *m_ok;
    QPushButton *m_cancel;

    // The listed targets: Exchange mailboxes, and the Office 365 records.
    QStringList m_exchangeNames;
    QStringList m_exchangeEmails;
    QStringList m_exchangeLegacyDns;
    CShellObjectList m_records;
    QStringList m_o365Names;
    QStringList m_o365Classes;
    QStringList m_o365SignInIds;

protected:
    // The first showing fills the rows from the sources.
    void showEvent(QShowEvent *event) override;

private:
    void Initialise();
    int ColumnCount() const;
    bool IsMailboxMode() const { return m_nMode != 1; }
    // "Map automatically" (or "Browse PST Folder Path") against "Map using CSV".
    void EnableAutomaticMapping(bool enable);
    void SetListing(bool listing);
    void AutoMapExchange();
    void AutoMapOffice365();
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString &text);
    void AppendRow(const QStringList &cells);
    // The rows of a CSV file read, one a line, or why it was not read.
    struct CsvRows {
        bool readWhole = false;
        std::vector<std::unique_ptr<QTreeWidgetItem>> rows;
        bool anyField = false;
        ferry::CsvFileError error;
    };
    // Replaces every row with those read, or tells why the file was not read.
    void ShowCsvRows(CsvRows read);
    // The columns as wide as their captions and cells need (at least their
    // first design widths); once after a change of many cells, as each fit
    // measures every row.
    void FitColumns();

    CJobSettings &m_frame;
    HelperSetup m_helpers;
    bool m_bSingleFile = false;
    bool m_bInitialised = false;
    QString m_strListerCommand;
    QStringList m_arrSources;
    QStringList m_arrFileServers;
    QString m_strO365User;
    QString m_strO365Password;
    int m_nMode = 1;
    QString m_strSavingLocation;
    QString m_strExchServer;
    QString m_strExchUser;
    QString m_strExchPassword;
    CDialogWorker m_worker;
};
