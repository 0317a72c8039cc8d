#pragma once

// "Domino Server File Selection" (or, in SmartCloud mode, "SmartCloud
// Notes/Verse File Selection"): NSF files on Domino servers as sources. Step 1
// finds the servers (a search through the Notes session, or a typed name);
// clicking a server lists its NSF files; the user ticks files, and every "Add"
// hands the server and the ticked paths to the source page (filesAdded).
// "Finish" closes the dialog.
//
// Both listings run on the dialog's worker (ServerSearchThreadProc and
// ServerFileListThreadProc), through the main frame's Notes operations, one at
// a time: while one runs, everything but "Stop" and "Cancel"
// is disabled. "Stop" asks and then requests the Notes stop, which ends the
// listing early; closing the dialog requests it as well and waits for the
// listing to end.

#include "targets/dialog_worker.h"
#include "targets/list_row_record.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class CListCtrlEx1;
class CMainFrameCore;
class CSymbolEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDominoFileSelectionDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CDominoFileSelectionDlg(CMainFrameCore &frame, QWidget *parent = nullptr);
    ~CDominoFileSelectionDlg() override;

    // 1 SmartCloud Notes/Verse, 0 Domino; before the dialog is shown.
    void SetSmartCloudMode(int smartCloud);

    bool IsSearching() const { return m_worker.IsRunning(); }

    void done(int result) override;

    QGroupBox *m_serverGroup;
    QLineEdit *m_serverName;
    QPushButton *m_addServer;
    QTreeWidget *m_servers;
    QProgressBar *m_animation;
    QLabel *m_status;
    QPushButton *m_searchServer;
    QPushButton *m_stop;
    QGroupBox *m_fileGroup;
    QPushButton *m_selectAll;
    QPushButton *m_unselectAll;
    CListCtrlEx1 *m_files; // row 0 is the filter row with the search box
    CSymbolEdit *m_search;
    QPushButton *m_add;
    QPushButton *m_cancel;
    QPushButton *m_finish;

Q_SIGNALS:
    // "Add": the server (as listed) and the ticked files' paths, in list order.
    void filesAdded(const QString &server, const QStringList &paths);

protected:
    // The first showing lays the search box over the filter row.
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Listing {
        QStringList names;
        QString error; // the Notes error text when nothing was listed
    };
    // The worker procedures: the servers the Notes session knows ("Search
    // Server"), and the paths of one server's NSF files (a click on a server).
    static Listing ServerSearchThreadProc(CMainFrameCore &frame, const std::atomic<bool> &cancel);
    static Listing ServerFileListThreadProc(CMainFrameCore &frame, const QString &server,
                                            const std::atomic<bool> &cancel);
    // Runs `list` with Notes started for this thread; an empty listing carries
    // the Notes error text. A listing cancelled before it began lists nothing.
    static Listing ListWithNotes(CMainFrameCore &frame, const std::atomic<bool> &cancel,
                                 const std::function<void(QStringList &)> &list);

    void AddServer();
    void SearchServers();
    void ServerClicked(QTreeWidgetItem *item);
    void AddFiles();
    void StopListing();
    void SelectAll(bool select);
    void FileChanged(QTreeWidgetItem *item, int column);
    void ApplyFilter();
    void SetBusy(bool busy);
    // Runs the worker procedure (ServerSearchThreadProc or
    // ServerFileListThreadProc); `show` gets what it listed, or the Notes error
    // text is told when it listed nothing.
    void StartListing(const QString &status, std::function<Listing(const std::atomic<bool> &)> threadProc,
                      const std::function<void(const QStringList &)> &show);
    // Requests the Notes stop and waits for the running listing to end.
    void StopWorker();
    void InsertServer(const QString &name);
    void ClearFiles();
    void AppendFileRow(size_t entry);

    CMainFrameCore &m_frame;
    bool m_bSmartCloud = false;
    std::vector<CListRowRecord> m_entries; // path in text 5, ticked in the flag
    bool m_bSearchPlaced = false;
    CDialogWorker m_worker;
};
