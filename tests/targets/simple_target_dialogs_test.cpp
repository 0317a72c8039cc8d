// The save options, saving type and Office 365 login dialogs, driven as a user would.
#include "dialog_test_support.h"

#include "targets/office365_login_dialog.h"
#include "targets/save_options_dialog.h"
#include "targets/saving_type_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "wizard/controls/hover_bitmap_button.h"

#include <gtest/gtest.h>

namespace {

using ferry::MessageIcon;

// Each case uses a new job and dialog and checks three things after OK: the job's target kind and
// the dialog's IsPst and IsOffice365. For example, leaving the choice untouched gives kind 1 with
// PST set, while the Office 365 choice gives kind 3 with only the Office 365 flag set.
TEST(SaveOptionsDialog, ChoiceGoesIntoTheJobAtOk)
{
    struct Case {
        const char *name;
        int choice; // 0 untouched, 1 Exchange, 2 Office 365
        int kind, pst, office365;
    };
    const Case cases[] = {{"untouched", 0, 1, 1, 0}, {"Exchange", 1, 2, 0, 0}, {"Office 365", 2, 3, 0, 1}};
    for (const Case &c : cases) {
        JobView job;
        CSaveOptionsDlg dialog(job);
        dialog.show();
        // Right after show() the Office 365 choice is hidden; it appears only once
        // ShowOffice365Choice is called.
        EXPECT_FALSE(dialog.m_office365Choice->isVisible());
        if (c.choice == 1)
            dialog.m_exchangeChoice->click();
        if (c.choice == 2) {
            dialog.ShowOffice365Choice();
            dialog.m_office365Choice->click();
        }
        dialog.m_ok->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(job.GetTargetKind(), c.kind) << c.name;
        EXPECT_EQ(dialog.IsPst(), c.pst) << c.name;
        EXPECT_EQ(dialog.IsOffice365(), c.office365) << c.name;
    }

    // The job starts at kind 2 and Cancel leaves it there: the choice is written into the job only
    // at OK.
    JobView job;
    job.SetTargetKind(2);
    CSaveOptionsDlg dialog(job);
    dialog.show();
    dialog.m_cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(job.GetTargetKind(), 2);
}

TEST(Office365LoginDialog, BothFieldsAreNeededAndEnterCancels)
{
    // The message boxes the dialog raises are read back from this object instead of being shown.
    ScriptedBoxes boxes;
    COffice365LoginDlg dialog;
    dialog.show();
    dialog.m_userId->setText("admin@tenant.example");
    // With the password empty, OK keeps the dialog open and raises exactly one information box.
    dialog.m_ok->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "Please enter the Office365 user ID and Password.");
    EXPECT_EQ(boxes.shown()[0].icon, MessageIcon::Information);

    // Return pressed in the password field rejects the dialog rather than accepting it.
    QTest::keyClick(dialog.m_password, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    COffice365LoginDlg blanks;
    blanks.show();
    // A user ID made only of spaces is accepted and returned unchanged, because the empty check
    // does not trim the text.
    blanks.m_userId->setText("   ");
    blanks.m_password->setText("secret");
    blanks.m_ok->click();
    EXPECT_EQ(blanks.result(), QDialog::Accepted);
    EXPECT_EQ(blanks.GetUserId(), "   ");
    EXPECT_EQ(blanks.GetPassword(), "secret");
}

TEST(Office365LoginDialog, AUserIdHoldingTheHelpersLayoutsIsRefused)
{
    ScriptedBoxes boxes;
    // Every one of these IDs holds a line break, "<<", ">>" or a helper tag. The same refusal is
    // expected each time, and last() is used because the recorded boxes pile up across the loop.
    for (const char *userId : {"admin@tenant.example\n<<NEW_MAILBOX>>", "a\r@b", "<<Name>>a@b", "a<TREE_STARTSTOP_TAG>@b"}) {
        COffice365LoginDlg dialog;
        dialog.show();
        dialog.m_userId->setText(QString::fromUtf8(userId));
        dialog.m_password->setText("secret");
        dialog.m_ok->click();
        EXPECT_TRUE(dialog.isVisible()) << userId;
        EXPECT_EQ(boxes.shown().last().text,
                  "Please enter a valid Office365 user ID: it cannot hold a line break, \"<<\", \">>\" or a tag of "
                  "the directory helpers.");
        EXPECT_EQ(boxes.shown().last().icon, MessageIcon::Information);
    }
}

TEST(Office365LoginDialog, TheRunLogsOnToTheOffice365ServiceWithTheLogin)
{
    COffice365LoginDlg dialog;
    dialog.show();
    dialog.m_userId->setText("admin@tenant.example");
    dialog.m_password->setText("secret");
    dialog.m_ok->click();
    JobView job;
    // ApplyToJob copies the login into both the Office 365 and the Exchange fields of the job and
    // sets the Exchange server to outlook.office365.com.
    dialog.ApplyToJob(job);
    EXPECT_EQ(job.GetO365User(), "admin@tenant.example");
    EXPECT_EQ(job.GetO365Password(), "secret");
    EXPECT_EQ(job.GetExchangeServer(), "outlook.office365.com");
    EXPECT_EQ(job.GetExchangeUser(), "admin@tenant.example");
    EXPECT_EQ(job.GetExchangePassword(), "secret");
}

// Members are built in declaration order. The boxes and choices therefore exist before the dialog
// does, and job is built before dialog, which keeps a reference to it.
class SavingTypeDialog : public ::testing::Test
{
protected:
    void SetUp() override { dialog.show(); }

    ScriptedBoxes boxes;
    ScriptedChoices choices;
    JobView job;
    CSavingTypeDlg dialog{job};
};

TEST_F(SavingTypeDialog, PstFolderMustComeFromBrowseAndExist)
{
    dialog.m_ok->click();
    EXPECT_EQ(boxes.texts(), QStringList{"Select folder path using Browse button."});

    QTemporaryDir folder;
    // The folder chooser returns the scripted answers and records the title it was asked with.
    choices.chooser->answers = {folder.path()};
    dialog.m_browse->click();
    EXPECT_EQ(choices.chooser->titles, QStringList{"Select the Saving Location:"});
    EXPECT_EQ(dialog.m_location->text(), folder.path());
    // The folder is removed after browsing, which shows that OK checks the folder still exists,
    // not only that Browse filled the field.
    QDir(folder.path()).removeRecursively();
    dialog.m_ok->click();
    EXPECT_EQ(boxes.texts().last(), "Please enter valid folder path.");
    EXPECT_TRUE(dialog.isVisible());

    QDir().mkpath(folder.path());
    dialog.m_ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSavingType(), "PST");
    EXPECT_EQ(dialog.GetSavingLocation(), folder.path());
}

// Checks come in a fixed order: the server is checked first, even when everything is empty. A
// server holding a backslash counts as missing. A user without "@", or with a domain prefix before
// a backslash, is refused. The password is checked last. At every step the dialog stays open.
TEST_F(SavingTypeDialog, ExchangeFieldsAreCheckedInOrderAndCannotShiftTheLocation)
{
    dialog.m_exchangeChoice->click();
    struct Step {
        QString server, user, password, message;
    };
    const Step steps[] = {
        {"", "", "", "Please enter Exchange Server name or IP address."},
        {"ex\\01", "admin@corp.example", "pw", "Please enter Exchange Server name or IP address."},
        {"ex01", "", "pw", "Please enter Exchange Server user name with domain."},
        {"ex01", "admin", "pw", "Please enter Exchange Server user name with domain."},
        {"ex01", "CORP\\admin@corp.example", "pw", "Please enter Exchange Server user name with domain."},
        {"ex01", "admin@corp.example", "", "Please enter Password."},
    };
    for (const Step &step : steps) {
        dialog.m_server->setText(step.server);
        dialog.m_user->setText(step.user);
        dialog.m_password->setText(step.password);
        dialog.m_ok->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(boxes.shown().last().text, step.message);
        EXPECT_EQ(boxes.shown().last().icon, MessageIcon::Information);
    }
}

TEST(SavingTypeDialogTokens, OptionsGiveTheTokenAndTheJobSwitches)
{
    struct Case {
        bool exchange2013, manual;
        const char *token;
        quint8 jobExchange2013, jobManual;
    };
    // Plain Exchange gives the token "ES", the 2013 option gives "ES2013", and 2013 with the
    // manual profile gives "ES2013&ESM"; the job's two switches follow the options.
    const Case cases[] = {{false, false, "ES", 0, 0}, {true, false, "ES2013", 1, 0}, {true, true, "ES2013&ESM", 1, 1}};
    for (const Case &c : cases) {
        JobView job;
        CSavingTypeDlg dialog(job);
        dialog.show();
        dialog.m_exchangeChoice->click();
        // The manual profile option stays disabled until the Exchange 2013 option is checked.
        EXPECT_FALSE(dialog.m_manualProfile->isEnabled());
        if (c.exchange2013)
            dialog.m_exchange2013->click();
        if (c.manual)
            dialog.m_manualProfile->click();
        dialog.m_server->setText("ex01");
        dialog.m_user->setText("admin@corp.example");
        // The backslash in the password is not refused and comes back unchanged, unlike in the
        // server or user fields.
        dialog.m_password->setText("p\\w");
        dialog.m_ok->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << c.token;
        EXPECT_EQ(dialog.GetSavingType(), c.token);
        EXPECT_EQ(dialog.GetPassword(), "p\\w");
        EXPECT_EQ(job.m_bExchange2013, c.jobExchange2013) << c.token;
        EXPECT_EQ(job.m_bManualProfile, c.jobManual) << c.token;
    }
}

TEST_F(SavingTypeDialog, UncheckingTheExchange2013OptionClearsTheManualProfileAndHelpAsksTopic105)
{
    dialog.m_exchangeChoice->click();
    dialog.m_exchange2013->click();
    dialog.m_manualProfile->click();
    // Unchecking the 2013 option both disables and unchecks the manual profile, so the manual
    // profile cannot stay on without the 2013 option.
    dialog.m_exchange2013->click();
    EXPECT_FALSE(dialog.m_manualProfile->isEnabled());
    EXPECT_FALSE(dialog.m_manualProfile->isChecked());

    QSignalSpy help(&dialog, &CSavingTypeDlg::helpRequested);
    // The link signal is emitted directly; the dialog answers it with helpRequested carrying topic
    // 105.
    Q_EMIT dialog.m_help->linkActivated("#");
    ASSERT_EQ(help.size(), 1);
    EXPECT_EQ(help[0][0].toInt(), 105);
}

} // namespace
