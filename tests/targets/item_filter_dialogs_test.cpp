// The PST saving location and date range dialogs, driven as a user would.
#include "dialog_test_support.h"

#include "targets/date_range_dialog.h"
#include "targets/saving_location_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "wizard/controls/hover_bitmap_button.h"
#include "wizard/controls/tool_button.h"

#include <gtest/gtest.h>

namespace {

using ferry::MessageIcon;

// Drives the saving location and date range dialogs through their widgets as a user would. Each
// test clicks OK and checks both the dialog's members and what ApplyToJob writes into a JobView.
// ScriptedBoxes records every message box the dialogs show, so the exact texts can be asserted. A
// refused OK leaves the dialog visible. insertRange sets the start and end editors and clicks the
// insert button, the only way ranges enter the list here.
void insertRange(CItemFilterDialog &dialog, QDate start, QDate end)
{
    dialog.m_startDate->setDate(start);
    dialog.m_endDate->setDate(end);
    dialog.m_insertDates->click();
}

class SavingLocationDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing the flag first lets DefaultsReachTheJob see ApplyToJob set it back to 1.
        job.SetNoDuplicates(0);
        dialog.show();
    }

    ScriptedBoxes boxes;
    JobView job;
    // Declared after job so the dialog is built from a job that already exists.
    CSavingLocationDlg dialog{job};
};

TEST_F(SavingLocationDialog, DefaultsReachTheJob)
{
    EXPECT_FALSE(dialog.m_startDate->isEnabled());
    EXPECT_FALSE(dialog.m_splitSize->isEnabled());
    EXPECT_TRUE(dialog.m_allFolderHelp->TooltipText().endsWith("to-do entries, etc "));
    dialog.m_ok->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nSplitSize, 0);
    EXPECT_TRUE(dialog.m_arrStartDates.isEmpty());
    EXPECT_EQ(dialog.m_bSkipAllFolder, 1);
    EXPECT_EQ(dialog.m_bSkipHiddenViews, 1);
    EXPECT_EQ(dialog.m_strExcludeFolders, "");

    // Ranges placed on the job beforehand are gone after ApplyToJob, since the date group is
    // unticked.
    job.SetDateRanges({"1/1/2020"}, {"1/2/2020"});
    dialog.ApplyToJob(job);
    EXPECT_EQ(job.GetPstSplitSize(), 0);
    EXPECT_EQ(job.m_bNoDuplicates, 1);
    EXPECT_TRUE(job.GetRangeStartDates()->isEmpty());
    EXPECT_TRUE(job.IsSaveMails() && job.IsSaveContacts() && job.IsSaveCalendars() && job.IsSaveTasks());
    EXPECT_EQ(job.IsSkipAllFolder(), 1);
    EXPECT_EQ(job.IsSkipSentFolder(), 0);
    EXPECT_EQ(job.IsSkipDeletedFolder(), 0);
    EXPECT_EQ(job.IsSkipHiddenFolders(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// Sizes from 100 to 51200 MB or 1 to 50 GB are kept in bytes: 100 MB is 100 × 1048576 = 104857600
// and 50 GB is 50 × 1073741824 = 53687091200. The unit must match in case. Leading blanks, a plus
// sign and a trailing unit in the number text are accepted, and a number past any integer is
// refused.
TEST(SavingLocationSplit, SizeRangesAndUnits)
{
    struct Case {
        const char *number;
        const char *unit;
        qint64 bytes; // -1: refused
    };
    const Case cases[] = {
        {"100", "MB", 104857600},    {"51200", "MB", 53687091200}, {"99", "MB", -1},
        {"51201", "MB", -1},         {"0", "GB", -1},              {"51", "GB", -1},
        {"abc", "MB", -1},           {"50", "GB", 53687091200},    {"1", "GB", 1073741824},
        {"100", "mb", -1},           {" +200 MB", "MB", 209715200}, {"99999999999999999999", "GB", -1},
    };
    for (const Case &c : cases) {
        ScriptedBoxes boxes;
        JobView job;
        CSavingLocationDlg dialog(job);
        dialog.show();
        dialog.m_splitGroup->setChecked(true);
        dialog.m_splitSize->setText(c.number);
        dialog.m_splitUnit->setEditText(c.unit);
        dialog.m_ok->click();
        // Every refused size gives the same single message and keeps the dialog open.
        if (c.bytes < 0) {
            EXPECT_TRUE(dialog.isVisible()) << c.number << " " << c.unit;
            EXPECT_EQ(boxes.texts(), QStringList{"Please enter PST size between 100 to 51200 MB or 1 to 50 GB"});
            continue;
        }
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << c.number << " " << c.unit;
        EXPECT_EQ(dialog.m_nSplitSize, c.bytes);
        dialog.ApplyToJob(job);
        EXPECT_EQ(job.GetPstSplitSize(), c.bytes);
    }
}

TEST_F(SavingLocationDialog, DateRangesReachTheJobOnlyWhileTicked)
{
    // A ticked date group with no range is refused.
    dialog.m_dateGroup->setChecked(true);
    dialog.m_ok->click();
    EXPECT_EQ(boxes.texts(), QStringList{"Please select Date Range."});
    EXPECT_TRUE(dialog.isVisible());

    insertRange(dialog, QDate(2023, 1, 5), QDate(2023, 1, 31));
    // Unticking the group discards the inserted range on OK.
    dialog.m_dateGroup->setChecked(false);
    dialog.m_ok->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.m_arrStartDates.isEmpty());
}

TEST(DateRangeList, InsertRemoveAndTheirMessages)
{
    ScriptedBoxes boxes;
    CDateRangeDlg dialog;
    dialog.show();
    // Remove and Remove All on an empty list each warn. A repeated range and an end before its
    // start are refused. 1/1–2/1 and 12/25–1/10 are kept although they overlap 1/1–1/31.
    dialog.m_remove->click();
    dialog.m_removeAll->click();
    insertRange(dialog, QDate(2023, 1, 1), QDate(2023, 1, 31));
    insertRange(dialog, QDate(2023, 1, 1), QDate(2023, 1, 31));
    insertRange(dialog, QDate(2023, 1, 1), QDate(2023, 2, 1));
    insertRange(dialog, QDate(2023, 3, 2), QDate(2023, 3, 1));
    insertRange(dialog, QDate(2022, 12, 25), QDate(2023, 1, 10));
    dialog.m_remove->click();
    EXPECT_EQ(boxes.texts(), QStringList({"No entry found in the table to remove.",
                                          "No entry found in the table to remove.",
                                          "This time period already exist in the list.",
                                          "End date cannot be greater than start date.",
                                          "Please first select date range to remove."}));
    // The end-date message is shown without an icon.
    EXPECT_EQ(boxes.shown()[3].icon, MessageIcon::None);

    ASSERT_EQ(dialog.m_dateList->rowCount(), 3);
    // Row 1 is the second range inserted, 1/1 to 2/1. The two left come out earliest start first,
    // written month/day/year without leading zeros.
    dialog.m_dateList->selectRow(1);
    dialog.m_remove->click();
    dialog.m_ok->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_arrStartDates, QStringList({"12/25/2022", "1/1/2023"}));
    EXPECT_EQ(dialog.m_arrEndDates, QStringList({"1/10/2023", "1/31/2023"}));
    EXPECT_EQ(*dialog.GetStartDates(), dialog.m_arrStartDates);

    dialog.m_removeAll->click();
    EXPECT_EQ(dialog.m_dateList->rowCount(), 0);
}

TEST(DateRangeDialog, TakesEverythingAsItIsWhateverTheLocale)
{
    // The default locale is restored before any assertion, so a failing ASSERT cannot leave German
    // in place for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CDateRangeDlg dialog;
    dialog.show();
    // Each click clears an item-kind box, so the job is left saving none of them.
    for (QCheckBox *box : {dialog.m_mails, dialog.m_contacts, dialog.m_calendars, dialog.m_tasks})
        box->click();
    insertRange(dialog, QDate(2023, 1, 5), QDate(2023, 11, 30));
    dialog.m_excludeFolders->setText("Inbox,Projects\\Old");
    // Choosing include folders disables the exclude field and drops the exclude text typed before.
    dialog.m_includeChoice->click();
    dialog.m_includeFolders->setText("Inbox");
    // This click turns skipping the all folder off, checked as 0 below.
    dialog.m_skipAllFolder->click();
    dialog.m_ok->click();
    QLocale::setDefault(saved);

    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_arrStartDates, QStringList{"1/5/2023"});
    EXPECT_EQ(dialog.m_arrEndDates, QStringList{"11/30/2023"});
    EXPECT_EQ(dialog.m_strExcludeFolders, "");
    EXPECT_EQ(dialog.m_strIncludeFolders, "Inbox");
    EXPECT_FALSE(dialog.m_excludeFolders->isEnabled());
    EXPECT_EQ(dialog.m_bSkipAllFolder, 0);

    JobView job;
    dialog.ApplyToJob(job);
    EXPECT_FALSE(job.IsSaveMails() || job.IsSaveContacts() || job.IsSaveCalendars() || job.IsSaveTasks());
    EXPECT_EQ(*job.GetRangeEndDates(), QStringList{"11/30/2023"});
    EXPECT_EQ(job.GetIncludeFolders(), "Inbox");
    EXPECT_EQ(job.GetExcludeFolders(), "");
}

} // namespace
