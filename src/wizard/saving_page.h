#pragma once

// C3FenraSaveNsfToPst: the third wizard page, "Saving Progress". Each time it is
// shown it asks for the saving mode, waits until the folder selection page's
// workers have ended, and starts the saving run (saving_run.h) on a worker
// thread. While the run goes on it shows the source files with their statuses,
// the folder and item progress and a status line; at the end it shows how the
// run ended (a message box, or the saved-files dialog for PST files) and a link to
// the engine's session log. The run's thread runs SaveThreadProc.
//
// Stop asks first; while the question is open the run is held at its next test
// of the stop flag. The page never ends the run by force: when it goes, it asks
// the run to stop and waits for it.

#include "wizard/saving_run.h"
#include "wizard/wizard_page.h"

#include <atomic>

class C2FenraFolderTreeView;
class CPercentProgressCtrl;
class QLabel;
class QTreeWidgetItem;
class QThread;
class QTreeWidget;

class C3FenraSaveNsfToPst : public CFenraCommonBaseView, private ISavingRunView
{
    Q_OBJECT
public:
    explicit C3FenraSaveNsfToPst(CMainFrame &frame, QWidget *parent = nullptr);
    ~C3FenraSaveNsfToPst() override;

    void OnNext() override;
    void OnBack() override;
    void OnExit() override;
    void OnStop() override;
    int OnPageActivated() override;
    bool OnForwardedKey(int key, bool alt) override;
    bool PreTranslateKey(QKeyEvent *event) override;

    // The page whose workers must end before a run starts.
    void SetFolderPage(C2FenraFolderTreeView *page) { m_pFolderPage = page; }
    bool IsRunning() const { return m_pSaveThread != nullptr; }
    // Asks a running run to stop and waits until it has ended.
    void StopAndWait();
    // "View Migration Logs".
    void OnViewLogs();

    QTreeWidget *FileList() const { return m_lstFiles; }
    QLabel *Caption() const { return m_ctlCaption; }
    QLabel *LogLink() const { return m_lnkViewLogs; }

Q_SIGNALS:
    // The run has ended and its end has been shown.
    void runFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The saving worker: the whole run, whose outcome it leaves in the page.
    static void SaveThreadProc(C3FenraSaveNsfToPst *page);

    void StartRun();
    void OnRunEnded();
    void FocusButton(QWidget *button);
    void PlaceControls();
    // The caption's text; the controls below it move to make room for it.
    void SetCaptionText(const QString &text);
    // A file's status, whole in its cell and in the cell's tooltip.
    void ShowStatus(QTreeWidgetItem *row, const QString &status);
    void FitStatusColumn();

    // ISavingRunView, called on the run's thread.
    void BeginRun() override;
    void ShowFileRows(const QStringList &paths, const QStringList &servers) override;
    void HideFileRows() override;
    void ShowStopButton() override;
    void SetRowStatus(int row, const QString &status) override;
    void SetCaption(const QString &text) override;
    void ShowLogLink() override;
    IProgressBar &FolderProgress() override;
    void ResetProgress() override;

    C2FenraFolderTreeView *m_pFolderPage = nullptr;
    CPercentProgressCtrl *m_ctlFolderProgress;
    CPercentProgressCtrl *m_ctlItemProgress;
    CPercentProgressCtrl *m_ctlItemProgress2;
    QLabel *m_ctlCaption;
    QTreeWidget *m_lstFiles;
    QLabel *m_lnkViewLogs;

    QThread *m_pSaveThread = nullptr;
    std::atomic<bool> m_bStop{false};
    SavingRunOutcome m_outcome;  // written by the run before it ends
    int m_nTabCounter = 0;
    int m_nRunId = 0;  // the run whose end is awaited
};
