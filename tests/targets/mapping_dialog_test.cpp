// The mapping dialog for PST and mailbox targets, over stand-in helpers.
#include "dialog_test_support.h"
#include "hang_limit.h"
#include "stand_in_helpers.h"

#include "targets/mapping_dialog.h"
#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/helper_files.h"
#include "targets/target_mailbox_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "wizard/controls/list_ctrl_ex1.h"
#include "wizard/controls/symbol_edit.h"
#include "wizard/controls/tool_button.h"

#include <gtest/gtest.h>

namespace {

using ferry::MessageAnswer;

const QString T = kTreeTag;

QStringList column(const CMappingDlg &dialog, int column)
{
    QStringList texts;
    for (int row = 0; row < dialog.m_list->topLevelItemCount(); ++row)
        texts.append(dialog.m_list->topLevelItem(row)->text(column));
    return texts;
}

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class MappingDialog : public ::testing::Test
{
protected:
    void open(int kind, const QStringList &sources, const QStringList &servers = {})
    {
        dialog = std::make_unique<CMappingDlg>(job);
        dialog->SetSourceFiles(sources);
        dialog->SetFileServers(servers);
        dialog->SetTargetKind(kind);
        dialog->SetListerCommand("key-1");
        dialog->SetHelperSetup(helpers.setup());
        dialog->show();
    }

    ScriptedBoxes boxes;
    ScriptedChoices choices;
    StandInHelpers helpers;
    QTemporaryDir folder;
    JobView job;
    std::unique_ptr<CMappingDlg> dialog;
};

TEST_F(MappingDialog, PstFolderChoiceNamesUniqueTargets)
{
    open(1, {"/data/ann.nsf", "mail\\BOB.NSF", "/other/ann.nsf"}, {"", "mail01", ""});
    EXPECT_FALSE(dialog->m_getTargetList->isVisible());
    choices.chooser->answers = {folder.path()};
    dialog->BrowseFolder();
    const QString ann = folder.path() + "/ann.pst";
    EXPECT_EQ(column(*dialog, 1), QStringList({ann, folder.path() + "/BOB.pst", ann}));
    EXPECT_EQ(dialog->GetSavingLocation(), folder.path());

    touch(ann);
    dialog->m_ok->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(*job.GetMappedSources(), QStringList({"/data/ann.nsf", "mail\\BOB.NSF", "/other/ann.nsf"}));
    EXPECT_EQ(*job.GetMappedServers(), QStringList({"", "mail01", ""}));
    EXPECT_EQ(*job.GetMappedTargets(), QStringList({folder.path() + "/ann(1).pst", folder.path() + "/BOB.pst",
                                                    folder.path() + "/ann(2).pst"}));
}

TEST_F(MappingDialog, OkNeedsRowsAndAsksAboutUnmappedOnes)
{
    open(1, {});
    dialog->m_ok->click();
    EXPECT_EQ(boxes.texts().last(), "Please select at least one mailbox.");

    open(1, {"/data/ann.nsf", "/data/bob.nsf"});
    dialog->m_ok->click();
    EXPECT_TRUE(boxes.texts().last().startsWith("Please map mailbox using either \"Mapping\" or \"Import from CSV\"."));

    dialog->m_list->topLevelItem(0)->setText(1, folder.path() + "/ann.pst");
    boxes.answer(MessageAnswer::No);
    dialog->m_ok->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(boxes.texts().last().startsWith("Some of the selected mailbox (es) are not mapped."));
    boxes.answer(MessageAnswer::Yes);
    dialog->m_ok->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(*job.GetMappedSources(), QStringList{"/data/ann.nsf"});
}

TEST_F(MappingDialog, CsvExportAndImportKeepPathsWithCommas)
{
    open(1, {"/data/smith, ann.nsf", "/data/bob.nsf"}, {"", "mail01"});
    choices.chooser->answers = {folder.path()};
    dialog->BrowseFolder();
    const QString exported = folder.path() + "/mapping";
    choices.chooser->answers = {exported + "  "};
    dialog->m_exportCsv->click();
    EXPECT_EQ(boxes.texts().last(), "The mapping details have been successfully exported to CSV.");
    QFile file(exported + ".csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ("\"/data/smith, ann.nsf\",\"" + folder.path() + "/smith, ann.pst\",\r\n/data/bob.nsf,"
                               + folder.path() + "/bob.pst,mail01\r\n")
                                  .toUtf8());

    open(1, {"/data/cy.nsf"});
    choices.chooser->answers = {folder.path() + "/missing.csv"};
    dialog->m_importCsv->click();
    EXPECT_EQ(boxes.texts().last(), "Unable to open the CSV file.");
    EXPECT_EQ(column(*dialog, 0), QStringList{"/data/cy.nsf"});

    choices.chooser->answers = {exported + ".csv"};
    dialog->m_importCsv->click();
    EXPECT_EQ(column(*dialog, 0), QStringList({"/data/smith, ann.nsf", "/data/bob.nsf"}));
    EXPECT_EQ(column(*dialog, 1), QStringList({folder.path() + "/smith, ann.pst", folder.path() + "/bob.pst"}));
    EXPECT_EQ(column(*dialog, 2), QStringList({"", "mail01"}));

    touch(folder.path() + "/empty.csv");
    choices.chooser->answers = {folder.path() + "/empty.csv"};
    dialog->m_importCsv->click();
    EXPECT_EQ(boxes.texts().last(), "No object is found in CSV file.\r\nPlease select CSV file which have entries.");
}

TEST_F(MappingDialog, ACsvPickedThroughALinkOpensAndALineEndInAFieldIsNotExported)
{
    const QString csv = folder.path() + "/mapping.csv";
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("/data/ann.nsf,/pst/ann.pst,\r\n");
    }
    ASSERT_TRUE(QFile::link(csv, folder.path() + "/link.csv"));
    open(1, {"/data/cy.nsf"});
    choices.chooser->answers = {folder.path() + "/link.csv"};
    dialog->m_importCsv->click();
    EXPECT_EQ(column(*dialog, 1), QStringList{"/pst/ann.pst"});

    dialog->m_list->topLevelItem(0)->setText(1, "/pst/ann\n.pst");
    choices.chooser->answers = {folder.path() + "/out.csv"};
    dialog->m_exportCsv->click();
    EXPECT_EQ(boxes.texts().last(),
              "The mapping cannot be exported: \"/pst/ann\n.pst\" holds characters that the CSV file cannot hold.");
    EXPECT_FALSE(QFile::exists(folder.path() + "/out.csv"));
}

TEST_F(MappingDialog, OkRefusesAPstTargetThatIsNotAFullPath)
{
    open(1, {"/data/ann.nsf", "/data/bob.nsf"});
    for (const QString target : {"ann.pst", "pst/ann.pst", "C:\\PST\\ann.pst"}) {
        dialog->m_list->topLevelItem(0)->setText(1, folder.path() + "/bob.pst");
        dialog->m_list->topLevelItem(1)->setText(1, target);
        dialog->m_ok->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(boxes.texts().last(), "The target PST file \"" + target
                                            + "\" is not a full path. Please give the PST file's path from the root "
                                              "folder on.");
        EXPECT_TRUE(job.GetMappedTargets()->isEmpty());
    }
}

TEST_F(MappingDialog, ExchangeListIsMatchedAutomaticallyAndByHand)
{
    job.SetExchangeServer("dc01");
    job.SetExchangeUser("admin@corp.example");
    job.SetExchangePassword("secret");
    helpers.write("mailboxes", ("0" + T + "Ann" + T + "/o=Corp/cn=ann" + T + "ann@corp.example" + T + "\n0" + T
                                + "Robert" + T + "/o=Corp/cn=bob" + T + "bob@corp.example" + T + "\n")
                                   .toLatin1());
    helpers.install(kDirListProgramName, {"copy " + helpers.path("mailboxes") + " " + DirListAnswerPath().path});
    open(2, {"/data/ann.nsf", "/data/bob.NSF"}, {"", "mail01"});
    EXPECT_EQ(column(*dialog, 1), QStringList({"ann", "bob.NSF"}));

    dialog->m_mapping->click();
    EXPECT_EQ(boxes.texts().last(), "Please click on \"Get Target Mailbox List\" button then start mapping.");

    dialog->m_getTargetList->click();
    EXPECT_FALSE(dialog->m_ok->isEnabled());
    EXPECT_TRUE(dialog->m_waitText->isVisibleTo(dialog.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->IsListing(), ferrytest::kHangLimitMs);
    EXPECT_TRUE(dialog->m_ok->isEnabled());
    EXPECT_EQ(helpers.recordedInput(kDirListProgramName),
              BuildDirListArguments("dc01", "admin@corp.example", "secret", "key-1").toUtf8());
    EXPECT_EQ(column(*dialog, 2), QStringList({"Ann", ""}));
    EXPECT_EQ(column(*dialog, 3), QStringList({"ann@corp.example", ""}));
    EXPECT_EQ(column(*dialog, 4), QStringList({"/o=Corp/cn=ann", ""}));

    dialog->m_mapping->click();
    EXPECT_EQ(boxes.texts().last(), "Please select source mailbox to map.");

    dialog->m_list->topLevelItem(1)->setSelected(true);
    QTimer::singleShot(0, [] {
        auto *target = dynamic_cast<CTargetMailboxDlg *>(QApplication::activeModalWidget());
        ASSERT_TRUE(target);
        QTRY_VERIFY_WITH_TIMEOUT(!target->IsFilling(), ferrytest::kHangLimitMs);
        target->m_nameFilter->setText("rob");
        ASSERT_EQ(target->m_list->topLevelItemCount(), 2);
        target->m_list->topLevelItem(1)->setSelected(true);
        target->m_ok->click();
    });
    dialog->m_mapping->click();
    EXPECT_EQ(column(*dialog, 2), QStringList({"Ann", "Robert"}));

    dialog->m_ok->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(*job.GetMappedTargets(), QStringList({"/o=Corp/cn=ann", "/o=Corp/cn=bob"}));
    EXPECT_EQ(*job.GetMappedServers(), QStringList({"", "mail01"}));
}

TEST_F(MappingDialog, Office365MatchesByLocalPartAndMapsToTheSignInId)
{
    job.SetO365Credentials("admin@tenant.example", "secret");
    helpers.write("answer", (FormatExchShellRecord({{"Name", "Ann Lee"},
                                                    {"ObjectClass", "top person user"},
                                                    {"MicrosoftOnlineServicesID", "ann@tenant.example"}})
                             + FormatExchShellRecord({{"Name", "Sales"},
                                                      {"ObjectClass", "group"},
                                                      {"MicrosoftOnlineServicesID", "sales@tenant.example"}}))
                                .toLatin1());
    helpers.install(kExchShellProgramName, {"copy " + helpers.path("answer") + " " + ExchShellFilePath().path});
    open(3, {"/data/ann.nsf", "/data/sales.nsf"});
    dialog->m_getTargetList->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->IsListing(), ferrytest::kHangLimitMs);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(' ').toStdString();
    EXPECT_EQ(column(*dialog, 2), QStringList({"Ann Lee", ""}));
    EXPECT_EQ(column(*dialog, 3), QStringList({"ann@tenant.example", ""}));

    boxes.answer(MessageAnswer::Yes);
    dialog->m_ok->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(*job.GetMappedTargets(), QStringList{"ann@tenant.example"});
}

TEST_F(MappingDialog, AFailedListingIsToldAndTheDialogGoesOn)
{
    helpers.install(kDirListProgramName, {"exit 1"});
    open(2, {"/data/ann.nsf"});
    dialog->m_getTargetList->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->IsListing(), ferrytest::kHangLimitMs);
    EXPECT_EQ(boxes.texts(), QStringList{"The helper program \"FerryDirList\" ended with the error code 1."});
    EXPECT_TRUE(dialog->m_getTargetList->isEnabled());
    EXPECT_FALSE(dialog->m_waitText->isVisibleTo(dialog.get()));

    helpers.install(kDirListProgramName, {"hang"});
    dialog->m_getTargetList->click();
    dialog->m_cancel->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->IsListing());
}

} // namespace
