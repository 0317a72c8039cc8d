#pragma once

// C2FenraFolderTreeView: the second wizard page, "Folder Selection". It shows the
// inside of the one NSF file the source page chose for a preview:
//  - the file's folders (and, on request, its views) in a tree with check boxes,
//    listed by a worker while the wait dialog shows the scan;
//  - the documents of a clicked folder, listed by a second worker;
//  - the preview of a clicked document, built by a third worker (the body's
//    conversion and the large-preview question) and then shown in the pane;
// and it migrates the ticked folders through the target dialogs.
//
// The workers (FolderEnumThreadProc, ItemListThreadProc, PreviewThreadProc)
// share the frame's Notes source, which serves one at a time (each takes its
// turn on it): while a listing runs, the tree, the list and the buttons that
// would start another are disabled, and Migrate is refused; the saving page
// stops the listings and waits for them (StopAndWait) before its run starts. A
// document clicked while a preview is built is previewed next, instead of the
// one being built; the preview shows the subject, sender and date its row had
// when it was clicked, whatever the list's order is by then. What leaves a
// preview being built (a folder click, the view switch, Migrate, Back, closing
// the window) leaves it at once, and the window never waits for its worker:
// the worker goes on alone and sees its preview's stop before the large-preview
// question and between the long steps of the conversion (a call of the
// conversion that cannot be stopped runs to its end), a question not yet shown
// is withdrawn, and once it has ended it removes the files the preview wrote
// and its result is dropped; the next worker's turn on the Notes source comes
// after it. A shown preview whose body the pane still reads apart is left too:
// the reading stops. Only the page's end (once the window has gone, or when
// the page goes) waits for every worker, those of left previews too. Stop (the
// wait dialog's button or T) asks first and holds the workers at their next
// test of the stop flag while the question is open; a listing clears the stop
// when it ends, so the next preview is built. The workers never touch the
// page or a widget: what they change goes through the controls' thread-safe
// calls, a preview's worker writes into a state it shares with the page, and
// the rest is done on the user-interface thread when they have ended, which
// also gives the focus back to the control that had it when the listing
// started.

#include "wizard/wizard_page.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class CFolderTreeCtrl;
class CItemPreviewPane;
class CMailItemList;
class CPaneSplitter;
class QCheckBox;
class QThread;

class C2FenraFolderTreeView : public CFenraCommonBaseView
{
    Q_OBJECT
public:
    explicit C2FenraFolderTreeView(CMainFrame &frame, QWidget *parent = nullptr);
    ~C2FenraFolderTreeView() override;

    void OnNext() override;  // Migrate
    void OnBack() override;
    void OnStop() override;
    int OnPageActivated() override;
    bool OnForwardedKey(int key, bool alt) override;

    // The frame's "Export": Migrate while the Next button shows.
    void OnExport();
    // Stops the page's listings and waits until they have ended; a preview
    // being built is left, and its worker ends on its own.
    void StopAndWait();
    // Stops every worker of the page and waits until each has ended, those of
    // left previews too: only where nobody waits for the window (it has gone,
    // or the page goes).
    void EndWorkers();
    // A listing or preview worker runs.
    bool IsBusy() const { return IsListing() || IsPreviewing(); }
    bool IsListing() const { return m_pFolderThread || m_pItemThread; }
    bool IsPreviewing() const { return m_previewRun != nullptr; }
    // How many workers of left previews still run.
    int LeftPreviewCount() const { return int(m_leftPreviews.size()); }

    // ---- What the user does ----
    void OnFolderClicked(const QString &path);
    void OnPreviewItem(quint32 noteId, int row);
    void OnShowViewsToggled();

    CFolderTreeCtrl *Tree() const { return m_tree; }
    CMailItemList *ItemList() const { return m_itemList; }
    CItemPreviewPane *Preview() const { return m_preview; }
    QCheckBox *ShowViewsBox() const { return m_chkShowViews; }
    QString SelectedFolder() const { return m_strSelectedFolder; }

Q_SIGNALS:
    // A listing has ended and the page is idle again.
    void listingFinished();
    // The worker of a preview the user left has ended, and the preview's files
    // are gone.
    void leftPreviewEnded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The worker procedures: the folder listing (its error text, if any, goes to
    // *listingError) and the item listing of one folder.
    static void FolderEnumThreadProc(CMainFrame *frame, QString *listingError);
    static void ItemListThreadProc(CMainFrame *frame, CMailItemList *list, QString folder);
    // A document clicked for a preview, with the header texts of its row then.
    struct PreviewRequest {
        quint32 noteId = 0;
        QString subject, sender, date;
    };
    // A document's preview as the Notes source builds it.
    struct PreviewBuild {
        PreviewRequest request;
        int kind = 5;
        int isHtml = 0;
        QStringList names, sizes;
        QString text;
    };
    // A preview's worker and what it shares with the page.
    struct PreviewRun;
    static void PreviewThreadProc(CMainFrame *frame, std::shared_ptr<PreviewRun> run);

    void StartFolderListing();
    void OnFolderListingEnded();
    void OnItemListingEnded();
    void StartPreview(const PreviewRequest &request);
    // A preview's worker has ended: the preview being built is shown; a left
    // one is let go.
    void OnPreviewThreadEnded(const std::shared_ptr<PreviewRun> &run);
    void OnPreviewEnded();
    // Leaves a preview being built, if any, without waiting for its worker, or
    // the reading of a shown preview's body that the pane still reads apart;
    // the pane then says that the preview was stopped.
    void LeavePreview();
    // Removes what a preview wrote: the files the pane reads and the rest of
    // the body conversion's files; on the worker that has the turn on the Notes
    // source, or while no worker runs.
    static void RemovePreviewFiles(CMainFrame &frame);
    // The page back to idle once a listing's worker has ended.
    void EndFolderListing(bool tellError);
    void EndItemListing();
    void PressWaitDialogStop();
    // The control inside the page that has the focus when a listing starts gets
    // it back when the listing ends (the listing disables it meanwhile).
    void KeepListingFocus();
    void RestoreListingFocus();
    // Empties the preview's text, subject, sender and date.
    void ClearPreviewTexts();
    // Waits for a worker's thread to end and lets it go. A worker may wait for
    // the large-preview question meanwhile, or for its turn behind a left
    // preview that does: the question's calls are handled during the wait (a
    // question of a stopped or left preview shows nothing).
    void Finish(QThread *&thread);

    CPaneSplitter *m_splitItems;
    CPaneSplitter *m_splitMain;
    CMailItemList *m_itemList;
    QCheckBox *m_chkShowViews;
    CFolderTreeCtrl *m_tree;
    CItemPreviewPane *m_preview;
    QThread *m_pFolderThread = nullptr;
    QThread *m_pItemThread = nullptr;
    std::shared_ptr<PreviewRun> m_previewRun;  // the preview being built
    std::vector<std::shared_ptr<PreviewRun>> m_leftPreviews; // left, their workers still running
    std::optional<PreviewRequest> m_nextPreview; // clicked while a preview was built

    QString m_strSelectedFolder;
    QString m_strListingError;  // written by the folder worker before it ends
    QPointer<QWidget> m_pListingFocus;   // had the focus when the listing started
    QPointer<QWidget> m_pFocusWhileListed; // where the disabling moved it
    int m_nTabToggle = 0;
    int m_nSpaceToggle = 0;
};
