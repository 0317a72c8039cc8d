/*
 * The wizard's last page runs the saving of the chosen sources on a worker thread and shows how it
 * goes: a file list with a status for each file, a caption, a log link and three progress bars.
 * OnPageActivated clears the page, asks for the saving mode and calls StartRun, which starts
 * CSavingRun on a QThread with the frame, the page and m_bStop. The run calls the page's view
 * methods from its own thread; each of them posts its work to the page's thread with
 * RunOnOwnerThread. A queued finished signal, tagged with the run's number, leads to OnRunEnded,
 * which shows the outcome. StopAndWait instead stops and joins the thread at once, as the
 * destructor does.
 */
#include "wizard/saving_page.h"

#include "platform/msgbox/message_box.h"
#include "wizard/folder_page.h"
#include "wizard/main_frame.h"
#include "wizard/modal_runner.h"
#include "wizard/saved_location_dialog.h"
#include "wizard/saving_mode_dialog.h"
#include "wizard/shell_opener.h"
#include "wizard/controls/percent_progress_ctrl.h"
#include "wizard/controls/shell_icons.h"
#include "wizard/controls/ui_thread.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>

using ferry::controls::RunOnOwnerThread;

namespace {

// Each bar is a child of the page, so Qt deletes it with the page; its 0 to 100 range matches the
// positions the run sets.
CPercentProgressCtrl *MakeBar(QWidget *parent, const char *name)
{
    auto *bar = new CPercentProgressCtrl(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 100);
    return bar;
}

// The file list's columns and their widths; the Status column takes the room the
// other two leave, never less than its width here.
enum FileColumn { NameColumn = 0, StatusColumn = 1, ServerColumn = 2 };
constexpr int kNameWidth = 300;
constexpr int kStatusWidth = 200;
constexpr int kServerWidth = 200;

// The controls below the list at their smallest: the caption, the link and the
// progress bars; and how far each starts below the bottom row of the one above.
constexpr int kCaptionHeight = 41;
constexpr int kLinkHeight = 26;
constexpr int kBarHeight = 21;
constexpr int kLinkDistance = 10;
constexpr int kItemBarDistance = 25;
constexpr int kFolderBarDistance = 20;

// With no icon list from the frame, a local CShellIcons is used; the icon comes from its system
// image list at the index for the path's file.
QIcon FileIcon(const CShellIcons *icons, const QString &path)
{
    const CShellIcons fallback;
    const CShellIcons &shell = icons ? *icons : fallback;
    return shell.GetSystemImageList()->Icon(shell.GetFileIconIndex(path));
}

} // namespace

C3FenraSaveNsfToPst::C3FenraSaveNsfToPst(CMainFrame &frame, QWidget *parent)
    : CFenraCommonBaseView(frame, parent),
      m_ctlFolderProgress(MakeBar(this, "folderProgress")),
      m_ctlItemProgress(MakeBar(this, "itemProgress")),
      m_ctlItemProgress2(MakeBar(this, "itemProgress2")),
      m_ctlCaption(new QLabel(this)),
      m_lstFiles(new QTreeWidget(this)),
      m_lnkViewLogs(new QLabel(this))
{
    m_ctlCaption->setObjectName(QStringLiteral("caption"));
    m_ctlCaption->setWordWrap(true);
    m_ctlCaption->setFrameShape(QFrame::Box);
    m_ctlCaption->setAutoFillBackground(true);
    // The caption is boxed, red on pale yellow, and wraps its text.
    m_ctlCaption->setStyleSheet(QStringLiteral("QLabel { background: rgb(255,254,239); color: rgb(255,0,0); }"));

    m_lstFiles->setObjectName(QStringLiteral("files"));
    m_lstFiles->setRootIsDecorated(false);
    m_lstFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lstFiles->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Status"),
                                 QStringLiteral("IP Address/Name")});
    m_lstFiles->setColumnWidth(NameColumn, kNameWidth);
    m_lstFiles->setColumnWidth(StatusColumn, kStatusWidth);
    m_lstFiles->setColumnWidth(ServerColumn, kServerWidth);
    m_lstFiles->header()->setStretchLastSection(false);
    m_lstFiles->setWordWrap(true);
    // A long path keeps its file name in sight; the tooltip holds it whole.
    m_lstFiles->setTextElideMode(Qt::ElideMiddle);
    // The filter on the viewport refits the Status column whenever the viewport changes size.
    m_lstFiles->viewport()->installEventFilter(this);

    m_lnkViewLogs->setObjectName(QStringLiteral("viewLogs"));
    m_lnkViewLogs->setTextFormat(Qt::RichText);
    m_lnkViewLogs->setText(QStringLiteral("<a href=\"log\" style=\"color: rgb(0,0,255)\">View Migration Logs</a>"));
    m_lnkViewLogs->setCursor(Qt::PointingHandCursor);
    connect(m_lnkViewLogs, &QLabel::linkActivated, this, [this] { OnViewLogs(); });
    // The link stays hidden until a run ends or the run asks for it with ShowLogLink.
    m_lnkViewLogs->hide();

    SetCurrentStep(2);
}

C3FenraSaveNsfToPst::~C3FenraSaveNsfToPst()
{
    // Joins the saving thread first, because the run still uses this page and its bars.
    StopAndWait();
}

void C3FenraSaveNsfToPst::resizeEvent(QResizeEvent *event)
{
    CFenraCommonBaseView::resizeEvent(event);
    PlaceControls();
}

void C3FenraSaveNsfToPst::PlaceControls()
{
    // Below the list, each control as tall as its text needs: the caption
    // wrapped at its width, the link, and the progress bars with their captions.
    const int h = height() / 2, r = width() - 50, width = r - 250 + 1;
    m_lstFiles->setGeometry(QRect(QPoint(250, 20), QPoint(r, h - 100)));
    const QRect caption(250, h - 80, width, std::max(kCaptionHeight, m_ctlCaption->heightForWidth(width)));
    m_ctlCaption->setGeometry(caption);
    const QRect link(250, caption.bottom() + kLinkDistance, width,
                     std::max(kLinkHeight, m_lnkViewLogs->sizeHint().height()));
    m_lnkViewLogs->setGeometry(link);
    const int bar = std::max(kBarHeight, m_ctlItemProgress->fontMetrics().height() + 2);
    const QRect itemBar(250, link.bottom() + kItemBarDistance, width, bar);
    m_ctlItemProgress->setGeometry(itemBar);
    // Both item bars share one rectangle; BeginRun shows only the first of them.
    m_ctlItemProgress2->setGeometry(itemBar);
    m_ctlFolderProgress->setGeometry(QRect(250, itemBar.bottom() + kFolderBarDistance, width, bar));
}

void C3FenraSaveNsfToPst::SetCaptionText(const QString &text)
{
    m_ctlCaption->setText(text);
    // The caption's height depends on its wrapped text, so each new text moves the controls below
    // it.
    PlaceControls();
}

void C3FenraSaveNsfToPst::FitStatusColumn()
{
    // The Status column takes the room the other columns leave, and grows with a
    // status wider than that (the list then scrolls sideways).
    m_lstFiles->resizeColumnToContents(StatusColumn);
    const int room = m_lstFiles->viewport()->width() - m_lstFiles->columnWidth(NameColumn)
        - m_lstFiles->columnWidth(ServerColumn);
    // Example: viewport 800, Name 300, Server 200 leave a room of 300. Contents of 150 give
    // max(200, 300, 150) = 300; contents of 450 give 450.
    m_lstFiles->setColumnWidth(StatusColumn, std::max({kStatusWidth, room, m_lstFiles->columnWidth(StatusColumn)}));
}

bool C3FenraSaveNsfToPst::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lstFiles->viewport() && event->type() == QEvent::Resize)
        FitStatusColumn();
    // The base filter still receives the event, so the resize is not swallowed here.
    return CFenraCommonBaseView::eventFilter(watched, event);
}

// ---- Hooks ----

void C3FenraSaveNsfToPst::OnNext()
{
    Frame().GoToNextPage(-1);
}

void C3FenraSaveNsfToPst::OnBack()
{
    // In source mode 2, Back makes the same GoToNextPage(-1) call as Next does.
    if (Frame().GetSourceMode() == 2)
        Frame().GoToNextPage(-1);
    else
        Frame().GoToPreviousPage(2);
}

void C3FenraSaveNsfToPst::OnExit()
{
    Frame().close();
}

void C3FenraSaveNsfToPst::OnStop()
{
    // IsRunning() tells the frame whether a run is going; the callback sets the stop flag that the
    // run was given.
    Frame().AskToStop(QStringLiteral("Are you sure, you want to stop the saving process ?"), IsRunning(),
                      [this] { m_bStop = true; });
}

int C3FenraSaveNsfToPst::OnPageActivated()
{
    // The keys go to this page from now on, also when no run starts.
    Frame().m_nWizardStep = 3;
    for (CPercentProgressCtrl *bar : {m_ctlFolderProgress, m_ctlItemProgress, m_ctlItemProgress2}) {
        bar->hide();
        bar->setValue(0);
        bar->SetWindowText(QString());
    }
    m_ctlCaption->hide();
    SetCaptionText(QString());
    m_lstFiles->hide();
    m_lstFiles->clear();
    HideNext();
    HideBack();
    HideExit();
    HideStop();
    HidePreview();
    m_lnkViewLogs->hide();

    if (Frame().GetTargetKind() == 1)
        ferry::showMessageBox(QStringLiteral("It is recommended to close all instances of Microsoft Outlook while "
                                             "saving file(s)"),
                              ferry::MessageIcon::Information);
    CSavingModeDlg dialog(this);
    // Any end but Accepted brings back Next, Back and Exit, so the user can move on or leave; 0
    // tells the caller that no run started.
    if (ferry::wizard::RunModal(dialog) != QDialog::Accepted) {
        ShowNext();
        ShowBack();
        ShowExit();
        return 0;
    }
    // The mode and the mark must reach the frame before StartRun, since the run starts reading
    // right away.
    Frame().SetSavingMode(dialog.GetSavingMode());
    Frame().SetMarkUnread(dialog.GetMarkUnread());
    StartRun();
    return 1;
}

void C3FenraSaveNsfToPst::StartRun()
{
    // A listing of the folder selection page must be over before the run uses
    // the Notes source; a preview left meanwhile ends on its own, and the run's
    // turn on the Notes source comes after it.
    if (m_pFolderPage)
        m_pFolderPage->StopAndWait();
    // Both stop signals are cleared before the thread starts, so a stop from an earlier run cannot
    // end this one at once.
    Frame().ClearStop();
    m_bStop = false;
    Frame().m_nWizardStep = 3;
    Frame().m_bWaitShown = 1;
    // The frame gets the two item bars for the run and has them taken away again in StopAndWait or
    // OnRunEnded.
    Frame().SetProgressBars(m_ctlItemProgress, m_ctlItemProgress2);
    m_outcome = SavingRunOutcome();
    m_pSaveThread = QThread::create(&C3FenraSaveNsfToPst::SaveThreadProc, this);
    m_pSaveThread->setObjectName(QStringLiteral("saving run"));
    // Each run gets a new number. A finished signal that arrives after another run has started no
    // longer matches m_nRunId and is ignored.
    const int run = ++m_nRunId;
    connect(
        m_pSaveThread, &QThread::finished, this,
        [this, run] {
            if (run == m_nRunId)
                OnRunEnded();
        },
        Qt::QueuedConnection);
    m_pSaveThread->start();
    m_ctlCaption->show();
}

void C3FenraSaveNsfToPst::SaveThreadProc(C3FenraSaveNsfToPst *page)
{
    // Runs on the saving thread. m_outcome is read only after wait() has joined this thread.
    page->m_outcome = CSavingRun(page->Frame(), *page, page->m_bStop).Run();
}

void C3FenraSaveNsfToPst::StopAndWait()
{
    // Does nothing when no run is going. It shows no outcome, and the pending OnRunEnded then
    // finds no thread and returns.
    if (!m_pSaveThread)
        return;
    Frame().RequestStop();
    m_bStop = true;
    m_pSaveThread->wait();
    delete m_pSaveThread;
    m_pSaveThread = nullptr;
    Frame().SetProgressBars(nullptr, nullptr);
    Frame().m_bWaitShown = 0;
}

void C3FenraSaveNsfToPst::OnRunEnded()
{
    if (!m_pSaveThread)
        return;  // already ended by StopAndWait
    // finished is emitted before the thread has fully returned, so wait() must come before the
    // delete.
    m_pSaveThread->wait();
    delete m_pSaveThread;
    m_pSaveThread = nullptr;
    Frame().SetProgressBars(nullptr, nullptr);
    Frame().m_bWaitShown = 0;

    HideStop();
    SetCaptionText(m_outcome.caption);
    m_ctlFolderProgress->hide();
    m_ctlItemProgress->hide();
    m_ctlItemProgress2->hide();
    // The saved-location dialog takes precedence; the message box appears only when the run gave
    // no dialog caption, and neither appears when both texts are empty.
    if (!m_outcome.savedDialogCaption.isEmpty()) {
        CSavedLocationDlg saved(this);
        saved.SetTexts(m_outcome.pstFolder, m_outcome.savedDialogCaption);
        ferry::wizard::RunModal(saved);
    } else if (!m_outcome.boxText.isEmpty()) {
        ferry::showMessageBox(m_outcome.boxText, ferry::MessageIcon::Information);
    }
    m_lnkViewLogs->show();
    ShowNext();
    ShowBack();
    ShowExit();
    update();
    // Emitted last, once the page shows its final state.
    Q_EMIT runFinished();
}

void C3FenraSaveNsfToPst::OnViewLogs()
{
    ferry::wizard::ShellOpener::instance()->OpenEngineLog(Frame().GetEngineLogPath());
}

// ---- Keys ----

void C3FenraSaveNsfToPst::FocusButton(QWidget *button)
{
    button->setFocus(Qt::OtherFocusReason);
}

bool C3FenraSaveNsfToPst::OnForwardedKey(int key, bool alt)
{
    // T stops the run whether or not Alt is held; any other key with Alt is left to the caller.
    if (key == Qt::Key_T) {
        OnStop();
        return true;
    }
    if (alt)
        return false;
    QWidget *focus = QApplication::focusWidget();
    // Left, Right and the Enter keys on Next and Back act only while both buttons are visible.
    const bool navigation = NextButton()->isVisible() && BackButton()->isVisible();
    switch (key) {
    case Qt::Key_Left:
        if (!navigation)
            return false;
        FocusButton(BackButton());
        return true;
    case Qt::Key_Right:
        if (!navigation)
            return false;
        FocusButton(NextButton());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (navigation && focus == NextButton())
            OnNext();
        else if (navigation && focus == BackButton())
            OnBack();
        else if (focus == ExitButton())
            Frame().close();
        else
            return false;
        return true;
    case Qt::Key_Tab: {
        // Tab cycles Exit, Back, Next through m_nTabCounter (0, 1, 2, then 0 again), whether or
        // not the buttons are visible.
        QWidget *const ring[] = {ExitButton(), BackButton(), NextButton()};
        FocusButton(ring[m_nTabCounter]);
        m_nTabCounter = (m_nTabCounter + 1) % 3;
        return true;
    }
    default:
        return false;
    }
}

bool C3FenraSaveNsfToPst::PreTranslateKey(QKeyEvent *event)
{
    // True for F1 and for any key held with Ctrl.
    return event->key() == Qt::Key_F1 || (event->modifiers() & Qt::ControlModifier);
}

// ---- The run's view (run's thread) ----

void C3FenraSaveNsfToPst::BeginRun()
{
    // Called from the run's thread; everything inside runs later on the page's thread.
    RunOnOwnerThread(this, [this] {
        HideNext();
        HideBack();
        HideExit();
        m_ctlFolderProgress->setValue(0);
        m_ctlItemProgress->setValue(0);
        SetCaptionText(QStringLiteral("Initializing saving .. please wait..."));
        m_ctlFolderProgress->show();
        m_ctlItemProgress->show();
        // The second item bar covers the same place as the first, so it stays hidden here.
        m_ctlItemProgress2->hide();
    });
}

void C3FenraSaveNsfToPst::ShowFileRows(const QStringList &paths, const QStringList &servers)
{
    // The lists are captured by value, so the posted call keeps its own copies.
    RunOnOwnerThread(this, [this, paths, servers] {
        m_lstFiles->clear();
        const CShellIcons *icons = Frame().GetSmallIconList();
        for (int i = 0; i < paths.size(); ++i) {
            // A missing server entry gives an empty text; every row starts as Pending.
            auto *row = new QTreeWidgetItem(m_lstFiles, {paths[i], QString(), servers.value(i)});
            row->setIcon(NameColumn, FileIcon(icons, paths[i]));
            row->setToolTip(NameColumn, paths[i]);
            ShowStatus(row, QStringLiteral("Pending"));
        }
        m_lstFiles->show();
        FitStatusColumn();
    });
}

void C3FenraSaveNsfToPst::HideFileRows()
{
    RunOnOwnerThread(this, [this] { m_lstFiles->hide(); });
}

void C3FenraSaveNsfToPst::ShowStopButton()
{
    RunOnOwnerThread(this, [this] {
        ShowStop();
        HidePreview();
    });
}

void C3FenraSaveNsfToPst::SetRowStatus(int row, const QString &status)
{
    RunOnOwnerThread(this, [this, row, status] {
        // A row number beyond the list yields null and is ignored.
        if (QTreeWidgetItem *item = m_lstFiles->topLevelItem(row)) {
            ShowStatus(item, status);
            FitStatusColumn();
        }
    });
}

void C3FenraSaveNsfToPst::ShowStatus(QTreeWidgetItem *row, const QString &status)
{
    row->setText(StatusColumn, status);
    row->setToolTip(StatusColumn, status);
}

void C3FenraSaveNsfToPst::SetCaption(const QString &text)
{
    // Goes through SetCaptionText, so the controls below are placed again for the caption's new
    // height.
    RunOnOwnerThread(this, [this, text] { SetCaptionText(text); });
}

void C3FenraSaveNsfToPst::ShowLogLink()
{
    RunOnOwnerThread(this, [this] { m_lnkViewLogs->show(); });
}

IProgressBar &C3FenraSaveNsfToPst::FolderProgress()
{
    // The run sets the folder bar through this reference, directly and without RunOnOwnerThread.
    return *m_ctlFolderProgress;
}

void C3FenraSaveNsfToPst::ResetProgress()
{
    // Sets all three bars directly with SetPos, not through RunOnOwnerThread.
    m_ctlFolderProgress->SetPos(0);
    m_ctlItemProgress->SetPos(0);
    m_ctlItemProgress2->SetPos(0);
}
