// The advance settings dialog and the folder-name table it keeps in the profile.
#include "dialog_test_support.h"
#include "full_profile.h"

#include "platform/settings/profile_settings.h"
#include "targets/advance_settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The stored text of the four default rows: notes and Outlook names alternate, then the last row's
// Outlook name comes once more, as in the stored text of the added-rows test.
const QString kDefaultText = "Inbox,Inbox,Drafts,Drafts,Sent,Sent Items,Trash,Deleted Items,Deleted Items";

QString storedText()
{
    return ferry::GetProfileString("My Section", "My String Item", "<none>");
}

// -100 marks an absent value; after OK on the four default rows this reads 3, the index of the
// last row.
int storedLastRow()
{
    return ferry::GetProfileInt("My Section", "My Int Item", -100);
}

// Each row as notes=Outlook from columns 0 and 1; every row must have items in both columns.
QStringList rows(const CDlgAdvanceSettings &dialog)
{
    QStringList rows;
    for (int row = 0; row < dialog.m_folderNames->rowCount(); ++row)
        rows.append(dialog.m_folderNames->item(row, 0)->text() + "=" + dialog.m_folderNames->item(row, 1)->text());
    return rows;
}

class AdvanceSettingsDialog : public ::testing::Test
{
protected:
    // Each test starts from an empty application profile, so every stored value comes from that
    // test alone.
    void SetUp() override { ClearApplicationProfile(); }

    // boxes.texts() is compared with the messages each test expects; job carries the view-folders
    // setting the dialog sets.
    ScriptedBoxes boxes;
    JobView job;
};

// With the view-folders box unchecked, OK stores Check=0 and job reads 2; checked, the added-rows
// test reads 1, and after Cancel it stays 0.
TEST_F(AdvanceSettingsDialog, FirstStartShowsTheDefaultsAndOkStoresThem)
{
    CDlgAdvanceSettings dialog(&job);
    dialog.show();
    EXPECT_EQ(rows(dialog), QStringList({"Inbox=Inbox", "Drafts=Drafts", "Sent=Sent Items", "Trash=Deleted Items"}));
    EXPECT_FALSE(dialog.m_showViewFolders->isChecked());
    EXPECT_FALSE(dialog.m_editFolderNames->isChecked());
    EXPECT_FALSE(dialog.m_folderNames->isEnabled());
    EXPECT_FALSE(dialog.m_addNewFolder->isEnabled());
    EXPECT_FALSE(dialog.m_useDefault->isEnabled());
    EXPECT_EQ(dialog.m_defaultFolders->rowCount(), 4);

    dialog.m_ok->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(storedText(), kDefaultText);
    EXPECT_EQ(storedLastRow(), 3);
    EXPECT_EQ(ferry::GetProfileInt("CDlgAdvancesETTINGS", "Check", -1), 0);
    EXPECT_EQ(job.showViewFolders(), 2);
}

// A profile at the bound it is read with takes no more: OK says why the
// settings are not saved and leaves the dialog open, and the profile is left
// as it was.
TEST_F(AdvanceSettingsDialog, OkSaysWhyTheSettingsAreNotSavedInAProfileAtItsBound)
{
    // planted() guards that the full profile was written before the dialog tries to save into it.
    const ferrytest::FullProfile profile;
    ASSERT_TRUE(profile.planted());
    CDlgAdvanceSettings dialog(&job);
    dialog.show();
    dialog.m_ok->click();
    // The 31 bytes OK would append, a new section and its key; the expected message adds them to
    // the profile's size.
    const QByteArray added = "\n[CDlgAdvancesETTINGS]\nCheck=0\n";
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("The settings could not be saved: \"%1\" would hold %2 bytes, "
                                                        "more than the %3 bytes the profile may hold; it is left as it "
                                                        "was.")
                                             .arg(profile.path())
                                             .arg(profile.bytes().size() + added.size())
                                             .arg(ferrytest::FullProfile::kBound)});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(profile.read() == profile.bytes()) << "the profile was changed";
}

// AddFolderRow refuses a notes name already present with the same case, an empty name and one
// holding a comma, each with its message in that order; sent differs from Sent only in case and is
// taken.
TEST_F(AdvanceSettingsDialog, AddedRowsAreStoredAndReadBack)
{
    {
        CDlgAdvanceSettings dialog(&job);
        dialog.show();
        dialog.m_editFolderNames->click();
        dialog.m_showViewFolders->click();
        EXPECT_TRUE(dialog.m_addNewFolder->isEnabled());
        EXPECT_TRUE(dialog.AddFolderRow("Projects", "Archive"));
        EXPECT_FALSE(dialog.AddFolderRow("Sent", "Sent Mail"));
        EXPECT_TRUE(dialog.AddFolderRow("sent", "Sent Mail"));
        EXPECT_FALSE(dialog.AddFolderRow("", "Archive"));
        EXPECT_FALSE(dialog.AddFolderRow("Old,Mail", "Archive"));
        // Row 2 is the default Sent row; its Outlook name is edited in the table before OK.
        dialog.m_folderNames->item(2, 1)->setText("Sent Mail");
        dialog.m_ok->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(boxes.texts(),
        QStringList({ "'Sent' Lotus notes folder is already maped to a Outlook folder.",
            "Folder name should not be empty.", "Folder name should not contain \",\"." }));
    // Rows in order: the four defaults with Sent edited, then Projects and sent, six rows in all,
    // so the last row index stored is 5.
    EXPECT_EQ(storedText(), "Inbox,Inbox,Drafts,Drafts,Sent,Sent Mail,Trash,Deleted Items,Projects,Archive,sent,"
                            "Sent Mail,Sent Mail");
    EXPECT_EQ(storedLastRow(), 5);
    EXPECT_EQ(job.showViewFolders(), 1);

    // A new dialog reads the rows and both checkboxes back from the profile.
    CDlgAdvanceSettings again(&job);
    EXPECT_EQ(rows(again).size(), 6);
    EXPECT_EQ(rows(again)[4], "Projects=Archive");
    EXPECT_TRUE(again.m_showViewFolders->isChecked());
    EXPECT_TRUE(again.m_editFolderNames->isChecked());
}

// RemoveRow leaves rows 0 to 3 in place; only the added fifth row, at index 4, goes.
TEST_F(AdvanceSettingsDialog, TheFirstFourRowsStayAndCancelStoresNothing)
{
    CDlgAdvanceSettings dialog(&job);
    dialog.show();
    dialog.AddFolderRow("Projects", "Archive");
    for (int row = 0; row < 4; ++row)
        dialog.RemoveRow(row);
    EXPECT_EQ(dialog.m_folderNames->rowCount(), 5);
    dialog.RemoveRow(4);
    EXPECT_EQ(dialog.m_folderNames->rowCount(), 4);

    dialog.m_showViewFolders->click();
    dialog.m_cancel->click();
    EXPECT_EQ(storedText(), "<none>");
    EXPECT_EQ(ferry::GetProfileInt("CDlgAdvancesETTINGS", "Check", -1), -1);
    EXPECT_EQ(job.showViewFolders(), 0);
}

// Row 4 is the added row; a comma in its edited Outlook name keeps OK from closing the dialog.
TEST_F(AdvanceSettingsDialog, EditedCommaIsRefusedAndUseDefaultRestoresTheRows)
{
    CDlgAdvanceSettings dialog(&job);
    dialog.show();
    dialog.AddFolderRow("Projects", "Archive");
    dialog.m_folderNames->item(4, 1)->setText("Archive,2023");
    dialog.m_ok->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(boxes.texts(), QStringList{"Folder name should not contain \",\"."});

    // With editing on, Use Default puts back the four default rows, dropping Projects, so OK then
    // stores kDefaultText.
    dialog.m_editFolderNames->click();
    dialog.m_useDefault->click();
    dialog.m_ok->click();
    EXPECT_EQ(storedText(), kDefaultText);
}

TEST_F(AdvanceSettingsDialog, AddNewFolderRunsTheUserFolderDialog)
{
    CDlgAdvanceSettings dialog(&job);
    dialog.show();
    dialog.m_editFolderNames->click();
    // The user folder dialog runs modally, so its filling is queued to run from that dialog's
    // event loop, once it is the active modal widget.
    QTimer::singleShot(0, [] {
        auto *add = dynamic_cast<CUserFolderDlg *>(QApplication::activeModalWidget());
        ASSERT_TRUE(add);
        add->m_notesFolder->setText("Projects");
        add->m_outlookFolder->setText("Archive");
        add->m_add->click();
    });
    dialog.m_addNewFolder->click();
    EXPECT_EQ(rows(dialog).last(), "Projects=Archive");
}

} // namespace
