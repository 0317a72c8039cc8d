/*
 * Builds the two-step selection dialog and drives it. Typed or searched server names go into the
 * server list, and a click on a server lists that server's files on the worker. The file rows are
 * a filtered view over m_entries, which holds every listed path and its tick. Each worker job
 * starts through StartListing after SetBusy(true), and its done step clears the frame's stop
 * request and leaves the busy state. The row data under kEntryRole links a shown row back to its
 * entry, so ticks survive refiltering and Add reads the entries rather than the rows. StopWorker
 * runs on done() and in the destructor.
 */
#include "targets/domino_file_dialog.h"

#include "notes/notes_thread.h"
#include "platform/msgbox/message_box.h"
#include "targets/dialog_look.h"
#include "wizard/controls/list_ctrl_ex1.h"
#include "wizard/controls/symbol_edit.h"
#include "wizard/main_frame_core.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

using ferry::MessageIcon;
using ferry::showMessageBox;

namespace {

// The text slot of a CListRowRecord that holds an NSF file's path.
constexpr int kPathSlot = 5;
// Each file row keeps its entry's index in m_entries under this role, because the filter shows
// only some entries and row numbers differ from entry indexes.
constexpr int kEntryRole = Qt::UserRole;

} // namespace

CDominoFileSelectionDlg::CDominoFileSelectionDlg(CMainFrameCore &frame, QWidget *parent)
    : QDialog(parent), m_frame(frame)
{
    setWindowTitle(QStringLiteral("Domino Server File Selection"));
    PaintDialogWhite(this);

    m_serverGroup = new QGroupBox(
        QStringLiteral("Step 1: Find or Add the Domino Server Name , Then select the Domino Server Name from the list"),
        this);
    m_serverName = new QLineEdit(m_serverGroup);
    m_addServer = new QPushButton(QStringLiteral("Add Server"), m_serverGroup);
    m_servers = new QTreeWidget(m_serverGroup);
    m_servers->setHeaderLabels({QStringLiteral("IP Address/Name(s)")});
    m_servers->setColumnWidth(0, 200);
    m_servers->setRootIsDecorated(false);
    m_servers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_animation = new QProgressBar(m_serverGroup);
    // A range of 0 to 0 makes the bar a busy indicator with no progress value; it is shown only
    // while a listing runs.
    m_animation->setRange(0, 0);
    m_animation->setTextVisible(false);
    m_animation->hide();
    m_status = new QLabel(m_serverGroup);
    m_searchServer = new QPushButton(QStringLiteral("Search Server"), m_serverGroup);
    // Stop takes the place of Add Server while busy, because SetBusy swaps their visibility.
    m_stop = new QPushButton(QStringLiteral("Stop"), m_serverGroup);
    m_stop->hide();
    auto *servers = new QGridLayout(m_serverGroup);
    servers->addWidget(m_serverName, 0, 0);
    servers->addWidget(m_addServer, 0, 1);
    // The server list spans grid rows 1 to 3, beside Search Server and Stop.
    servers->addWidget(m_servers, 1, 0, 3, 1);
    servers->addWidget(m_searchServer, 1, 1);
    servers->addWidget(m_stop, 2, 1);
    servers->addWidget(m_animation, 4, 0);
    servers->addWidget(m_status, 5, 0, 1, 2);

    m_fileGroup = new QGroupBox(
        QStringLiteral("Step 2: Select the nsf files belonging to the selected Domino Server and click Add button"),
        this);
    m_selectAll = new QPushButton(QStringLiteral("Select All"), m_fileGroup);
    m_unselectAll = new QPushButton(QStringLiteral("Unselect All"), m_fileGroup);
    m_files = new CListCtrlEx1(m_fileGroup);
    m_files->setHeaderLabels({QString(), QStringLiteral("NSF File(s)")});
    m_files->setColumnWidth(0, 20);
    m_files->setColumnWidth(1, 200);
    // Row 0 is the filter row: it is checkable but not selectable and stands for no file.
    // ClearFiles keeps it, and FileChanged ignores it.
    auto *filterRow = new QTreeWidgetItem(m_files);
    filterRow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    filterRow->setCheckState(0, Qt::Unchecked);
    // The search box is a child of the list; showEvent lays it over cell (0, 1) of the filter row.
    m_search = new CSymbolEdit(m_files);
    m_search->SetPromptText(QStringLiteral("Search... "));
    m_add = new QPushButton(QStringLiteral("Add"), m_fileGroup);
    auto *files = new QGridLayout(m_fileGroup);
    files->addWidget(m_selectAll, 0, 0);
    files->addWidget(m_unselectAll, 0, 1);
    files->addWidget(m_files, 1, 0, 1, 3);
    files->addWidget(m_add, 2, 2);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_finish = new QPushButton(QStringLiteral("Finish"), this);
    // No button is auto-default, so Enter presses none of them; keyPressEvent also swallows Enter
    // and Escape.
    for (QPushButton *button : {m_addServer, m_searchServer, m_stop, m_selectAll, m_unselectAll, m_add, m_cancel,
                                m_finish})
        button->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_finish);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_serverGroup);
    layout->addWidget(m_fileGroup);
    layout->addLayout(buttons);

    connect(m_addServer, &QPushButton::clicked, this, &CDominoFileSelectionDlg::AddServer);
    connect(m_searchServer, &QPushButton::clicked, this, &CDominoFileSelectionDlg::SearchServers);
    connect(m_servers, &QTreeWidget::itemClicked, this, &CDominoFileSelectionDlg::ServerClicked);
    connect(m_stop, &QPushButton::clicked, this, &CDominoFileSelectionDlg::StopListing);
    connect(m_selectAll, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(m_unselectAll, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(m_files, &QTreeWidget::itemChanged, this, &CDominoFileSelectionDlg::FileChanged);
    connect(m_search, &QLineEdit::textChanged, this, &CDominoFileSelectionDlg::ApplyFilter);
    connect(m_add, &QPushButton::clicked, this, &CDominoFileSelectionDlg::AddFiles);
    // Cancel and Finish both end in done(), which stops any running listing before the dialog
    // closes.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_finish, &QPushButton::clicked, this, &QDialog::accept);
}

CDominoFileSelectionDlg::~CDominoFileSelectionDlg()
{
    // Unlike the worker's own destructor, this also requests the frame's stop, so a running
    // listing ends early instead of being waited out.
    StopWorker();
}

void CDominoFileSelectionDlg::StopWorker()
{
    if (!m_worker.IsRunning())
        return;
    // The stop request comes first, so the listing ends early and the join inside Stop() does not
    // wait for a full listing.
    m_frame.RequestStop();
    m_worker.Stop();
    // The request is cleared after the join so it cannot stop a later listing; Stop() has dropped
    // the job's result, so the done step that would also clear it never runs.
    m_frame.ClearStop();
}

void CDominoFileSelectionDlg::SetSmartCloudMode(int smartCloud)
{
    // Any nonzero value selects SmartCloud mode; zero keeps the titles the constructor set.
    m_bSmartCloud = smartCloud != 0;
    if (!m_bSmartCloud)
        return;
    setWindowTitle(QStringLiteral("SmartCloud Notes/Verse File Selection"));
    m_serverGroup->setTitle(QStringLiteral("Find or Add the SmartCloud Notes/Verse Name, Then select the SmartCloud "
                                           "Notes/Verse Name from the list"));
    m_fileGroup->setTitle(QStringLiteral(
        "Select the nsf files belonging to the selected SmartCloud Notes/Verse and click Add button"));
}

void CDominoFileSelectionDlg::InsertServer(const QString &name)
{
    // New names go to the top, so the most recently added server is listed first.
    m_servers->insertTopLevelItem(0, new QTreeWidgetItem({name}));
}

void CDominoFileSelectionDlg::AddServer()
{
    const QString name = m_serverName->text();
    if (name.isEmpty())
        return ferry::showInformation(QStringLiteral("Please enter IP address/ Server Name."));
    // A blank is forbidden as well, so a name such as "a b" is refused, like any name holding one
    // of the other listed characters.
    static const QString forbidden = QStringLiteral("\\/:*?\"<>| ");
    for (const QChar c : name)
        if (forbidden.contains(c))
            return ferry::showInformation(QStringLiteral("Please enter valid name"));
    // Names are kept upper-case and compared exactly, so typing "srv1" while "SRV1" is listed is
    // reported as a duplicate.
    const QString upper = name.toUpper();
    if (!m_servers->findItems(upper, Qt::MatchFixedString | Qt::MatchCaseSensitive).isEmpty())
        return ferry::showInformation(upper + QStringLiteral(" already exists in the list."));
    InsertServer(upper);
}

void CDominoFileSelectionDlg::SetBusy(bool busy)
{
    // Stop and Cancel stay enabled, so a running listing can still be stopped or the dialog
    // cancelled.
    SetEnabled({m_serverName, m_finish, m_add, m_searchServer, m_addServer, m_files, m_servers, m_selectAll,
                m_unselectAll},
               !busy);
    // The status text is cleared in both directions; StartListing sets its text after
    // SetBusy(true), which is why callers make the dialog busy first.
    m_status->clear();
    m_stop->setVisible(busy);
    m_addServer->setVisible(!busy);
    m_animation->setVisible(busy);
}

void CDominoFileSelectionDlg::SearchServers()
{
    // The dialog is made busy before the question, so nothing else can start while the question is
    // open. The busy bar that SetBusy showed is hidden until the user agrees.
    SetBusy(true);
    m_animation->hide();
    if (showMessageBox(QStringLiteral("The enumeration of server information can take several minutes\r\n\r\nDo you "
                                      "want to enumerate the server now?"),
                       MessageIcon::Question, ferry::MessageButtons::YesNo)
        != ferry::MessageAnswer::Yes) {
        SetBusy(false);
        return;
    }
    m_animation->show();
    // The job captures only the frame pointer, so the worker thread touches no member of the
    // dialog.
    CMainFrameCore *frame = &m_frame;
    StartListing(
        QStringLiteral("Please wait enumerating server."),
        [frame](const std::atomic<bool> &cancel) { return ServerSearchThreadProc(*frame, cancel); },
        [this](const QStringList &names) {
            // Names already listed are skipped, and each new name is inserted at the top: new
            // names A then B end up with B above A.
            for (const QString &name : names) {
                const QString upper = name.toUpper();
                if (m_servers->findItems(upper, Qt::MatchFixedString | Qt::MatchCaseSensitive).isEmpty())
                    InsertServer(upper);
            }
        });
}

CDominoFileSelectionDlg::Listing CDominoFileSelectionDlg::ListWithNotes(
    CMainFrameCore &frame, const std::atomic<bool> &cancel, const std::function<void(QStringList &)> &list)
{
    Listing listing;
    // The Notes source may still serve a worker before this one (a preview the
    // user has left); a listing cancelled meanwhile does not start.
    const auto turn = frame.TakeNotesTurn();
    // The cancel flag is checked only after the turn is taken, so a listing stopped while waiting
    // lists nothing and carries no error text.
    if (cancel)
        return listing;
    // The scope object lives until the return, so `list` runs with it in force on this worker
    // thread.
    const NotesThreadScope notes;
    list(listing.names);
    // An empty listing carries the frame's error text, whether the source had nothing or the
    // listing was stopped. An empty text is not shown.
    if (listing.names.isEmpty())
        listing.error = frame.GetNotesErrorText();
    return listing;
}

CDominoFileSelectionDlg::Listing CDominoFileSelectionDlg::ServerSearchThreadProc(CMainFrameCore &frame,
                                                                                 const std::atomic<bool> &cancel)
{
    return ListWithNotes(frame, cancel, [&frame](QStringList &names) { frame.ListDominoServers(names); });
}

CDominoFileSelectionDlg::Listing CDominoFileSelectionDlg::ServerFileListThreadProc(CMainFrameCore &frame,
                                                                                   const QString &server,
                                                                                   const std::atomic<bool> &cancel)
{
    // ListServerNsfFiles fills two lists; only the paths are kept and returned in the listing's
    // `names`, and the second list is dropped.
    return ListWithNotes(frame, cancel, [&frame, &server](QStringList &paths) {
        QStringList names;
        frame.ListServerNsfFiles(server, paths, names);
    });
}

void CDominoFileSelectionDlg::ClearFiles()
{
    // Removes rows from the bottom until only the filter row (row 0) is left; m_entries is not
    // touched.
    while (m_files->topLevelItemCount() > 1)
        delete m_files->takeTopLevelItem(m_files->topLevelItemCount() - 1);
}

void CDominoFileSelectionDlg::AppendFileRow(size_t entry)
{
    // Signals are blocked because setCheckState emits itemChanged before the entry index is stored
    // in the row; FileChanged would then read index 0 and overwrite the first entry's tick.
    const QSignalBlocker quiet(m_files);
    auto *row = new QTreeWidgetItem(m_files, {QString(), m_entries[entry].GetText(kPathSlot)});
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The tick comes from the entry's flag, so refiltering shows the earlier ticks again.
    row->setCheckState(0, m_entries[entry].GetFlag() ? Qt::Checked : Qt::Unchecked);
    row->setData(0, kEntryRole, qulonglong(entry));
}

void CDominoFileSelectionDlg::ServerClicked(QTreeWidgetItem *item)
{
    // The list and the entries are emptied first, so even a click that starts nothing (on an empty
    // item, or while busy) removes the previous server's files.
    ClearFiles();
    m_entries.clear();
    if (!item || item->text(0).isEmpty() || m_worker.IsRunning())
        return;
    const QString server = item->text(0);
    SetBusy(true);
    CMainFrameCore *frame = &m_frame;
    // The job captures the frame pointer and a copy of the server name, never the dialog.
    StartListing(
        QStringLiteral("Please wait while finding NSF file in server"),
        [frame, server](const std::atomic<bool> &cancel) { return ServerFileListThreadProc(*frame, server, cancel); },
        [this](const QStringList &paths) {
            // Every path becomes an unticked entry; ApplyFilter then shows the entries that match
            // the current search text.
            for (const QString &path : paths) {
                CListRowRecord entry;
                entry.SetText(kPathSlot, path);
                m_entries.push_back(entry);
            }
            ApplyFilter();
        });
}

void CDominoFileSelectionDlg::StartListing(const QString &status,
                                           std::function<Listing(const std::atomic<bool> &)> threadProc,
                                           const std::function<void(const QStringList &)> &show)
{
    m_status->setText(status);
    // The done step runs on the dialog's thread, and does not run at all when StopWorker stopped
    // the job first.
    m_worker.Start<Listing>(
        std::move(threadProc),
        [this, show](Listing listing) {
            // A stop request must not outlive the listing it was meant for.
            m_frame.ClearStop();
            SetBusy(false);
            // An empty listing never reaches `show`, so a search that found nothing leaves the
            // server list as it was, and a file listing leaves the file list empty.
            if (listing.names.isEmpty()) {
                // A listing stopped before it found anything has nothing to tell.
                if (!listing.error.isEmpty())
                    ferry::showInformation(listing.error);
                return;
            }
            show(listing.names);
        });
}

void CDominoFileSelectionDlg::FileChanged(QTreeWidgetItem *item, int column)
{
    // Only the check column of a file row matters; the filter row at index 0 has no entry.
    if (column != 0 || m_files->indexOfTopLevelItem(item) < 1)
        return;
    const size_t entry = item->data(0, kEntryRole).toULongLong();
    // The stored entry index finds the entry, not the row number. For example, if the filter
    // "mail" shows entries 2 and 5 as rows 1 and 2, a tick on row 2 updates entry 5.
    m_entries[entry].SetFlag(item->checkState(0) == Qt::Checked ? 1 : 0);
}

void CDominoFileSelectionDlg::SelectAll(bool select)
{
    // Signals are blocked so FileChanged does not run once for each row; the entries are updated
    // directly below instead.
    const QSignalBlocker quiet(m_files);
    // The filter row is ticked or unticked together with the file rows.
    for (int row = 0; row < m_files->topLevelItemCount(); ++row)
        m_files->topLevelItem(row)->setCheckState(0, select ? Qt::Checked : Qt::Unchecked);
    // Every entry changes, including those the filter hides, so Add takes the hidden ones too.
    for (CListRowRecord &entry : m_entries)
        entry.SetFlag(select ? 1 : 0);
}

void CDominoFileSelectionDlg::ApplyFilter()
{
    // Matching is a case-insensitive substring test, so an empty search text matches every path.
    const QString filter = m_search->text().toLower();
    // Rows are rebuilt from m_entries each time instead of being hidden, which is why each row
    // stores its entry index.
    ClearFiles();
    for (size_t entry = 0; entry < m_entries.size(); ++entry)
        if (m_entries[entry].GetText(kPathSlot).toLower().contains(filter))
            AppendFileRow(entry);
}

void CDominoFileSelectionDlg::AddFiles()
{
    // Entries are checked, not rows, so ticked files that the filter hides are still added.
    if (m_entries.empty())
        return ferry::showInformation(QStringLiteral("There are no NSF file(s) in the list."));
    QStringList paths;
    for (const CListRowRecord &entry : m_entries)
        if (entry.GetFlag())
            paths.append(entry.GetText(kPathSlot));
    if (paths.isEmpty())
        return ferry::showInformation(QStringLiteral("Please select NSF file(s) from the list."));
    // The server is the server list's current item, or an empty name when no item is current.
    const QTreeWidgetItem *server = m_servers->currentItem();
    // The dialog stays open after Add, so files from several servers can be added one server at a
    // time before Finish.
    Q_EMIT filesAdded(server ? server->text(0) : QString(), paths);
    ferry::showInformation(m_bSmartCloud
                   ? QStringLiteral("Selected file(s) are added, If you want to select file(s) from other SmartCloud "
                                    "Notes/Verse then click on that SmartCloud Notes/Verse name in the list or click "
                                    "on Finish button to proceed with the Migration process.")
                   : QStringLiteral("Selected file(s) are added, If you want to select file(s) from other Domino "
                                    "Server then click on that Domino Server Name in the list or click on Finish "
                                    "button to proceed with the Migration process."));
}

void CDominoFileSelectionDlg::StopListing()
{
    // This only requests the stop. The listing ends by itself, and its done step clears the
    // request and leaves the busy state.
    if (showMessageBox(QStringLiteral("Are you sure you want to stop current process ?"), MessageIcon::Question,
                       ferry::MessageButtons::YesNo)
        == ferry::MessageAnswer::Yes)
        m_frame.RequestStop();
}

void CDominoFileSelectionDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // PlaceEditOnCell is tried again on each showing until it returns true, and then never again.
    if (!m_bSearchPlaced)
        m_bSearchPlaced = m_files->PlaceEditOnCell(0, 1, m_search);
}

void CDominoFileSelectionDlg::closeEvent(QCloseEvent *event)
{
    // Closing through the window is refused while a listing runs; the dialog stays open.
    if (m_worker.IsRunning()) {
        ferry::showInformation(QStringLiteral("Please wait while searching finish"));
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CDominoFileSelectionDlg::keyPressEvent(QKeyEvent *event)
{
    // Enter and Escape are ignored here, so they neither accept nor reject the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDominoFileSelectionDlg::done(int result)
{
    // The listing is stopped before the base class closes the dialog.
    StopWorker();
    QDialog::done(result);
}
