/*
 * Builds the filter controls shared by the derived target dialogs and turns them into job
 * settings. The constructor lays out the date, category and folder groups in m_layout.
 * InsertDateRange and the two remove handlers keep the date table, whose cells hold their QDate
 * under kDateRole beside the month/day/year text. The derived dialog calls TakeResults to copy the
 * controls into the public result members, and ApplyToJob writes those members into a
 * CJobSettings. The job therefore sees the controls only as they stood at the last TakeResults.
 */
#include "targets/item_filter_dialog.h"

#include "platform/msgbox/message_box.h"
#include "targets/dialog_look.h"
#include "wizard/controls/hover_bitmap_button.h"
#include "wizard/controls/tool_button.h"
#include "wizard/job_settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

using ferry::MessageIcon;
using ferry::showMessageBox;

namespace {

// The date range list's columns at their smallest; as wide as their captions
// and dates need in a larger font.
constexpr int kDateColumnWidth = 100;

const QString kAllFolderHelp = QStringLiteral(
    "What is \"All\" folder? Here All folder is a folder which is viewed as \"All Documents\" folder in Lotus "
    "Notes. \"All Documents\" folder contains all of your mail, drafts, calendar, to-do entries, etc ");
// Shown under each of the two folder text fields.
const QString kFolderHint =
    QStringLiteral("(E.g. folder1,folder2,..etc. For sub folder : parent folder\\sub folder.)");
const QString kNoEntryToRemove = QStringLiteral("No entry found in the table to remove.");

// The dates of a row are kept beside its texts.
constexpr int kDateRole = Qt::UserRole;

// The table takes ownership of the item once it is set. The date rides along under kDateRole, so
// comparisons use the QDate and never parse the text. The item is selectable but not editable.
QTableWidgetItem *dateItem(const QDate &date)
{
    auto *item = new QTableWidgetItem(DateRangeText(date));
    item->setData(kDateRole, date);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// Expects both cells of the row to exist, which InsertDateRange ensures by always setting them
// together.
QDate rowDate(const QTableWidget *list, int row, int column)
{
    return list->item(row, column)->data(kDateRole).toDate();
}

// Each picker starts at today's date and opens a calendar when clicked.
QDateEdit *newDatePicker(QWidget *parent)
{
    auto *picker = new QDateEdit(QDate::currentDate(), parent);
    picker->setCalendarPopup(true);
    return picker;
}

} // namespace

// Plain integer arguments give no padding, so month 3 and day 7 become "3/7/" followed by the
// year.
QString DateRangeText(const QDate &date)
{
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

CItemFilterDialog::CItemFilterDialog(bool dateSwitch, const QString &skipAllText, QWidget *parent)
    : QDialog(parent)
{
    PaintDialogWhite(this);

    m_dateGroup = new QGroupBox(QStringLiteral("Set Date Range"), this);
    // A checkable group that is unchecked disables its child widgets, so the date controls stay
    // off until the box is ticked.
    m_dateGroup->setCheckable(dateSwitch);
    if (dateSwitch)
        m_dateGroup->setChecked(false);
    m_startDate = newDatePicker(m_dateGroup);
    m_endDate = newDatePicker(m_dateGroup);
    m_insertDates = new CHoverBitmapButton(QStringLiteral("Insert date >>>"), m_dateGroup);
    m_dateList = new QTableWidget(0, 2, m_dateGroup);
    m_dateList->setHorizontalHeaderLabels({QStringLiteral("Start Date"), QStringLiteral("End Date")});
    m_dateList->verticalHeader()->hide();
    m_dateList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dateList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_dateList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dateList->setShowGrid(true);
    FitColumnsToContents(m_dateList, {kDateColumnWidth, kDateColumnWidth});
    m_remove = new QPushButton(QStringLiteral("Remove"), m_dateGroup);
    m_removeAll = new QPushButton(QStringLiteral("Remove All"), m_dateGroup);
    auto *dates = new QGridLayout(m_dateGroup);
    dates->addWidget(new QLabel(QStringLiteral("Start Date :"), m_dateGroup), 0, 0);
    dates->addWidget(m_startDate, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("End Date :"), m_dateGroup), 1, 0);
    dates->addWidget(m_endDate, 1, 1);
    dates->addWidget(m_insertDates, 2, 0, 1, 2);
    dates->addWidget(m_dateList, 0, 2, 4, 1);
    // Remove and Remove All share one grid cell and are kept apart by left and right alignment.
    dates->addWidget(m_remove, 4, 2, Qt::AlignLeft);
    dates->addWidget(m_removeAll, 4, 2, Qt::AlignRight);
    connect(m_insertDates, &QPushButton::clicked, this, &CItemFilterDialog::InsertDateRange);
    connect(m_remove, &QPushButton::clicked, this, &CItemFilterDialog::RemoveSelectedRanges);
    connect(m_removeAll, &QPushButton::clicked, this, &CItemFilterDialog::RemoveAllRanges);

    auto *categoryGroup = new QGroupBox(QStringLiteral("Select Categories"), this);
    m_mails = new QCheckBox(QStringLiteral("Mails"), categoryGroup);
    m_contacts = new QCheckBox(QStringLiteral("Contacts"), categoryGroup);
    m_calendars = new QCheckBox(QStringLiteral("Calendars"), categoryGroup);
    m_tasks = new QCheckBox(QStringLiteral("Tasks"), categoryGroup);
    auto *categories = new QHBoxLayout(categoryGroup);
    // Every category starts checked, so an untouched dialog saves all four.
    for (QCheckBox *box : {m_mails, m_contacts, m_calendars, m_tasks}) {
        box->setChecked(true);
        categories->addWidget(box);
    }

    auto *folderGroup = new QGroupBox(QStringLiteral("Folder Filters"), this);
    m_skipAllFolder = new QCheckBox(skipAllText, folderGroup);
    m_skipAllFolder->setChecked(true);
    m_allFolderHelp = new CToolButton(folderGroup);
    const QPixmap question = style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(16, 16);
    m_allFolderHelp->SetBitmaps(question, question);
    m_allFolderHelp->SetTooltipText(kAllFolderHelp);
    m_skipHidden = new QCheckBox(QStringLiteral("Skip Hidden Views and Folders e.g. (*"), folderGroup);
    m_skipHidden->setChecked(true);
    m_excludeChoice = new QRadioButton(QStringLiteral("Exclude Folder(s) :"), folderGroup);
    m_excludeFolders = new QLineEdit(folderGroup);
    m_includeChoice = new QRadioButton(QStringLiteral("Include Folder(s) :"), folderGroup);
    m_includeFolders = new QLineEdit(folderGroup);
    // The button group makes the two radio buttons exclusive. Exclude starts chosen, so only its
    // text field is enabled at first.
    auto *choices = new QButtonGroup(this);
    choices->addButton(m_excludeChoice);
    choices->addButton(m_includeChoice);
    m_excludeChoice->setChecked(true);
    m_includeFolders->setEnabled(false);
    connect(m_excludeChoice, &QRadioButton::clicked, this, &CItemFilterDialog::ChooseExclude);
    connect(m_includeChoice, &QRadioButton::clicked, this, &CItemFilterDialog::ChooseInclude);
    auto *folders = new QGridLayout(folderGroup);
    folders->addWidget(m_skipAllFolder, 0, 0);
    folders->addWidget(m_allFolderHelp, 0, 1, Qt::AlignLeft);
    folders->addWidget(m_skipHidden, 1, 0, 1, 2);
    folders->addWidget(m_excludeChoice, 2, 0);
    folders->addWidget(m_excludeFolders, 2, 1);
    folders->addWidget(new QLabel(kFolderHint, folderGroup), 3, 1);
    folders->addWidget(m_includeChoice, 4, 0);
    folders->addWidget(m_includeFolders, 4, 1);
    folders->addWidget(new QLabel(kFolderHint, folderGroup), 5, 1);

    const DialogButtons buttons = NewDialogButtons(this, QStringLiteral("OK"), DefaultButton::Accept);
    m_ok = buttons.accept;
    m_cancel = buttons.cancel;
    m_layout = new QVBoxLayout(this);
    for (QWidget *part : std::initializer_list<QWidget *>{m_dateGroup, categoryGroup, folderGroup, buttons.box})
        m_layout->addWidget(part);
}

void CItemFilterDialog::InsertDateRange()
{
    const QDate start = m_startDate->date();
    const QDate end = m_endDate->date();
    // Equal dates pass and give a one-day range; only a start after the end is refused.
    if (start > end) {
        showMessageBox(QStringLiteral("End date cannot be greater than start date."));
        return;
    }
    // Only an exact match of both stored dates is refused, and every row is checked.
    for (int row = 0; row < m_dateList->rowCount(); ++row) {
        if (rowDate(m_dateList, row, 0) == start && rowDate(m_dateList, row, 1) == end) {
            showMessageBox(QStringLiteral("This time period already exist in the list."), MessageIcon::Information);
            return;
        }
    }
    // New rows go in at the top, so the list reads newest insertion first.
    m_dateList->insertRow(0);
    m_dateList->setItem(0, 0, dateItem(start));
    m_dateList->setItem(0, 1, dateItem(end));
    // The columns are refitted because a new date text may be wider than the current column.
    FitColumnsToContents(m_dateList, {kDateColumnWidth, kDateColumnWidth});
}

void CItemFilterDialog::RemoveSelectedRanges()
{
    if (m_dateList->rowCount() == 0) {
        showMessageBox(kNoEntryToRemove, MessageIcon::Information);
        return;
    }
    // The rows are gathered first, because removing rows while walking the selection would change
    // that selection.
    QList<int> rows;
    for (const QModelIndex &index : m_dateList->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty()) {
        showMessageBox(QStringLiteral("Please first select date range to remove."), MessageIcon::Information);
        return;
    }
    // Removing the highest row first keeps the lower indices valid. With rows 1 and 3 selected,
    // removing 3 and then 1 works, while removing 1 first would shift the old row 3 to row 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        m_dateList->removeRow(row);
}

void CItemFilterDialog::RemoveAllRanges()
{
    if (m_dateList->rowCount() == 0) {
        showMessageBox(kNoEntryToRemove, MessageIcon::Information);
        return;
    }
    // Setting the row count to zero deletes every row and its items at once.
    m_dateList->setRowCount(0);
}

// Clears the include result, so a later TakeResults leaves only the exclude text set. The include
// field is disabled but keeps what was typed in it.
void CItemFilterDialog::ChooseExclude()
{
    m_excludeFolders->setEnabled(true);
    m_includeFolders->setEnabled(false);
    m_strIncludeFolders.clear();
}

// Mirror of ChooseExclude: the exclude result is emptied and the exclude field disabled.
void CItemFilterDialog::ChooseInclude()
{
    m_includeFolders->setEnabled(true);
    m_excludeFolders->setEnabled(false);
    m_strExcludeFolders.clear();
}

// With withDateRows false the date lists stay empty, so no range is applied whatever the table
// holds. Only the chosen folder text is copied; the other result keeps what the choice handlers
// last set, which is empty after any switch.
void CItemFilterDialog::TakeResults(bool withDateRows)
{
    m_arrStartDates.clear();
    m_arrEndDates.clear();
    for (int row = 0; withDateRows && row < m_dateList->rowCount(); ++row) {
        // The stored texts are the DateRangeText forms, taken top row first.
        m_arrStartDates.append(m_dateList->item(row, 0)->text());
        m_arrEndDates.append(m_dateList->item(row, 1)->text());
    }
    if (m_excludeChoice->isChecked())
        m_strExcludeFolders = m_excludeFolders->text();
    if (m_includeChoice->isChecked())
        m_strIncludeFolders = m_includeFolders->text();
    m_bMails = m_mails->isChecked();
    m_bContacts = m_contacts->isChecked();
    m_bCalendars = m_calendars->isChecked();
    m_bTasks = m_tasks->isChecked();
    m_bSkipAllFolder = m_skipAllFolder->isChecked();
    m_bSkipHiddenViews = m_skipHidden->isChecked();
}

// Sends the members as TakeResults last set them, plus the Sent and Deleted exclusions, which
// nothing here changes from 0.
void CItemFilterDialog::ApplyToJob(CJobSettings &job) const
{
    job.SetSaveMails(m_bMails);
    job.SetSaveTasks(m_bTasks);
    job.SetSaveCalendars(m_bCalendars);
    job.SetSaveContacts(m_bContacts);
    job.SetDateRanges(m_arrStartDates, m_arrEndDates);
    job.SetFolderFilters(m_bSkipAllFolder, m_bExcludeSent, m_bExcludeDeleted, m_bSkipHiddenViews);
    job.SetExcludeFolders(m_strExcludeFolders);
    job.SetIncludeFolders(m_strIncludeFolders);
}
