/*
 * Builds and runs the wizard's main window: menus, toolbar and status bar, the Notes source's
 * start, the wait dialog, the preview-size question and the page view as central widget. Menu
 * commands, page changes and keys reach the pages through m_pMainView, checked for null before
 * each use. Worker pauses and stops go through the Notes source's stop object. Closing refuses
 * during a save, asks the user, saves the layout, stops the workers and deletes the work folder.
 * An application-wide event filter turns key presses into window commands or forwards them to the
 * pages.
 */
#include "wizard/main_frame.h"

#include "export/folder_tool.h"
#include "platform/folders/user_folders.h"
#include "platform/msgbox/message_box.h"
#include "platform/settings/profile_settings.h"
#include "wizard/about_dialog.h"
#include "wizard/help_window.h"
#include "wizard/main_view.h"
#include "wizard/modal_runner.h"
#include "wizard/shell_opener.h"
#include "wizard/target_dialogs.h"
#include "wizard/controls/bitmaps.h"
#include "wizard/controls/frame_theme.h"
#include "wizard/controls/preview_size_warning_dlg.h"
#include "wizard/controls/ui_thread.h"
#include "wizard/wait_dialog.h"
#include "wizard/wizard_page.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>

#include <algorithm>

namespace {

using ferry::MessageAnswer;
using ferry::MessageButtons;
using ferry::MessageIcon;

// Profile section for the window's state and geometry, written by SaveWindowState and read by
// RestoreWindowState.
const QString kCommandBarsSection = QStringLiteral("CommandBars");

// A control the user types into: the window's letter keys leave it alone.
bool IsTextInput(const QWidget *widget)
{
    // No focus widget counts as no text input, so the window then handles the keys.
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    // A combo box that cannot be edited takes no typed text, so letter keys still reach the
    // window's handling.
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return false;
}

bool IsModifierKey(int key)
{
    // eventFilter drops lone modifier presses so a held Alt or Ctrl does not reach HandleKey as a
    // key of its own.
    return key == Qt::Key_Alt || key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Meta
        || key == Qt::Key_AltGr;
}

} // namespace

CMainFrame::CMainFrame(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Ferrymail"));
    // Only the starting minimum; FitMinimumSize later raises the height to fit the bars and the
    // pages.
    setMinimumSize(kMinimumSize);
    // The toolbar offers no context menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

CMainFrame::~CMainFrame()
{
    // Removed first so no key reaches HandleKey while the view and the dialogs are torn down.
    qApp->removeEventFilter(this);
    // The pages wait for their workers here, while the Notes source and the
    // target session they use still exist.
    delete takeCentralWidget();
    // Cleared so the menu lambdas and key handling, which check it, no longer reach the deleted
    // view.
    m_pMainView = nullptr;
    delete m_pWaitDialog;
    m_pWaitDialog = nullptr;
    // Resets what OnCreate registered with SetWaitDialog and SetPreviewSizeQuestion once the
    // dialogs are gone.
    SetWaitDialog(nullptr);
    SetPreviewSizeQuestion(nullptr);
    // Made only on the first help request; when help was never shown this deletes a null pointer,
    // which does nothing.
    delete m_pHelpWindow;
}

bool CMainFrame::OnCreate()
{
    // Built before the Notes check, so the bars exist even when OnCreate returns false.
    CreateCommandBars();

    // On failure no wait dialog, view or event filter is set up and m_bCreated is not set, so
    // closeEvent closes without asking.
    if (!m_notesSource.InitNotes()) {
        ferry::showMessageBox(QStringLiteral("Unable to locate Lotus notes, please install lotusnotes on this computer"),
                              MessageIcon::Information);
        return false;
    }

    m_pWaitDialog = new CWaitProgressDlg(this);
    // The dialog's Stop button reaches the running page through OnWaitDialogStop and the view.
    connect(m_pWaitDialog, &CWaitProgressDlg::stopClicked, this, &CMainFrame::OnWaitDialogStop);
    SetWaitDialog(m_pWaitDialog);

    m_imlTreeIcons = ferry::controls::MakeTreeImageList();
    m_pPreviewSizeQuestion = new CPreviewSizeQuestion(this);
    SetPreviewSizeQuestion(m_pPreviewSizeQuestion);
    // Any non-zero profile value turns the default on; OnAdvanceSettings reads it again after the
    // dialog may have changed it.
    m_notesSource.m_bShowViewsDefault =
        ferry::GetProfileInt(QStringLiteral("CDlgAdvancesETTINGS"), QStringLiteral("Check"), 0) != 0;
    // Page 1 comes first, so Advance Settings starts enabled.
    m_bOnFirstPage = 1;

    auto *view = new CFerrymailView(*this);
    setCentralWidget(view);
    // Restored before FitMinimumSize so the minimum is fitted to the restored bars and size.
    RestoreWindowState();
    FitMinimumSize();
    // Installed last so no key is handled before the view exists; eventFilter also checks
    // m_bCreated.
    qApp->installEventFilter(this);
    m_bCreated = true;
    return true;
}

void CMainFrame::CreateCommandBars()
{
    m_pStatusText = new QLabel(QStringLiteral("Ready"));
    statusBar()->addWidget(m_pStatusText, 1);

    // Adds an item with a standard style icon and connects it; the action is returned for the
    // toolbar and for enabling.
    const auto action = [this](QMenu *menu, const QString &text, QStyle::StandardPixmap icon, auto slot) {
        QAction *act = menu->addAction(style()->standardIcon(icon), text);
        connect(act, &QAction::triggered, this, slot);
        return act;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    // Each file command checks the view, since these menus exist before the view is made and
    // outlive it during destruction.
    action(file, QStringLiteral("&Add File(s)"), QStyle::SP_FileIcon, [this] {
        if (m_pMainView)
            m_pMainView->OnAddFiles();
    });
    action(file, QStringLiteral("Add &Domino File(s)"), QStyle::SP_DriveNetIcon, [this] {
        if (m_pMainView)
            m_pMainView->OnAddDominoFiles();
    });
    action(file, QStringLiteral("Export"), QStyle::SP_ArrowForward, [this] {
        if (m_pMainView)
            m_pMainView->OnExport();
    });
    file->addSeparator();
    action(file, QStringLiteral("E&xit"), QStyle::SP_DialogCloseButton, [this] { close(); });

    QMenu *tools = menuBar()->addMenu(QStringLiteral("Tools"));
    m_actAdvanceSettings = action(tools, QStringLiteral("Advance Settings"), QStyle::SP_FileDialogDetailedView,
                                  [this] { OnAdvanceSettings(); });
    // The enabled state is refreshed each time the menu opens, besides the updates made on page
    // changes.
    connect(tools, &QMenu::aboutToShow, this, [this] { m_actAdvanceSettings->setEnabled(IsOnFirstPage()); });

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    action(help, QStringLiteral("&Help"), QStyle::SP_DialogHelpButton, [this] { OnHelp(); });
    QAction *homePage = action(help, QStringLiteral("Software home page"), QStyle::SP_DirHomeIcon,
                               [this] { OnHomePage(); });
    QAction *about = action(help, QStringLiteral("&About Ferrymail"), QStyle::SP_MessageBoxInformation,
                            [this] { OnAbout(); });

    m_pStandardBar = addToolBar(QStringLiteral("Standard"));
    m_pStandardBar->setObjectName(QStringLiteral("Standard"));
    m_pStandardBar->setIconSize(QSize(32, 32));
    // The toolbar reuses the help menu's actions, so both share one handler and enabled state.
    m_pStandardBar->addAction(homePage);
    m_pStandardBar->addAction(about);

    // The bars' own look; the window owns the theme.
    menuBar()->setWindowTitle(QStringLiteral("Menu Bar"));
    (new CFrameTheme)->Install(this);
}

// ---- Pages ----

void CMainFrame::GoToNextPage(int index)
{
    if (!m_pMainView)
        return;
    m_pMainView->SelectPage(index + 1);
    // Page indices start at 0: index 0 moves to page 1 and clears the flag; only a target of page
    // 0 sets it and enables Advance Settings.
    m_bOnFirstPage = index + 1 == 0 ? 1 : 0;
    if (m_actAdvanceSettings)
        m_actAdvanceSettings->setEnabled(IsOnFirstPage());
}

void CMainFrame::GoToPreviousPage(int index)
{
    if (!m_pMainView)
        return;
    m_pMainView->SelectPage(index - 1);
    m_bOnFirstPage = index - 1 == 0 ? 1 : 0;
    if (m_actAdvanceSettings)
        m_actAdvanceSettings->setEnabled(IsOnFirstPage());
}

void CMainFrame::ForwardServerFiles(const QString &server, const QStringList &paths)
{
    if (m_pMainView)
        m_pMainView->OnServerFiles(server, paths);
}

// ---- Commands ----

QString CMainFrame::HelpFolderPath() const
{
    return HelpFolder(GetAppFolder());
}

void CMainFrame::ShowHelpPage(const QString &page, const QString &missingText)
{
    const QString folder = HelpFolderPath();
    // Help counts as present only when its contents page is a file; otherwise the caller's text is
    // shown and no window is made.
    if (!QFileInfo(folder + kHelpContentsPage).isFile()) {
        ferry::showMessageBox(missingText, MessageIcon::Information);
        return;
    }
    // One help window is made on demand and reused for every later page.
    if (!m_pHelpWindow)
        m_pHelpWindow = new CHelpWindow(folder);
    m_pHelpWindow->ShowPage(page);
}

void CMainFrame::OnHelp()
{
    ShowHelpPage(kHelpContentsPage, QStringLiteral("Ferrymail.chm file not exist, please reinstall software"));
}

void CMainFrame::OnHelpTopic(int mapId)
{
    ShowHelpPage(HelpPageOfMapId(mapId), QStringLiteral("Ferrymail.chm file not exist, please reinstall software "));
}

void CMainFrame::OnSampleCsv()
{
    ferry::wizard::ShellOpener::instance()->OpenSampleCsv(GetAppFolder());
}

void CMainFrame::OnHomePage()
{
    ferry::wizard::ShellOpener::instance()->OpenProductLink(ferry::wizard::ProductLink::HomePage);
}

void CMainFrame::OnAbout()
{
    CAboutDlg about(this);
    ferry::wizard::RunModal(about);
}

void CMainFrame::OnAdvanceSettings()
{
    // Runs only from page 1, matching the command's enabled state; a call from another page does
    // nothing.
    if (!IsOnFirstPage())
        return;
    RunAdvanceSettingsDialog(*this);
    m_notesSource.m_bShowViewsDefault =
        ferry::GetProfileInt(QStringLiteral("CDlgAdvancesETTINGS"), QStringLiteral("Check"), 0) != 0;
}

void CMainFrame::OnWaitDialogStop()
{
    if (m_pMainView)
        m_pMainView->OnWaitDialogStop();
}

// ---- Wait dialog ----

void CMainFrame::ShowWaitDialog(const QString &text)
{
    CWaitProgressDlg *dialog = m_pWaitDialog;
    if (!dialog)
        return;
    // Both flags are set before the queued show, so OnClose and a pending hide see the run at
    // once.
    dialog->m_bShown = 1;
    m_bWaitShown = 1;
    dialog->GetProgressCtrl()->SetPos(0);
    // Message and show run on the dialog's own thread, so this method can be called from a worker.
    ferry::controls::RunOnOwnerThread(dialog, [dialog, text] {
        dialog->SetMessage(text);
        dialog->show();
    });
}

void CMainFrame::HideWaitDialog()
{
    CWaitProgressDlg *dialog = m_pWaitDialog;
    if (!dialog)
        return;
    dialog->GetProgressCtrl()->SetPos(100);
    dialog->m_bShown = 0;
    m_bWaitShown = 0;
    ferry::controls::RunOnOwnerThread(dialog, [dialog] {
        // Skipped when ShowWaitDialog ran again before this queued step, so the next run keeps its
        // dialog.
        if (!dialog->m_bShown.load())
            dialog->hide();
    });
}

// ---- Shared state ----

void CMainFrame::SetFolderTree(IFolderTree *tree)
{
    m_notesSource.SetFolderTree(tree);
}

void CMainFrame::SetProgressBars(IProgressBar *itemBar, IProgressBar *docBar)
{
    m_notesSource.SetSaveProgress(itemBar, docBar);
}

void CMainFrame::HoldWorkers()
{
    // Hold and Release bracket a pause; workers that call WaitWhileHeld wait in Poll while it
    // lasts.
    m_notesSource.Stop().Hold();
}

void CMainFrame::ReleaseWorkers()
{
    m_notesSource.Stop().Release();
}

void CMainFrame::AskToStop(const QString &question, bool workersRunning, const std::function<void()> &onYes)
{
    // Workers are held only while the question is open and released after either answer.
    if (workersRunning)
        HoldWorkers();
    if (ferry::showMessageBox(question, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes) {
        // onYes runs after the stop request and before the workers are released.
        RequestStop();
        if (onYes)
            onYes();
    }
    if (workersRunning)
        ReleaseWorkers();
}

void CMainFrame::WaitWhileHeld()
{
    m_notesSource.Stop().Poll();
}

int CMainFrame::HeldWorkerCount()
{
    return m_notesSource.Stop().WaitingCount();
}

SaveCounts CMainFrame::GetSaveCounts() const
{
    // Copies the Notes source's five counters into one value; ClearSaveCounts resets them there.
    SaveCounts counts;
    counts.saved = m_notesSource.m_nItemsSaved;
    counts.savedWithLoss = m_notesSource.m_nItemsSavedWithLoss;
    counts.skipped = m_notesSource.m_nItemsSkipped;
    counts.notSaved = m_notesSource.m_nItemsNotSaved;
    counts.failed = m_notesSource.m_nItemsFailed;
    return counts;
}

void CMainFrame::ClearSaveCounts()
{
    m_notesSource.ClearSaveCounts();
}

// ---- Closing ----

bool CMainFrame::OnClose()
{
    // A running save blocks closing with a message; a wait dialog still visible without a run
    // blocks it silently.
    if (m_bWaitShown.load()) {
        ferry::showMessageBox(QStringLiteral("Please stop the current saving process and then exit."),
                              MessageIcon::Information);
        return false;
    }
    if (m_pWaitDialog && m_pWaitDialog->isVisible())
        return false;
    if (ferry::showMessageBox(QStringLiteral("Are you sure , you want to close the application?"),
                              MessageIcon::Question, MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return false;
    // The window goes first; what is still to end ends after it, unseen: the
    // writes of its layout to the profile (each brought to the disk, which a
    // busy disk may take seconds for) and the pages' workers. A preview still
    // being built (or left by the user) would write its files into the work
    // folder after it has gone.
    const QByteArray state = saveState();
    // Taken before hide, while the window still shows its layout.
    const QByteArray geometry = saveGeometry();
    hide();
    SaveWindowState(state, geometry);
    if (m_pMainView)
        m_pMainView->StopWorkers();
    const ferry::FolderResult work = ferry::workFolder();
    // The work folder is removed only when it can be located; otherwise it stays in place.
    if (work.ok())
        CFolderTool().DeleteFolderTree(work.path);
    return true;
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // While the window waits for a check it takes no input; it does not close either.
    if (m_bCreated && !isEnabled()) {
        event->ignore();
        return;
    }
    // Before OnCreate succeeds the window closes without the question or the cleanup.
    if (!m_bCreated || OnClose()) {
        if (m_pHelpWindow)
            m_pHelpWindow->close();
        event->accept();
    } else {
        event->ignore();
    }
}

void CMainFrame::FitMinimumSize()
{
    // What the bars take of the window's height is left to the pages.
    layout()->activate();
    // For example, a 700-high window with a 600-high central widget leaves 100 for the bars; a
    // page hint of 550 then gives 650 if that beats kMinimumSize's height.
    const int bars = height() - centralWidget()->height();
    setMinimumSize(kMinimumSize.width(),
                   std::max(kMinimumSize.height(), bars + centralWidget()->minimumSizeHint().height()));
}

void CMainFrame::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A font change alters the heights of the bars and pages, so the minimum is refitted once the
    // view exists.
    if (event->type() == QEvent::FontChange && m_pMainView)
        FitMinimumSize();
}

void CMainFrame::SaveWindowState(const QByteArray &state, const QByteArray &geometry)
{
    QString error;
    // The second write is skipped when the first fails, and one message carries the error.
    if (!ferry::WriteProfileBinary(kCommandBarsSection, QStringLiteral("State"), state, &error)
        || !ferry::WriteProfileBinary(kCommandBarsSection, QStringLiteral("Geometry"), geometry, &error))
        ferry::showInformation(QStringLiteral("The window's layout could not be saved: %1.").arg(error));
}

void CMainFrame::RestoreWindowState()
{
    const QByteArray geometry = ferry::GetProfileBinary(kCommandBarsSection, QStringLiteral("Geometry"));
    // Empty data, as on a first start, keeps the default layout.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray state = ferry::GetProfileBinary(kCommandBarsSection, QStringLiteral("State"));
    if (!state.isEmpty())
        restoreState(state);
}

// ---- Keys ----

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    QWidget *focus = QApplication::focusWidget();
    // Each key is looked at once, where it is delivered first.
    if (watched != (focus ? static_cast<QObject *>(focus) : static_cast<QObject *>(QApplication::activeWindow())))
        return false;
    // The wait dialog's keys are the window's too (T stops the listing, X is refused).
    const auto ours = [this](const QWidget *window) {
        return window == this || (m_pWaitDialog && window == m_pWaitDialog);
    };
    // Keys are left alone while a modal dialog or popup is open, when focus sits in another
    // window, or when the focus takes text.
    if (!m_bCreated || !ours(QApplication::activeWindow()) || QApplication::activeModalWidget()
        || QApplication::activePopupWidget() || (focus && !ours(focus->window())) || IsTextInput(focus))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (IsModifierKey(key->key()))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Alt combinations are the window's, not the menu bar's.
        if (key->modifiers() & Qt::AltModifier)
            event->accept();
        // Returning false lets the event go on; the matching key press then comes back through
        // this filter to HandleKey.
        return false;
    }
    // A true result from HandleKey consumes the key.
    return HandleKey(key);
}

bool CMainFrame::HandleKey(QKeyEvent *event)
{
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    CFenraCommonBaseView *page = m_pMainView ? m_pMainView->ActivePage() : nullptr;
    // The active page sees the key first, but only while the focus is inside it.
    if (page && page->Contains(QApplication::focusWidget()) && page->PreTranslateKey(event))
        return true;
    if (alt) {
        if (key == Qt::Key_F4 || key == Qt::Key_X) {
            close();
            return true;
        }
        if (key == Qt::Key_H) {
            OnHelp();
            return true;
        }
        // Other Alt keys go to the view marked as Alt; without a view they pass on.
        return m_pMainView && m_pMainView->ForwardKey(key, true);
    }
    // H without Ctrl, and F1 with any modifier, open the help contents.
    if ((!ctrl && key == Qt::Key_H) || key == Qt::Key_F1) {
        OnHelp();
        return true;
    }
    if (!ctrl && key == Qt::Key_X) {
        close();
        return true;
    }
    // F5, Ctrl+S, Ctrl+N and Ctrl+F4 are consumed here, so neither the page nor the view receives
    // them.
    if (key == Qt::Key_F5 || (ctrl && (key == Qt::Key_S || key == Qt::Key_N || key == Qt::Key_F4)))
        return true;
    // Every other key goes to the view without Alt, and its answer decides whether the key is
    // consumed.
    return m_pMainView && m_pMainView->ForwardKey(key, false);
}
