#pragma once

// C1FenraWelcomeView: the first wizard page, "Step 1". It holds the list of the
// source NSF files of a migration: local files picked in the file dialog and
// files on Domino servers or SmartCloud picked in the Domino file selection.
// From here the user previews one local file (the folder selection page) or
// migrates the whole list: "Migrate" runs the target dialogs and then the saving
// page starts the run.
//
// The page has two modes. In the Standard Mode (in force) the list has the file
// and its server, and one target is chosen for all files together. The Advanced
// Mode keeps a job list with a saving type and a location per file, filled by
// hand or from a CSV file (job_list_csv.h); its controls are created hidden and
// only OnModeChanged shows the mode's state.
//
// Files are appended to the list in the order chosen; an entry already listed is
// never dropped or moved.

#include "wizard/wizard_page.h"

#include <QHash>
#include <QRect>
#include <QStringList>

#include <utility>
#include <vector>

class CHoverBitmapButton;
class CShellIcons;
class CToolButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class C1FenraWelcomeView : public CFenraCommonBaseView
{
    Q_OBJECT
public:
    explicit C1FenraWelcomeView(CMainFrame &frame, QWidget *parent = nullptr);
    ~C1FenraWelcomeView() override;

    void OnNext() override;      // Migrate
    void OnPreview() override;   // File Preview
    int OnPageActivated() override;
    bool OnForwardedKey(int key, bool alt) override;
    bool PreTranslateKey(QKeyEvent *event) override;

    // ---- Commands ----
    void OnAddFiles();
    void OnAddDominoFiles();
    void OnAddSmartCloudFiles();
    // Files chosen on a server in the Domino file selection.
    void OnServerFiles(const QString &server, const QStringList &paths);
    void OnRemove();
    void OnRemoveAll();

    // ---- Advanced Mode ----
    // 1 Standard, 2 Advanced; any other value does nothing.
    void OnModeChanged(int mode);
    void OnBrowseCsv();
    void LoadJobListCsv(const QString &path);
    void OnAddModifyLocation();

    QTreeWidget *SourceList() const { return m_lstSources; }
    QTreeWidget *JobList() const { return m_lstJobs; }
    QLineEdit *CsvPathBox() const { return m_edtCsvPath; }
    CToolButton *AddFilesButton() const { return m_btnAddFiles; }
    CToolButton *AddDominoButton() const { return m_btnAddDomino; }
    CToolButton *RemoveButton() const { return m_btnRemove; }

    // The step panel's height, or the height at which the file list still shows
    // its header and two rows below the buttons and above the texts.
    int MinimumPageHeight(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateAdvancedControls();
    // Where the Standard Mode's controls go on a page of that size.
    std::vector<std::pair<QWidget *, QRect>> StandardPlaces(QSize page) const;
    void PlaceControls();
    // The list the shared commands act on: the job list in Advanced Mode.
    QTreeWidget *ListInUse() const;
    QTreeWidgetItem *AppendRow(QTreeWidget *list, const QString &path, const QString &server);
    // The action of the focused control (Enter); false when it has none.
    bool RunFocusedAction();
    // The letter commands A (add), D (Domino), R (remove), M (remove all) and E
    // (Migrate); false for any other key.
    bool RunLetterCommand(int key);
    void MoveFocusAlongRing(int *counter, const QList<QWidget *> &ring);

    // Job list CSV (job_list_csv.cpp).
    void ParseJobListLine(const QString &line);
    // Whether the file or folder exists: as looked up while the job list was
    // read, else now.
    bool CsvPathExists(const QString &path) const;
    // Advanced Mode (source_page_advanced.cpp).
    void AdvancedMigrate();
    // Empties the page's copy of the rows and fills it from the list, row by
    // row; in turns while the window waits (window_wait.h) for a list that
    // may hold many rows, as one read from a job list file does.
    void CopyJobRows(bool inTurns = false);
    void UpdateRowServersGiven();
    // Runs the logon check off the user-interface thread; the page waits,
    // disabled, while it runs.
    bool CheckLogon(const QString &server, const QString &user, const QString &password, QString *error);
    // Column 3 of a job row: the location, with an Exchange password hidden.
    void SetJobLocation(QTreeWidgetItem *row, const QString &type, const QString &location);

    CShellIcons *m_pSmallImages;
    QString m_strCsvLinePath;
    QString m_strCsvPath;
    // The paths the job list being imported names, and whether each exists.
    QHash<QString, bool> m_csvPathsFound;
    QStringList m_arrRowPaths;
    QStringList m_arrRowTypes;
    QStringList m_arrRowLocations;
    QStringList m_arrRowServers;
    int m_bAdvanced = 0;
    int m_bRowServersGiven = 0;
    int m_nLayout = 0;
    int m_nEnterTabCounter = 0;
    int m_nForwardedTabCounter = 0;

    QTreeWidget *m_lstSources;
    QTreeWidget *m_lstJobs;
    CToolButton *m_btnAddFiles;
    CToolButton *m_btnAddDomino;
    CToolButton *m_btnSmartCloud;
    CToolButton *m_btnRemove;
    CToolButton *m_btnRemoveAll;
    QLabel *m_lblSource;
    QLabel *m_lblSourceText;
    QLabel *m_lblTarget;
    QLabel *m_lblTargetText;
    QLabel *m_lblMapping;
    QLabel *m_lblMappingText;
    QLabel *m_lblMappingCsvText;

    // Advanced Mode controls, created hidden.
    QRadioButton *m_radStandard = nullptr;
    QRadioButton *m_radAdvanced = nullptr;
    QGroupBox *m_grpStandard = nullptr;
    QGroupBox *m_grpAdvanced = nullptr;
    QLabel *m_lblMode = nullptr;
    QLabel *m_lblBrowse = nullptr;
    QLineEdit *m_edtCsvPath = nullptr;
    CHoverBitmapButton *m_btnBrowse = nullptr;
    CHoverBitmapButton *m_btnAddModify = nullptr;
    CHoverBitmapButton *m_btnAdvancedDomino = nullptr;
    CHoverBitmapButton *m_btnAdvancedRemove = nullptr;
    QLabel *m_lnkAdvancedHelp = nullptr;
    QLabel *m_lnkExchangeHelp = nullptr;
    QLabel *m_lnkSampleCsv = nullptr;
};
