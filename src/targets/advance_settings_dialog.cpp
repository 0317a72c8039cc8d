/*
 * Runs the Advance Settings dialog and the small dialog that adds one folder-name row. The
 * constructor reads both check boxes from the profile, then fills the editable table from the
 * stored pairs, or with the four default rows when nothing is stored. "Add New Folder" runs
 * CUserFolderDlg and passes its two names through AddFolderRow's checks, and the table's context
 * menu removes a row through RemoveRow. OK checks every row for commas before anything is written,
 * then writes "Check", "Check2" and the joined pairs in that order, and passes the view choice to
 * the frame only once all three writes succeed.
 */
#include "targets/advance_settings_dialog.h"

#include "export/folder_name_map.h"
#include "platform/msgbox/message_box.h"
#include "platform/settings/profile_settings.h"
#include "targets/dialog_look.h"
#include "wizard/job_settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <array>
#include <utility>

namespace {

// Profile section key, spelled exactly as this dialog reads and writes it; changing the text would
// leave the stored settings behind.
const QString kSettingsSection = QStringLiteral("CDlgAdvancesETTINGS");
// Number of default rows, the rows RemoveRow protects, and the row count asked of the split when
// the stored last index is 0 or less.
constexpr int kFixedRows = 4;

// Each pair is a Notes folder name and the Outlook folder name its items go to.
const std::array<std::pair<const char *, const char *>, kFixedRows> kDefaultRows = {{
    {"Inbox", "Inbox"}, {"Drafts", "Drafts"}, {"Sent", "Sent Items"}, {"Trash", "Deleted Items"}}};

// Columns share the width equally and the horizontal scroll bar is off, so StretchedColumnsWidth
// later sizes the list to fit every caption; a click selects one whole row.
QTableWidget *newList(int columns, QWidget *parent)
{
    auto *list = new QTableWidget(0, columns, parent);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    list->horizontalHeader()->setSectionsClickable(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// A cell can have no item, for example a row inserted but not yet filled; it reads as "".
QString cellText(const QTableWidget *list, int row, int column)
{
    const QTableWidgetItem *item = list->item(row, column);
    return item ? item->text() : QString();
}

// Shared by AddFolderRow and accept, so both comma refusals show the same text.
const QString kCommaInName = QStringLiteral("Folder name should not contain \",\".");

} // namespace

CUserFolderDlg::CUserFolderDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add User Define Folder"));
    PaintDialogWhite(this);
    m_notesFolder = new QLineEdit(this);
    m_outlookFolder = new QLineEdit(this);
    const DialogButtons buttons = NewDialogButtons(this, QStringLiteral("Add"), DefaultButton::Accept);
    m_add = buttons.accept;
    m_cancel = buttons.cancel;
    auto *layout = new QGridLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Add Lotus Notes folder name and a destination Outlook folder name:"), this), 0, 0,
        1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Lotus Notes Folder Name:"), this), 1, 0);
    layout->addWidget(m_notesFolder, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Outlook Folder Name:"), this), 2, 0);
    layout->addWidget(m_outlookFolder, 2, 1);
    layout->addWidget(buttons.box, 3, 0, 1, 2);
}

// The texts are copied before the dialog closes so the caller can read them after exec returns;
// they are not checked here, since AddFolderRow does the checking.
void CUserFolderDlg::accept()
{
    m_strNotesFolder = m_notesFolder->text();
    m_strOutlookFolder = m_outlookFolder->text();
    QDialog::accept();
}

CDlgAdvanceSettings::CDlgAdvanceSettings(CJobSettings *frame, QWidget *parent) : QDialog(parent), m_frame(frame)
{
    setWindowTitle(QStringLiteral("Advance Settings"));
    PaintDialogWhite(this);

    m_showViewFolders = new QCheckBox(QStringLiteral("Show \"View Folders\""), this);
    auto *group = new QGroupBox(this);
    m_editFolderNames = new QCheckBox(QStringLiteral("Edit Folder Name"), group);
    m_addNewFolder = new QPushButton(QStringLiteral("Add New Folder"), group);
    m_useDefault = new QPushButton(QStringLiteral("Use &Default"), group);
    m_defaultFolders = newList(1, group);
    m_defaultFolders->setHorizontalHeaderLabels({QStringLiteral("Default Lotus Notes Folders")});
    m_defaultFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // This list is only a reference beside the editable table: it has no edit triggers and is
    // never saved.
    for (const char *name : {"Inbox", "Draft", "Sent", "Trash"}) {
        const int row = m_defaultFolders->rowCount();
        m_defaultFolders->insertRow(row);
        m_defaultFolders->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(name)));
    }
    m_folderNames = newList(2, group);
    m_folderNames->setHorizontalHeaderLabels(
        { QStringLiteral("Lotus Notes Folders"), QStringLiteral("Outlook Folders") });
    // Cells can be edited in place, which skips AddFolderRow's checks; that is why accept checks
    // every row for commas again.
    m_folderNames->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                                   | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The lists are as wide as their captions need in the dialog's font.
    for (QTableWidget *list : {m_defaultFolders, m_folderNames})
        list->setMinimumWidth(StretchedColumnsWidth(list));
    m_folderNames->setContextMenuPolicy(Qt::CustomContextMenu);

    const DialogButtons buttons = NewDialogButtons(this, QStringLiteral("OK"), DefaultButton::Accept);
    m_ok = buttons.accept;
    m_cancel = buttons.cancel;

    auto *inner = new QGridLayout(group);
    inner->addWidget(m_editFolderNames, 0, 0, 1, 2);
    inner->addWidget(
        new QLabel(QStringLiteral("Edit Name of Lotus Notes folders to be migrated to Outlook mailbox. "), group), 1, 0,
        1, 2);
    inner->addWidget(m_addNewFolder, 2, 0);
    inner->addWidget(m_useDefault, 2, 1);
    inner->addWidget(m_defaultFolders, 3, 0);
    inner->addWidget(m_folderNames, 3, 1);
    inner->setColumnStretch(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_showViewFolders);
    layout->addWidget(group);
    layout->addWidget(buttons.box);

    // The connection is made before the stored state is set, so a stored "Check2" of 1 also runs
    // EnableTable through toggled.
    connect(m_editFolderNames, &QCheckBox::toggled, this, &CDlgAdvanceSettings::EnableTable);
    connect(m_addNewFolder, &QPushButton::clicked, this, &CDlgAdvanceSettings::AddNewFolder);
    // Drops every row, user rows included, and puts back only the four defaults.
    connect(m_useDefault, &QPushButton::clicked, this, [this] {
        m_folderNames->setRowCount(0);
        FillDefaultRows();
    });
    connect(m_folderNames, &QWidget::customContextMenuRequested, this, &CDlgAdvanceSettings::ShowRowMenu);

    // Both boxes read 0, unchecked, when the profile has no value.
    m_showViewFolders->setChecked(ferry::GetProfileInt(kSettingsSection, QStringLiteral("Check"), 0) != 0);
    m_editFolderNames->setChecked(ferry::GetProfileInt(kSettingsSection, QStringLiteral("Check2"), 0) != 0);
    // Called directly because a stored 0 never fires toggled, and the widgets would otherwise stay
    // enabled.
    EnableTable(m_editFolderNames->isChecked());

    const FolderNamePairs stored = ReadFolderNamePairs();
    if (stored.text.isEmpty()) {
        FillDefaultRows();
        return;
    }
    // A row count larger than the stored pairs ends with the text.
    const qint64 rows = stored.lastIndex > 0 ? qint64(stored.lastIndex) + 1 : kFixedRows;
    // Rows are asked for up to the stored last index plus one: a last index of 6 asks for 7 rows,
    // and 0 asks for kFixedRows.
    for (const auto &[notesFolder, outlookFolder] : SplitFolderNamePairs(stored.text, rows))
        AppendRow(notesFolder, outlookFolder);
}

void CDlgAdvanceSettings::FillDefaultRows()
{
    for (const auto &[notesFolder, outlookFolder] : kDefaultRows)
        AppendRow(QString::fromUtf8(notesFolder), QString::fromUtf8(outlookFolder));
}

void CDlgAdvanceSettings::AppendRow(const QString &notesFolder, const QString &outlookFolder)
{
    // New rows always go at the end, so the four defaults keep rows 0 to 3 only as long as they
    // were added first.
    const int row = m_folderNames->rowCount();
    m_folderNames->insertRow(row);
    m_folderNames->setItem(row, 0, new QTableWidgetItem(notesFolder));
    m_folderNames->setItem(row, 1, new QTableWidgetItem(outlookFolder));
}

void CDlgAdvanceSettings::EnableTable(bool enable)
{
    // The "Show View Folders" box is left out and stays usable either way.
    SetEnabled({m_folderNames, m_defaultFolders, m_addNewFolder, m_useDefault}, enable);
}

void CDlgAdvanceSettings::AddNewFolder()
{
    CUserFolderDlg dialog(this);
    // A cancelled dialog adds nothing; AddFolderRow's result is not needed because a refusal has
    // already shown its message.
    if (dialog.exec() == QDialog::Accepted)
        AddFolderRow(dialog.m_strNotesFolder, dialog.m_strOutlookFolder);
}

bool CDlgAdvanceSettings::AddFolderRow(const QString &notesFolder, const QString &outlookFolder)
{
    // Checks run in this order: empty names, then commas, then an exact, case-sensitive match in
    // the Notes column, so with "Inbox" present "Inbox" is refused and "inbox" is added.
    if (notesFolder.isEmpty() || outlookFolder.isEmpty()) {
        ferry::showInformation(QStringLiteral("Folder name should not be empty."));
        return false;
    }
    if (notesFolder.contains(u',') || outlookFolder.contains(u',')) {
        ferry::showInformation(kCommaInName);
        return false;
    }
    for (int row = 0; row < m_folderNames->rowCount(); ++row) {
        if (cellText(m_folderNames, row, 0) == notesFolder) {
            ferry::showInformation(QStringLiteral("'") + notesFolder
                       + QStringLiteral("' Lotus notes folder is already maped to a Outlook folder."));
            return false;
        }
    }
    AppendRow(notesFolder, outlookFolder);
    return true;
}

void CDlgAdvanceSettings::RemoveRow(int row)
{
    // Rows 0 to 3 and any out-of-range index are ignored: row 2 (Sent) stays, while row 4 is
    // removed.
    if (row >= kFixedRows && row < m_folderNames->rowCount())
        m_folderNames->removeRow(row);
}

void CDlgAdvanceSettings::ShowRowMenu(const QPoint &position)
{
    // rowAt gives -1 below the last row, so a click on empty space opens no menu.
    const int row = m_folderNames->rowAt(position.y());
    if (row < 0)
        return;
    QMenu menu(this);
    const QAction *remove = menu.addAction(QStringLiteral("Remove"));
    // exec returns the chosen action, or null when the menu is dismissed, which removes nothing.
    if (menu.exec(m_folderNames->viewport()->mapToGlobal(position)) == remove)
        RemoveRow(row);
}

void CDlgAdvanceSettings::accept()
{
    QList<FolderNamePair> pairs;
    // One comma in any cell stops OK before anything is written, and the dialog stays open for
    // editing.
    for (int row = 0; row < m_folderNames->rowCount(); ++row) {
        const QString notesFolder = cellText(m_folderNames, row, 0);
        const QString outlookFolder = cellText(m_folderNames, row, 1);
        if (notesFolder.contains(u',') || outlookFolder.contains(u',')) {
            ferry::showInformation(kCommaInName);
            return;
        }
        pairs.append({notesFolder, outlookFolder});
    }

    const bool showViews = m_showViewFolders->isChecked();
    QString error;
    // The && chain stops at the first failed write, and writes that already succeeded stay in the
    // profile.
    const bool saved =
        ferry::WriteProfileInt(kSettingsSection, QStringLiteral("Check"), showViews ? 1 : 0, &error)
        && ferry::WriteProfileInt(kSettingsSection, QStringLiteral("Check2"), m_editFolderNames->isChecked() ? 1 : 0,
                                  &error)
        && WriteFolderNamePairs(JoinFolderNamePairs(pairs), &error);
    if (!saved) {
        ferry::showInformation(QStringLiteral("The settings could not be saved: %1.").arg(error));
        return;
    }
    // With no frame, the choice lives only in the profile; the frame gets 1 for checked and 2 for
    // unchecked.
    if (m_frame)
        m_frame->SetShowViewFolders(showViews ? 1 : 2);
    QDialog::accept();
}
