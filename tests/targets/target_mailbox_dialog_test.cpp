// The target mailbox dialog: which mailboxes it lists, the search boxes, the choice.
#include "dialog_test_support.h"
#include "hang_limit.h"

#include "targets/protocol/exch_shell_protocol.h"
#include "targets/target_mailbox_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "wizard/controls/list_ctrl_ex1.h"
#include "wizard/controls/symbol_edit.h"

#include <gtest/gtest.h>

namespace {

// Row 0 holds the search boxes, so names are read from row 1 onward, taken from column 1.
QStringList listedNames(const CTargetMailboxDlg &dialog)
{
    QStringList names;
    for (int row = 1; row < dialog.m_list->topLevelItemCount(); ++row)
        names.append(dialog.m_list->topLevelItem(row)->text(1));
    return names;
}

// The name, e-mail and legacy DN lists are parallel (the same index is the same mailbox) and are
// passed by pointer. Because they are declared before the dialog, they are built before it and
// destroyed after it. SetUp waits until the dialog has finished filling its list, or fails once
// the hang limit passes.
class TargetMailboxDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog.SetMode(2);
        dialog.SetExchangeLists(&names, &emails, &legacyDns);
        dialog.SetSourceMailbox("ann");
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsFilling(), ferrytest::kHangLimitMs);
    }

    ScriptedBoxes boxes;
    // "No Mail" has an empty address; the tests expect it to be left out of the list.
    QStringList names = {"Ann Lee", "Bob", "No Mail", "Annette"};
    QStringList emails = {"ann@corp.example", "bob@corp.example", "", "annette@corp.example"};
    QStringList legacyDns = {"/o=Corp/cn=ann", "/o=Corp/cn=bob", "/o=Corp/cn=nomail", "/o=Corp/cn=annette"};
    CTargetMailboxDlg dialog;
};

TEST_F(TargetMailboxDialog, ListsCompleteMailboxesAndFiltersThem)
{
    EXPECT_EQ(dialog.m_source->text(), "Source Mailbox :ann");
    // The two filters are children of the list's viewport and lie on row 0, with the name filter
    // wholly to the left of the e-mail filter.
    const QRect searchRow = dialog.m_list->visualItemRect(dialog.m_list->topLevelItem(0));
    for (const CSymbolEdit *filter : {dialog.m_nameFilter, dialog.m_emailFilter}) {
        EXPECT_EQ(filter->parentWidget(), dialog.m_list->viewport());
        EXPECT_EQ(filter->geometry().top(), searchRow.top());
        EXPECT_EQ(filter->PromptText(), "Search... ");
    }
    EXPECT_LT(dialog.m_nameFilter->geometry().right(), dialog.m_emailFilter->geometry().left());
    EXPECT_EQ(listedNames(dialog), QStringList({"Ann Lee", "Bob", "Annette"}));

    // The name filter ignores case, since "ANN" matches "Ann Lee" and "Annette". The e-mail filter
    // matches any part of the address and narrows the list further.
    dialog.m_nameFilter->setText("ANN");
    EXPECT_EQ(listedNames(dialog), QStringList({"Ann Lee", "Annette"}));
    dialog.m_emailFilter->setText("ette@");
    EXPECT_EQ(listedNames(dialog), QStringList({"Annette"}));
    dialog.m_nameFilter->clear();
    dialog.m_emailFilter->clear();
    EXPECT_EQ(listedNames(dialog).size(), 3);
}

TEST_F(TargetMailboxDialog, TheSearchRowCannotBeChosen)
{
    // Choosing the search row counts as no choice: the dialog stays open and asks for a mailbox.
    dialog.m_list->topLevelItem(0)->setSelected(true);
    dialog.m_ok->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(boxes.texts(), QStringList{"Please select target mailbox to map."});

    // Row 2 is Bob: row 0 is the search row and row 1 is Ann Lee.
    dialog.m_list->topLevelItem(2)->setSelected(true);
    dialog.m_ok->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    QString name, email, legacyDn;
    dialog.GetResult(name, email, legacyDn);
    EXPECT_EQ(name, "Bob");
    EXPECT_EQ(email, "bob@corp.example");
    EXPECT_EQ(legacyDn, "/o=Corp/cn=bob");
}

// In mode 3 a record is listed only if it has a display name and a sign-in ID. The key
// "displayname" in lower case is accepted, "Name" is not taken as a display name, and Cy's record
// has no sign-in ID, so only Ann Lee is listed.
TEST(TargetMailboxDialogOffice365, RecordsNeedADisplayNameAndASignInId)
{
    CShellObjectList records;
    const QList<QList<std::pair<QString, QString>>> answers = {
        {{"displayname", "Ann Lee"}, {"MicrosoftOnlineServicesID", "ann@tenant.example"}},
        {{"Name", "bob"}, {"MicrosoftOnlineServicesID", "bob@tenant.example"}},
        {{"DisplayName", "Cy"}},
    };
    for (const auto &pairs : answers) {
        auto record = std::make_unique<CShellObjectRecord>();
        for (const auto &[key, value] : pairs) {
            record->m_lstKeys.append(key);
            record->m_lstValues.append(value);
        }
        records.Append(std::move(record));
    }
    CTargetMailboxDlg dialog;
    dialog.SetMode(3);
    dialog.SetRecordList(&records);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsFilling(), ferrytest::kHangLimitMs);
    EXPECT_EQ(listedNames(dialog), QStringList{"Ann Lee"});

    dialog.m_list->topLevelItem(1)->setSelected(true);
    dialog.m_ok->click();
    QString name, email, legacyDn;
    dialog.GetResult(name, email, legacyDn);
    // In this mode the address comes from MicrosoftOnlineServicesID, and the legacy DN stays
    // empty.
    EXPECT_EQ(email, "ann@tenant.example");
    EXPECT_EQ(legacyDn, "");
}

} // namespace
