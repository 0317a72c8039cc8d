// Every target dialog in the test fonts: no text cut off, nothing overlapping,
// as the dialog opens and at its smallest size.
#include "dialog_test_support.h"
#include "hang_limit.h"
#include "layout_faults.h"
#include "test_env.h"

#include "targets/advance_settings_dialog.h"
#include "targets/date_range_dialog.h"
#include "targets/domino_file_dialog.h"
#include "targets/exchange_login_dialog.h"
#include "targets/mapping_dialog.h"
#include "targets/office365_login_dialog.h"
#include "targets/save_options_dialog.h"
#include "targets/saving_location_dialog.h"
#include "targets/saving_type_dialog.h"
#include "targets/target_mailbox_dialog.h"
#include "wizard/controls/list_ctrl_ex1.h"
#include "wizard/main_frame_core.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Each dialog is made fresh for every font, shown, and checked by layouttest::LayoutFaults as
// opened and at its minimum size.
TEST(TargetDialogsLayout, NothingOverlapsOrIsCutOffInEveryTestFont)
{
    ScriptedBoxes boxes;
    ScriptedChoices choices;
    JobView job;
    CMainFrameCore frame;
    // Mailboxes with long addresses, as the mapping imports them and the
    // target mailbox dialog lists them.
    const QString longPath = QStringLiteral("/data/migration/departments/administration and finance/ann.lee.nsf");
    const QString longAddress = QStringLiteral("ann.lee-administration.finance@headquarters.corp.example.com");
    const QString longDn =
        QStringLiteral("/o=Corp/ou=Exchange Administrative Group (FYDIBOHF23SPDLT)/cn=Recipients/cn=ann.lee");
    // One mapping line of six comma-separated fields with long values, ended by CRLF and written
    // as Latin-1, for the Exchange mapping dialog to import.
    const QString csv = ferrytest::sandboxFolder() + QStringLiteral("/mapping-look.csv");
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((longPath + QStringLiteral(",ann.lee,Ann Lee of Administration and Finance,") + longAddress + u','
                    + longDn + QStringLiteral(",CN=Mail01/O=Acme\r\n"))
                       .toLatin1());
    }
    const QStringList names = {QStringLiteral("Ann Lee of Administration and Finance")};
    const QStringList emails = {longAddress};
    const QStringList legacyDns = {longDn};
    // Each entry holds a name for SCOPED_TRACE and a maker that returns the dialog already filled,
    // so every font pass gets new instances.
    const struct {
        const char *name;
        std::function<std::unique_ptr<QDialog>()> make;
    } dialogs[] = {
        {"save options",
         [&] {
             auto dialog = std::make_unique<CSaveOptionsDlg>(job);
             // The Office 365 choice is shown before the check, so its widgets are laid out with
             // the rest.
             dialog->ShowOffice365Choice();
             return dialog;
         }},
        {"saving type", [&] { return std::make_unique<CSavingTypeDlg>(job); }},
        {"Office 365 login", [] { return std::make_unique<COffice365LoginDlg>(); }},
        {"Exchange login", [&] { return std::make_unique<CExchangeLoginDlg>(job); }},
        {"mapping",
         [&] {
             auto dialog = std::make_unique<CMappingDlg>(job);
             // Two source files, the second with a server name in the matching place of
             // SetFileServers, and target kind 1; the long-address case uses kind 2.
             dialog->SetSourceFiles({QStringLiteral("/data/ann.nsf"), QStringLiteral("mail\\bob.nsf")});
             dialog->SetFileServers({QString(), QStringLiteral("CN=Mail01/O=Acme")});
             dialog->SetTargetKind(1);
             return dialog;
         }},
        {"Exchange mapping of long addresses",
         [&] {
             auto dialog = std::make_unique<CMappingDlg>(job);
             dialog->SetSourceFiles({longPath});
             dialog->SetFileServers({QString()});
             dialog->SetTargetKind(2);
             dialog->show();
             // The path is queued on the chooser before ImportCsv, so the CSV above answers the
             // import's file prompt.
             choices.chooser->answers.push_back(csv);
             dialog->ImportCsv();
             return dialog;
         }},
        {"date range", [] { return std::make_unique<CDateRangeDlg>(); }},
        {"saving location", [&] { return std::make_unique<CSavingLocationDlg>(job); }},
        {"target mailbox", [] { return std::make_unique<CTargetMailboxDlg>(); }},
        {"target mailbox of long addresses",
         [&] {
             auto dialog = std::make_unique<CTargetMailboxDlg>();
             dialog->SetMode(2);
             dialog->SetExchangeLists(&names, &emails, &legacyDns);
             dialog->show();
             // Waits, up to the hang limit, until filling has ended and the list holds two
             // top-level items, so the check sees the filled list.
             EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->IsFilling() && dialog->m_list->topLevelItemCount() == 2; },
                                         ferrytest::kHangLimitMs));
             return dialog;
         }},
        {"advance settings", [&] { return std::make_unique<CDlgAdvanceSettings>(&job); }},
        {"user folder", [] { return std::make_unique<CUserFolderDlg>(); }},
        {"Domino file selection", [&] { return std::make_unique<CDominoFileSelectionDlg>(frame); }},
    };
    // applied holds the test font for every dialog of this pass.
    for (const layouttest::TestFont &font : layouttest::TestFonts()) {
        SCOPED_TRACE(font.name.toStdString());
        const layouttest::ScopedApplicationFont applied(font.font);
        for (const auto &d : dialogs) {
            SCOPED_TRACE(d.name);
            const std::unique_ptr<QDialog> dialog = d.make();
            dialog->show();
            // An empty list of faults passes; the second pass resizes the same dialog to its
            // minimum size.
            for (const bool smallest : {false, true}) {
                SCOPED_TRACE(smallest ? "smallest" : "as opened");
                if (smallest)
                    dialog->resize(dialog->minimumSize());
                QApplication::processEvents();
                EXPECT_EQ(layouttest::LayoutFaults(dialog.get()), QStringList());
            }
            // reject closes the dialog before the unique_ptr destroys it at the end of the
            // iteration.
            dialog->reject();
        }
    }
}

} // namespace
