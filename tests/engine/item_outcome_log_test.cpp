// The session log tells the outcome that the wizard was given. A termination
// signal refuses every Outlook call from its arrival on; one that comes after
// the item's Save refuses the folder's commit point, so the item is in the PST
// file and answered as saved: the log says so too.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "import_test_support.h"

#include "engine/engine_dialog.h"
#include "engine/engine_folders.h"
#include "platform/guid/guid.h"
#include "platform/outlook/dispatch.h"
#include "platform/text/utf16_file.h"
#include "platform/window/window_endpoint.h"
#include "shared/engine_messages.h"
#include "shared/work_files.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// The wizard's window, in this process: it takes every reply.
class WizardWindow : public ferry::window::WindowHandler
{
public:
    WizardWindow()
    {
        QString error;
        m_window = ferry::window::WindowEndpoint::open(*this, QString(), &error);
    }
    ferry::window::WindowRef ref() const { return m_window->ref(); }
    qint64 onCopyData(const ferry::window::WindowRef &, quint64 dwData, const QByteArray &data) override
    {
        replies.push_back({dwData, data});
        return 1;
    }
    std::vector<Reply> replies;

private:
    std::unique_ptr<ferry::window::WindowEndpoint> m_window;
};

} // namespace

TEST(EngineItemOutcome, AnItemSavedBeforeATerminationSignalIsLoggedAsSaved)
{
    const QString folder = freshFolder(QStringLiteral("outcome"));
    WizardWindow wizard;
    CCFenraOutlookEngneDlg engine;
    QString error;
    ASSERT_EQ(engine.OnInitDialog({shared::kEngineTitlePrefix.toString() + ferry::newGuidString()}, &error),
              CCFenraOutlookEngneDlg::InitResult::Opened)
        << error.toStdString();
    const auto send = [&](quint64 command, const auto &record) {
        return engine.onCopyData(wizard.ref(), command, shared::recordBytes(record));
    };
    ASSERT_EQ(send(shared::EngineMsgOpenTarget, pstJob(folder, QStringLiteral("OUTCOME.pst"))), 1);
    ASSERT_EQ(send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("($Inbox)\\"))), 1);
    const QString work = GetEngineWorkFolder();
    const auto writeItem = [](const QString &subject) {
        writeEngineItem(subject, {{"TextFile1.txt", ferry::toUtf16Le(u"the text")}});
    };

    // The same item twice: the first counts the Outlook calls of its command,
    // whose last one is the folder's commit point; the second is stopped there.
    int calls = 0;
    const auto noStop = qScopeGuard([] { outlook::setCallStop(nullptr); });
    outlook::setCallStop([&calls] { return ++calls < 0; });
    writeItem(QStringLiteral("Counted"));
    ASSERT_EQ(send(shared::EngineMsgSaveItem, saveItemCommand(work)), shared::SaveItemSaved);
    const int commitCall = calls;
    calls = 0;
    outlook::setCallStop([&calls, commitCall] { return ++calls >= commitCall; });
    writeItem(QStringLiteral("Stopped"));
    EXPECT_EQ(send(shared::EngineMsgSaveItem, saveItemCommand(work)), shared::SaveItemSaved);
    outlook::setCallStop(nullptr);
    engine.OnDestroy();

    EXPECT_EQ(storedItems(folder + QStringLiteral("/OUTCOME.pst")), (QStringList{"Inbox: Counted (0)", "Inbox: Stopped (0)"}));
    const QString log = logText(sessionLogPathOf(wizard.replies));
    const QString second = log.mid(log.indexOf(QStringLiteral("Email Count :  2")));
    EXPECT_TRUE(second.contains(QStringLiteral("Saving Item: Success....\r\n"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("Saving Item: Fail..."))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("The program is ending."))) << "the refused commit point is logged";
}
