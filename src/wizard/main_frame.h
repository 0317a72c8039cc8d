#pragma once

// CMainFrame: the main window of the wizard. It is the job-settings hub
// (CMainFrameCore) with its window: the menu bar, the "Standard" toolbar, the
// status bar and the main view with the three wizard pages. It creates the
// program's long-lived helpers (the Notes session, the wait dialog, the folder
// icons), passes menu commands and keys on to the page of the current step,
// opens the help, and decides whether the program may close: never while a
// saving run or a listing is in progress, and only after the user agreed; the
// window then goes before anything waits for a worker.
//
// Keys: the main window's letter keys and Alt combinations are shortcuts of the
// window. They never fire while a text field or a dialog has the focus. The page
// whose step is current sees each key (first through PreTranslateKey when the
// focus is inside it, then through OnForwardedKey); a key no page acts on goes on
// to the focused control.
//
// The window state (toolbar and geometry) is kept in the profile under
// "CommandBars" when the program closes and restored at start.

#include "wizard/controls/image_list.h"
#include "wizard/main_frame_core.h"
#include "wizard/save_counts.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>

#include <functional>

class CFerrymailView;
class CHelpWindow;
class CWaitProgressDlg;
class QAction;
class CPreviewSizeQuestion;
class CShellIcons;
class QLabel;
class QToolBar;

class CMainFrame : public QMainWindow, public CMainFrameCore
{
    Q_OBJECT
public:
    // The window at its smallest, with a font that needs no more.
    static constexpr QSize kMinimumSize{950, 500};

    explicit CMainFrame(QWidget *parent = nullptr);
    // Stops the pages' workers and waits for them before the Notes source and the
    // target session go.
    ~CMainFrame() override;

    // The rest of the creation once the frame object exists: command bars, the
    // Notes session, the wait dialog, the folder icons, the view-folder default and
    // the main view. False when Notes cannot be started: the user has been told and
    // the program is to end.
    bool OnCreate();

    // ---- Pages ----
    // Shows page index + 1 (0 = page 1).
    void GoToNextPage(int index);
    // Shows page index - 1.
    void GoToPreviousPage(int index);
    // Files chosen on a Domino server, handed to the source page.
    void ForwardServerFiles(const QString &server, const QStringList &paths);
    void SetMainView(CFerrymailView *view) { m_pMainView = view; }
    CFerrymailView *MainView() const { return m_pMainView; }
    bool IsOnFirstPage() const { return m_bOnFirstPage != 0; }

    // ---- Commands ----
    void OnHelp();
    void OnHelpTopic(int mapId);
    void OnSampleCsv();
    void OnHomePage();
    void OnAbout();
    void OnAdvanceSettings();
    // The wait dialog's Stop: reaches the folder selection page when it is shown.
    void OnWaitDialogStop();

    // ---- Wait dialog (from any thread) ----
    void ShowWaitDialog(const QString &text);
    void HideWaitDialog();
    CWaitProgressDlg *WaitDialog() const { return m_pWaitDialog; }

    // ---- What the pages share ----
    // The folder page's tree, which the Notes source fills while it lists folders.
    void SetFolderTree(IFolderTree *tree);
    // The saving page's progress bars, handed to the Notes source.
    void SetProgressBars(IProgressBar *itemBar, IProgressBar *docBar);
    // The file icons of the source page's lists, which the saving page's list uses too.
    void SetSmallIconList(const CShellIcons *icons) { m_pSmallIconList = icons; }
    const CShellIcons *GetSmallIconList() const { return m_pSmallIconList; }
    // The icons of the folder tree and the item list, by the index the Notes source gives.
    const CImageList *GetTreeImageList() const { return &m_imlTreeIcons; }
    // The large-preview question the Notes source asks, from the preview's worker too.
    CPreviewSizeQuestion *PreviewSizeQuestion() const { return m_pPreviewSizeQuestion; }
    // While a stop question is open the workers are held at their next test of
    // the stop flag (the Notes loops and the saving run's tests).
    void HoldWorkers();
    void ReleaseWorkers();
    // Asks the stop question, holding the running workers while it is open; on
    // Yes requests the stop and runs `onYes` before the workers go on.
    void AskToStop(const QString &question, bool workersRunning, const std::function<void()> &onYes = {});
    // The saving run's test: waits here while the workers are held.
    void WaitWhileHeld();
    // How many workers wait at the hold now.
    int HeldWorkerCount();
    // The Notes source's outcome counts of the current source file; all of them
    // start afresh with ClearSaveCounts.
    SaveCounts GetSaveCounts() const;
    void ClearSaveCounts();

    // The folder that holds the help pages.
    QString HelpFolderPath() const;
    CHelpWindow *HelpWindow() const { return m_pHelpWindow; }
    QAction *AdvanceSettingsAction() const { return m_actAdvanceSettings; }

    // The closing steps; true when the frame may close. Once the user agreed,
    // the window is hidden first, and then the pages' workers are waited for
    // and the work folder deleted.
    bool OnClose();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The smallest size: kMinimumSize, taller where the pages' texts in the
    // window's font need more.
    void FitMinimumSize();
    void CreateCommandBars();
    // Writes the layout of the toolbars (saveState) and the window's geometry
    // (saveGeometry) to the profile.
    static void SaveWindowState(const QByteArray &state, const QByteArray &geometry);
    void RestoreWindowState();
    void ShowHelpPage(const QString &page, const QString &missingText);
    // The key handling of the main window; true when the key was taken.
    bool HandleKey(QKeyEvent *event);

    CFerrymailView *m_pMainView = nullptr;
    CWaitProgressDlg *m_pWaitDialog = nullptr;
    CHelpWindow *m_pHelpWindow = nullptr;
    QToolBar *m_pStandardBar = nullptr;
    QLabel *m_pStatusText = nullptr;
    QAction *m_actAdvanceSettings = nullptr;
    const CShellIcons *m_pSmallIconList = nullptr;
    CImageList m_imlTreeIcons;
    CPreviewSizeQuestion *m_pPreviewSizeQuestion = nullptr;
    bool m_bCreated = false;
};
