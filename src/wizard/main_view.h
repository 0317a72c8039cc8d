#pragma once

// CFerrymailView: the main view, which fills the main frame's client area with
// the three wizard pages, one shown at a time: the source page, the folder
// selection page and the saving progress page. The program changes pages only
// through SelectPage (the user cannot click between them); each change runs the
// new page's OnPageActivated. The view also passes the frame's menu commands
// and keys on to the right page.

#include <QStackedWidget>
#include <QStringList>

class C1FenraWelcomeView;
class C2FenraFolderTreeView;
class C3FenraSaveNsfToPst;
class CFenraCommonBaseView;
class CMainFrame;

class CFerrymailView : public QStackedWidget
{
    Q_OBJECT
public:
    explicit CFerrymailView(CMainFrame &frame, QWidget *parent = nullptr);
    ~CFerrymailView() override;

    // Stops the pages' workers (the saving run, the folder page's listings and
    // previews, also those the user has left) and waits for them: only where
    // nobody waits for the window (it has gone, or the view goes).
    void StopWorkers();
    // Shows page `index` (0, 1, 2; clamped into that range) and activates it.
    void SelectPage(int index);
    CFenraCommonBaseView *ActivePage() const;
    // As tall as the tallest page needs at the frame's smallest width.
    QSize minimumSizeHint() const override;

    C1FenraWelcomeView *SourcePage() const { return m_pSourcePage; }
    C2FenraFolderTreeView *FolderPage() const { return m_pFolderPage; }
    C3FenraSaveNsfToPst *SavingPage() const { return m_pSavingPage; }

    // The frame's commands.
    void OnWaitDialogStop();
    void OnAddFiles();
    void OnAddDominoFiles();
    void OnExport();
    void OnServerFiles(const QString &server, const QStringList &paths);
    // A key for the page of the current wizard step; true when that page acted on it.
    bool ForwardKey(int key, bool alt);

private:
    CMainFrame &m_frame;
    C1FenraWelcomeView *m_pSourcePage;
    C2FenraFolderTreeView *m_pFolderPage;
    C3FenraSaveNsfToPst *m_pSavingPage;
};
