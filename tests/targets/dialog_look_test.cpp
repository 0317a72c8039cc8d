// Every target dialog in the test fonts: no text cut off, nothing overlapping,
// as the dialog opens and at its smallest size.
#include "dialog_test_support.h"
#include "layout_faults.h"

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
#include "wizard/main_frame_core.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(TargetDialogsLayout, NothingOverlapsOrIsCutOffInEveryTestFont)
{
    ScriptedBoxes boxes;
    JobView job;
    CMainFrameCore frame;
    const struct {
        const char *name;
        std::function<std::unique_ptr<QDialog>()> make;
    } dialogs[] = {
        {"save options",
         [&] {
             auto dialog = std::make_unique<CSaveOptionsDlg>(job);
             dialog->ShowOffice365Choice();
             return dialog;
         }},
        {"saving type", [&] { return std::make_unique<CSavingTypeDlg>(job); }},
        {"Office 365 login", [] { return std::make_unique<COffice365LoginDlg>(); }},
        {"Exchange login", [&] { return std::make_unique<CExchangeLoginDlg>(job); }},
        {"mapping",
         [&] {
             auto dialog = std::make_unique<CMappingDlg>(job);
             dialog->SetSourceFiles({QStringLiteral("/data/ann.nsf"), QStringLiteral("mail\\bob.nsf")});
             dialog->SetFileServers({QString(), QStringLiteral("CN=Mail01/O=Acme")});
             dialog->SetTargetKind(1);
             return dialog;
         }},
        {"date range", [] { return std::make_unique<CDateRangeDlg>(); }},
        {"saving location", [&] { return std::make_unique<CSavingLocationDlg>(job); }},
        {"target mailbox", [] { return std::make_unique<CTargetMailboxDlg>(); }},
        {"advance settings", [&] { return std::make_unique<CDlgAdvanceSettings>(&job); }},
        {"user folder", [] { return std::make_unique<CUserFolderDlg>(); }},
        {"Domino file selection", [&] { return std::make_unique<CDominoFileSelectionDlg>(frame); }},
    };
    for (const layouttest::TestFont &font : layouttest::TestFonts()) {
        SCOPED_TRACE(font.name.toStdString());
        const layouttest::ScopedApplicationFont applied(font.font);
        for (const auto &d : dialogs) {
            SCOPED_TRACE(d.name);
            const std::unique_ptr<QDialog> dialog = d.make();
            dialog->show();
            for (const bool smallest : {false, true}) {
                SCOPED_TRACE(smallest ? "smallest" : "as opened");
                if (smallest)
                    dialog->resize(dialog->minimumSize());
                QApplication::processEvents();
                EXPECT_EQ(layouttest::LayoutFaults(dialog.get()), QStringList());
            }
            dialog->reject();
        }
    }
}

} // namespace
