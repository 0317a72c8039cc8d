#include "wizard/folder_page.h"

#include "notes/notes_thread.h"
#include "platform/msgbox/message_box.h"
#include "platform/settings/profile_settings.h"
#include "wizard/controls/folder_tree_ctrl.h"
#include "wizard/controls/item_preview_pane.h"
#include "wizard/controls/mail_item_list.h"
#include "wizard/controls/pane_splitter.h"
#include "wizard/controls/preview_size_warning_dlg.h"
#include "wizard/controls/rtf_preview_dlg.h"
#include "wizard/main_frame.h"
#include "wizard/target_dialogs.h"
#include "wizard/wait_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QTableView>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

// What a preview's worker shares with the page. The worker writes the build and
// says when it has ended; the page marks the preview left when the user leaves
// it. Of a left preview exactly one of them removes the files: the worker when
// it ends after it was left, the page when it leaves one that has ended.
struct C2FenraFolderTreeView::PreviewRun {
    QThread *thread = nullptr; // made, waited for and deleted by the page
    PreviewBuild build;        // written by the worker before it ends
    std::atomic<bool> left{false};

    // The page leaves the preview; true when the worker had ended already.
    bool Leave()
    {
        const std::lock_guard lock(m_mutex);
        left = true;
        return m_ended;
    }
    // The worker ends; true when the preview had been left.
    bool End()
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        return left;
    }

private:
    std::mutex m_mutex;
    bool m_ended = false;
};

namespace {

const QString kAdvancedSettings = QStringLiteral("CDlgAdvancesETTINGS");
const QString kCheck = QStringLiteral("Check");

// The white band at the top at its smallest, and the check box in it.
constexpr int kTopBand = 50;
constexpr int kShowViewsTop = 25;
constexpr QSize kShowViewsSize(190, 17);

} // namespace

C2FenraFolderTreeView::C2FenraFolderTreeView(CMainFrame &frame, QWidget *parent)
    : CFenraCommonBaseView(frame, parent),
      m_splitItems(new CPaneSplitter),
      m_splitMain(new CPaneSplitter(this)),
      m_itemList(new CMailItemList),
      m_chkShowViews(new QCheckBox(QStringLiteral("Show \"View Folders\""), this)),
      m_tree(new CFolderTreeCtrl),
      m_preview(new CItemPreviewPane)
{
    m_tree->setObjectName(QStringLiteral("folders"));
    m_itemList->setObjectName(QStringLiteral("items"));
    m_preview->setObjectName(QStringLiteral("preview"));
    m_chkShowViews->setObjectName(QStringLiteral("showViews"));
    m_splitItems->Create(CPaneSplitter::SplitHorizontal, m_itemList, m_preview, 59397, 10, 10);
    m_splitMain->Create(CPaneSplitter::SplitVertical, m_tree, m_splitItems, 61191, 10, 10);
    // No control of the page shows a context menu or reacts to the right button.
    for (QWidget *pane : std::initializer_list<QWidget *>{m_tree->viewport(), m_itemList->Grid()->viewport(), m_preview})
        pane->installEventFilter(this);
    for (QWidget *pane : std::initializer_list<QWidget *>{m_tree, m_itemList->Grid(), m_preview})
        pane->setContextMenuPolicy(Qt::PreventContextMenu);

    connect(m_tree, &CFolderTreeCtrl::folderClicked, this, &C2FenraFolderTreeView::OnFolderClicked);
    connect(m_itemList, &CMailItemList::previewRequested, this, &C2FenraFolderTreeView::OnPreviewItem);
    connect(m_chkShowViews, &QCheckBox::clicked, this, &C2FenraFolderTreeView::OnShowViewsToggled);

    SetCurrentStep(1);
    HideExit();
    HidePreview();
    SetNextToExport();
    UseFramedBackground(kTopBand);
}

C2FenraFolderTreeView::~C2FenraFolderTreeView()
{
    EndWorkers();
}

void C2FenraFolderTreeView::ClearPreviewTexts()
{
    m_preview->SetPreviewText(QString());
    m_preview->SetSubject(QString());
    m_preview->SetSender(QString());
    m_preview->SetDate(QString());
}

void C2FenraFolderTreeView::resizeEvent(QResizeEvent *event)
{
    CFenraCommonBaseView::resizeEvent(event);
    // The check box sits in the white band at the top, as large as its text
    // needs; the band grows with it, and the panes start below.
    const QSize box = kShowViewsSize.expandedTo(m_chkShowViews->sizeHint());
    m_chkShowViews->setGeometry(QRect(QPoint(410, kShowViewsTop), box));
    const int topBand = std::max(kTopBand, kShowViewsTop + box.height() + 8);
    UseFramedBackground(topBand);
    m_splitMain->setGeometry(QRect(QPoint(203, topBand + 3), QPoint(width() - 4, BottomBandTop() - 4)));
}

bool C2FenraFolderTreeView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    default:
        return CFenraCommonBaseView::eventFilter(watched, event);
    }
}

// ---- Folder listing ----

int C2FenraFolderTreeView::OnPageActivated()
{
    Frame().m_nWizardStep = 2;
    m_tree->SetImageList(Frame().GetTreeImageList());
    m_itemList->SetImageList(Frame().GetTreeImageList());
    m_tree->DeleteAllItems();
    m_itemList->Reset();
    ClearPreviewTexts();
    m_preview->ShowStatus(CItemPreviewPane::StatusEnumerating);
    Frame().ClearStop();
    StartFolderListing();
    // The tree is disabled while the folders are listed; it gets the focus then.
    m_pListingFocus = m_tree;
    return 1;
}

void C2FenraFolderTreeView::StartFolderListing()
{
    if (IsListing())
        return;
    LeavePreview();
    KeepListingFocus();
    m_itemList->setEnabled(false);
    m_chkShowViews->setChecked(ferry::GetProfileInt(kAdvancedSettings, kCheck, 0) == 1);
    m_chkShowViews->setEnabled(false);
    HideBack();
    HideNext();
    HideStop();
    HidePreview();
    Frame().ShowWaitDialog(QStringLiteral("Please wait while enumerating folders"));
    m_tree->setEnabled(false);
    m_tree->DeleteAllItems();
    Frame().SetFolderTree(m_tree);
    m_strListingError.clear();
    m_pFocusWhileListed = window()->focusWidget();
    m_pFolderThread = QThread::create(&C2FenraFolderTreeView::FolderEnumThreadProc, &Frame(), &m_strListingError);
    m_pFolderThread->setObjectName(QStringLiteral("folder listing"));
    connect(m_pFolderThread, &QThread::finished, this, &C2FenraFolderTreeView::OnFolderListingEnded,
            Qt::QueuedConnection);
    m_pFolderThread->start();
}

void C2FenraFolderTreeView::FolderEnumThreadProc(CMainFrame *frame, QString *listingError)
{
    const auto turn = frame->TakeNotesTurn();
    const NotesThreadScope notesThread;
    QStringList folders;
    if (frame->GetFolderList(folders, 0) == 0)
        *listingError = frame->GetNotesErrorText();
}

void C2FenraFolderTreeView::OnFolderListingEnded()
{
    if (!m_pFolderThread)
        return;
    Finish(m_pFolderThread);
    EndFolderListing(true);
}

void C2FenraFolderTreeView::EndFolderListing(bool tellError)
{
    Frame().SetFolderTree(nullptr);
    Frame().HideWaitDialog();
    if (tellError && !m_strListingError.isEmpty())
        ferry::showMessageBox(m_strListingError, ferry::MessageIcon::Information);
    if (QTreeWidgetItem *root = m_tree->RootItem())
        root->setExpanded(true);
    ShowNext();
    ShowBack();
    HideStop();
    m_chkShowViews->setEnabled(true);
    m_tree->setEnabled(true);
    m_itemList->setEnabled(true);
    m_preview->ShowStatus(CItemPreviewPane::StatusSelectFolder);
    update();
    // A stop asked for during the listing has been seen; left in place it would
    // refuse every preview.
    Frame().ClearStop();
    RestoreListingFocus();
    Q_EMIT listingFinished();
}

void C2FenraFolderTreeView::OnShowViewsToggled()
{
    const bool views = m_chkShowViews->isChecked();
    Frame().SetShowViewFolders(views ? 1 : 2);
    QString error;
    const bool saved = ferry::WriteProfileInt(kAdvancedSettings, kCheck, views ? 1 : 0, &error);
    if (!saved)
        ferry::showInformation(
            QStringLiteral("Show \"View Folders\" is used as chosen but could not be saved for the next start: %1.")
                .arg(error));
    Frame().ClearStop();
    StartFolderListing();
    // The listing shows the box as the profile holds it; the choice is used.
    if (!saved)
        m_chkShowViews->setChecked(views);
}

// ---- Item listing and preview ----

void C2FenraFolderTreeView::OnFolderClicked(const QString &path)
{
    if (IsListing())
        return;
    LeavePreview();
    Frame().ClearStop();
    KeepListingFocus();
    m_strSelectedFolder = path;
    HideBack();
    HideNext();
    HideStop();
    m_tree->setEnabled(false);
    m_itemList->setEnabled(false);
    ClearPreviewTexts();
    m_preview->ShowStatus(CItemPreviewPane::StatusFillingList);
    m_itemList->Reset();
    Frame().ShowWaitDialog(QString());
    m_pFocusWhileListed = window()->focusWidget();
    m_pItemThread = QThread::create(&C2FenraFolderTreeView::ItemListThreadProc, &Frame(), m_itemList, path);
    m_pItemThread->setObjectName(QStringLiteral("item listing"));
    connect(m_pItemThread, &QThread::finished, this, &C2FenraFolderTreeView::OnItemListingEnded,
            Qt::QueuedConnection);
    m_pItemThread->start();
}

void C2FenraFolderTreeView::ItemListThreadProc(CMainFrame *frame, CMailItemList *list, QString folder)
{
    const auto turn = frame->TakeNotesTurn();
    const NotesThreadScope notesThread;
    frame->ListFolderItems(*list, folder);
}

void C2FenraFolderTreeView::OnItemListingEnded()
{
    if (!m_pItemThread)
        return;
    Finish(m_pItemThread);
    EndItemListing();
}

void C2FenraFolderTreeView::EndItemListing()
{
    ClearPreviewTexts();
    m_preview->ShowStatus(m_itemList->GetDataRowCount() > 0 ? CItemPreviewPane::StatusSelectFolder
                                                             : CItemPreviewPane::StatusNoItem);
    m_tree->setEnabled(true);
    m_itemList->setEnabled(true);
    ShowBack();
    ShowNext();
    HideStop();
    Frame().HideWaitDialog();
    Frame().ClearStop();
    RestoreListingFocus();
    Q_EMIT listingFinished();
}

void C2FenraFolderTreeView::OnPreviewItem(quint32 noteId, int row)
{
    if (IsListing())
        return;
    // The header is taken now: the list may be sorted while the preview is built.
    PreviewRequest request;
    request.noteId = noteId;
    request.subject = m_itemList->GetCellText(row, CMailItemList::ColumnSubject);
    request.sender = m_itemList->GetCellText(row, CMailItemList::ColumnFrom);
    request.date = m_itemList->GetCellText(row, CMailItemList::ColumnDate);
    if (m_previewRun) {
        m_nextPreview = request;
        return;
    }
    StartPreview(request);
}

void C2FenraFolderTreeView::StartPreview(const PreviewRequest &request)
{
    // No listing runs, so a stop still in place was meant for one that is over.
    Frame().ClearStop();
    ClearPreviewTexts();
    m_preview->ShowStatus(CItemPreviewPane::StatusGenerating);
    auto run = std::make_shared<PreviewRun>();
    run->build.request = request;
    run->thread = QThread::create(&C2FenraFolderTreeView::PreviewThreadProc, &Frame(), run);
    run->thread->setObjectName(QStringLiteral("preview"));
    // The run tells which preview ended: the one being built or a left one.
    connect(run->thread, &QThread::finished, this, [this, run] { OnPreviewThreadEnded(run); }, Qt::QueuedConnection);
    m_previewRun = run;
    run->thread->start();
}

void C2FenraFolderTreeView::PreviewThreadProc(CMainFrame *frame, std::shared_ptr<PreviewRun> run)
{
    const auto turn = frame->TakeNotesTurn();
    const NotesThreadScope notesThread;
    PreviewBuild &build = run->build;
    build.text = frame->ShowItemPreview(build.request.noteId, &build.kind, &build.isHtml, &build.names, &build.sizes,
                                        QString(), &run->left);
    // A left preview is nobody's: its files go before the next worker's turn.
    if (run->End())
        RemovePreviewFiles(*frame);
}

void C2FenraFolderTreeView::OnPreviewThreadEnded(const std::shared_ptr<PreviewRun> &run)
{
    if (run == m_previewRun) {
        OnPreviewEnded();
        return;
    }
    const auto left = std::find(m_leftPreviews.begin(), m_leftPreviews.end(), run);
    if (left == m_leftPreviews.end())
        return; // already waited for by EndWorkers
    m_leftPreviews.erase(left);
    Finish(run->thread);
    Q_EMIT leftPreviewEnded();
}

void C2FenraFolderTreeView::OnPreviewEnded()
{
    const std::shared_ptr<PreviewRun> run = std::exchange(m_previewRun, nullptr);
    Finish(run->thread);
    if (m_nextPreview) {
        // A document clicked meanwhile: its preview replaces this one.
        RemovePreviewFiles(Frame());
        const PreviewRequest next = *std::exchange(m_nextPreview, std::nullopt);
        StartPreview(next);
        return;
    }
    const PreviewBuild &built = run->build;
    ClearPreviewTexts();
    m_preview->SetKind(built.kind);
    const bool header = built.kind == CItemPreviewPane::KindMail || built.kind == CItemPreviewPane::KindJournal;
    m_preview->SetPreviewText(built.text);
    m_preview->SetSubject(header ? built.request.subject : QString());
    m_preview->SetSender(header ? built.request.sender : QString());
    m_preview->SetDate(header ? built.request.date : QString());
    m_preview->ShowPreview(built.text, built.names, built.sizes, built.isHtml);
    // The pane has what it shows.
    RemovePreviewFiles(Frame());
}

// ---- Stop, Migrate, Back ----

void C2FenraFolderTreeView::OnStop()
{
    Frame().AskToStop(QStringLiteral("Are you sure, you want to stop current process ?"), IsBusy());
}

void C2FenraFolderTreeView::StopAndWait()
{
    LeavePreview();
    if (!IsListing())
        return;
    Frame().RequestStop();
    // The page is idle again as after any listing; a stopped listing tells nothing.
    if (m_pFolderThread) {
        Finish(m_pFolderThread);
        EndFolderListing(false);
    }
    if (m_pItemThread) {
        Finish(m_pItemThread);
        EndItemListing();
    }
}

void C2FenraFolderTreeView::EndWorkers()
{
    StopAndWait();
    for (const std::shared_ptr<PreviewRun> &run : std::exchange(m_leftPreviews, {}))
        Finish(run->thread);
}

void C2FenraFolderTreeView::LeavePreview()
{
    if (!m_previewRun) {
        // A body the pane still reads apart is not wanted any more either.
        if (m_preview->RtfHost()->IsReadingBody()) {
            ClearPreviewTexts();
            m_preview->ShowStatus(CItemPreviewPane::StatusNoBody);
        }
        return;
    }
    m_nextPreview.reset();
    std::shared_ptr<PreviewRun> run = std::exchange(m_previewRun, nullptr);
    // A preview that ended before it was left is not shown either; its worker
    // left its files to the page.
    if (run->Leave())
        RemovePreviewFiles(Frame());
    m_leftPreviews.push_back(std::move(run));
    ClearPreviewTexts();
    m_preview->ShowStatus(CItemPreviewPane::StatusNoBody);
}

void C2FenraFolderTreeView::RemovePreviewFiles(CMainFrame &frame)
{
    CItemPreviewPane::RemovePreviewFiles();
    frame.RemovePreviewWorkFiles();
}

void C2FenraFolderTreeView::Finish(QThread *&thread)
{
    if (!thread)
        return;
    QObject *question = Frame().PreviewSizeQuestion();
    while (!thread->wait(QDeadlineTimer(10)))
        if (question)
            QCoreApplication::sendPostedEvents(question, QEvent::MetaCall);
    delete thread;
    thread = nullptr;
}

void C2FenraFolderTreeView::OnNext()
{
    // The Notes source is busy with a listing; a preview being built is not
    // needed any more.
    if (IsListing())
        return;
    LeavePreview();
    QStringList folders;
    m_tree->GetCheckedFolders(&folders);
    if (folders.isEmpty()) {
        ferry::showMessageBox(QStringLiteral("Please select folder(s) from the left pane to migrate."),
                              ferry::MessageIcon::Information);
        return;
    }
    if (RunSingleFileMigrateDialogs(Frame(), folders))
        Frame().GoToNextPage(1);
}

void C2FenraFolderTreeView::OnExport()
{
    if (NextButton()->isVisible())
        OnNext();
}

void C2FenraFolderTreeView::OnBack()
{
    // The source page may use the Notes source at once (the Domino server
    // search): its worker's turn comes after the left preview's.
    LeavePreview();
    Frame().GoToPreviousPage(1);
}

void C2FenraFolderTreeView::KeepListingFocus()
{
    QWidget *focus = window()->focusWidget();
    m_pListingFocus = Contains(focus) ? focus : nullptr;
}

void C2FenraFolderTreeView::RestoreListingFocus()
{
    QWidget *const target = m_pListingFocus;
    QWidget *const moved = m_pFocusWhileListed;
    m_pListingFocus.clear();
    m_pFocusWhileListed.clear();
    // A focus the user has put elsewhere meanwhile stays where it is.
    if (!target || window()->focusWidget() != moved || !target->isEnabled() || !target->isVisible())
        return;
    target->setFocus(Qt::OtherFocusReason);
}

// ---- Keys ----

void C2FenraFolderTreeView::PressWaitDialogStop()
{
    if (CWaitProgressDlg *wait = Frame().WaitDialog(); wait && wait->m_bShown.load())
        Frame().OnWaitDialogStop();
}

bool C2FenraFolderTreeView::OnForwardedKey(int key, bool alt)
{
    if (alt) {
        if (key == Qt::Key_E) {
            OnNext();
            return true;
        }
        if (key == Qt::Key_T) {
            PressWaitDialogStop();
            return true;
        }
        return false;
    }
    QWidget *focus = QApplication::focusWidget();
    switch (key) {
    case Qt::Key_Tab:
        (m_nTabToggle == 0 ? BackButton() : NextButton())->setFocus(Qt::TabFocusReason);
        m_nTabToggle = 1 - m_nTabToggle;
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focus == BackButton())
            OnBack();
        else if (focus == NextButton())
            OnNext();
        else
            return false;
        return true;
    case Qt::Key_Space: {
        QTreeWidgetItem *item = m_tree->currentItem();
        if (focus != m_tree || !item)
            return false;
        // The tree ticks whole branches on its own clicks only; here the Space rule holds.
        // Ticks the item and the folders right below it; the next Space unticks them.
        const Qt::CheckState state = m_nSpaceToggle == 0 ? Qt::Checked : Qt::Unchecked;
        if (m_nSpaceToggle == 0 || item->checkState(0) == Qt::Checked) {
            const QSignalBlocker quiet(m_tree);
            item->setCheckState(0, state);
            for (int i = 0; i < item->childCount(); ++i)
                item->child(i)->setCheckState(0, state);
        }
        m_nSpaceToggle = 1 - m_nSpaceToggle;
        return true;
    }
    case Qt::Key_T:
        PressWaitDialogStop();
        return true;
    default:
        return false;
    }
}
