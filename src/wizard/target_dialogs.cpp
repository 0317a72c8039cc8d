#include "wizard/target_dialogs.h"

#include "platform/msgbox/message_box.h"
#include "wizard/main_frame.h"

namespace {

void TellMissing()
{
    ferry::showMessageBox(QStringLiteral("The target dialogs are not part of this build."),
                          ferry::MessageIcon::Information);
}

} // namespace

bool RunListMigrateDialogs(CMainFrame &, const QStringList &, const QStringList &)
{
    TellMissing();
    return false;
}

bool RunSingleFileMigrateDialogs(CMainFrame &, const QStringList &)
{
    TellMissing();
    return false;
}

bool RunJobListDateRangeDialog(CMainFrame &)
{
    TellMissing();
    return false;
}

bool RunSavingTypeDialog(QWidget *, SavingTypeChoice *)
{
    TellMissing();
    return false;
}

void RunDominoFileSelection(CMainFrame &, bool)
{
    TellMissing();
}

void RunAdvanceSettingsDialog(CMainFrame &)
{
    TellMissing();
}
