// The engine ended in the middle of a file of the wizard's saving run into a
// PST file, by a kill, a crash or a termination: the run ends with the file's
// status and the lines that name the end, and every item the status counts as
// saved is in the file for this library's reader, pffexport and readpst.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "pst_readback.h"

#include "notes_document_specs.h"
#include "platform/folders/user_folders.h"
#include "platform/msgbox/scripted_message_box.h"
#include "platform/notes/database_builder.h"
#include "platform/outlook/profile_store.h"
#include "platform/pst/messaging/store.h"
#include "platform/text/utf16_file.h"
#include "wizard/main_frame.h"
#include "wizard/saving_run.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>

using namespace enginetest;

namespace {

constexpr int kInboxItems = 60;
constexpr int kWorkItems = 10;
// The engine ends once this many items have been answered.
constexpr int kItemsBeforeTheEnd = 30;

class NotedBar : public IProgressBar
{
public:
    void SetPos(int) override {}
    void SetText(const QString &text) override
    {
        if (onText)
            onText(text);
    }
    std::function<void(const QString &)> onText;
};

class QuietView : public ISavingRunView
{
public:
    void BeginRun() override {}
    void ShowFileRows(const QStringList &, const QStringList &) override {}
    void HideFileRows() override {}
    void ShowStopButton() override {}
    void SetRowStatus(int, const QString &) override {}
    void SetCaption(const QString &) override {}
    void ShowLogLink() override {}
    IProgressBar &FolderProgress() override { return bar; }
    void ResetProgress() override {}
    NotedBar bar;
};

void BuildMailbox(const QString &path)
{
    notesrt::DatabaseBuilder builder(path);
    int number = 0;
    for (const auto &[name, count] : {std::pair{QStringLiteral("($Inbox)"), kInboxItems},
                                      std::pair{QStringLiteral("Work"), kWorkItems}}) {
        QList<notesrt::EntrySpec> entries;
        for (int i = 0; i < count; ++i)
            entries << notesrt::EntrySpec::document(builder.addDocument(ferrytest::Doc(
                {ferrytest::TextItem("Subject", QStringLiteral("Mail %1").arg(++number)),
                 ferrytest::TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")),
                 ferrytest::TextItem("SendTo", QStringLiteral("bob@example.com"))})));
        builder.addViewFolder(name, true, entries);
    }
    builder.finish();
}

// The items of the PST file's inbox as this library reads them.
int InboxItemsOfOurReader(const QString &pst)
{
    pst::Store store = pst::Store::open(QFile::encodeName(pst).toStdString(), false);
    const std::optional<pst::Folder> inbox = store.ipmSubtree().findChild(u"Inbox");
    return inbox ? int(inbox->messageIds().size()) : -1;
}

// The wizard's lines of the file, in the session log of its engine (NAME_*.txt).
QString SessionLog(const QString &name)
{
    const QDir logs(ferry::logFolder().path);
    const QStringList found = logs.entryList({name + QStringLiteral("_*.txt")}, QDir::Files);
    return found.size() == 1 ? ferry::readUtf16File(logs.filePath(found[0])).value_or(QString()) : QString();
}

} // namespace

TEST(EngineDeath, AnEngineEndedInAFileEndsTheRunAtOnceAndEveryItemCountedSavedIsInTheFileForEveryReader)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString folder = freshFolder(QStringLiteral("engine-death"));
    const QString nsf = folder + QStringLiteral("/death.nsf");
    BuildMailbox(nsf);
    auto boxes = std::make_shared<ferry::ScriptedMessageBoxService>();
    ferry::MessageBoxService::setInstance(boxes);

    const struct {
        const char *name; // of the PST file
        int signal;
        const char *end;
    } cases[] = {
        {"KILLED", SIGKILL, "The engine has ended: it was killed by signal 9 (SIGKILL)"},
        {"CRASHED", SIGSEGV, "The engine has ended: it was killed by signal 11 (SIGSEGV)"},
        // A termination ends the engine the orderly way: it closes its files.
        {"TERMINATED", SIGTERM, "The engine has ended: it exited with status 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString pst = folder + u'/' + name + QStringLiteral(".pst");
        QFile::remove(outlook::ProfileStore::filePath());
        QuietView view;
        std::atomic<bool> stop{false};
        CMainFrame frame;
        ASSERT_TRUE(frame.OnCreate());
        frame.SetProgramFolder(QFileInfo(enginePath()).path() + u'/');
        frame.SetFolderFilters(0, 0, 0, 0);
        frame.SetSaveMails(1);
        frame.SetSavingMode(1);
        frame.SetSourceMode(2);
        frame.SetAdvancedMode(0);
        frame.SetTargetKind(1);
        frame.SetMappedSourceFiles({nsf});
        frame.SetMappedFileServers({QString()});
        frame.SetMappedTargets({pst});
        frame.SetSaveLocation(folder + u'/');

        // The middle of the file is the start of the item after the last one
        // answered: the engine is ended there.
        NotedBar items, steps;
        std::chrono::steady_clock::time_point ended;
        items.onText = [&](const QString &text) {
            if (!text.startsWith(QStringLiteral("Saving Item %1 of %2 ").arg(kItemsBeforeTheEnd + 1).arg(kInboxItems)))
                return;
            const qint64 pid = frame.GetTargetSession()->GetEngineClient().GetEngineProcessId();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(::kill(pid_t(pid), c.signal), 0);
            ended = std::chrono::steady_clock::now();
        };
        frame.SetProgressBars(&items, &steps);
        const SavingRunOutcome outcome = CSavingRun(frame, view, stop).Run();
        const auto toStatus = std::chrono::steady_clock::now() - ended;
        frame.DeleteTargetSession();
        ASSERT_NE(ended, std::chrono::steady_clock::time_point()) << "the engine was never ended";
        std::cout << c.name << ": from the end of the engine to the file's status "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(toStatus).count() << " ms\n";

        // The file's status ends the caption; what it counts as saved.
        static const QRegularExpression counted(QStringLiteral("\r\nPartly Failed: (\\d+) item\\(s\\) saved, (\\d+) not saved$"));
        const QRegularExpressionMatch status = counted.match(outcome.caption);
        ASSERT_TRUE(status.hasMatch()) << outcome.caption.toStdString();
        const int saved = status.captured(1).toInt();
        const int notSaved = status.captured(2).toInt();
        EXPECT_EQ(saved + notSaved, kInboxItems + kWorkItems);
        // A kill or a crash stops the engine before the next item.
        if (c.signal != SIGTERM)
            EXPECT_EQ(saved, kItemsBeforeTheEnd);

        // The rest of the file is counted in one line. The next item has a line
        // of its own when its command was under way as the end became known; an
        // end known before it puts it with the rest. A terminated engine may
        // still take the next item, and refuse it, as it ends.
        const QString log = SessionLog(name);
        const QRegularExpression rest(QStringLiteral("The remaining (\\d+) item\\(s\\) of the file are not saved: ")
                                      + QRegularExpression::escape(QLatin1String(c.end)));
        const QRegularExpressionMatch restLine = rest.match(log);
        ASSERT_TRUE(restLine.hasMatch()) << log.toStdString();
        if (c.signal != SIGTERM) {
            const bool cutOff =
                log.contains(QStringLiteral("Saving item %1 of folder \"($Inbox)\"").arg(kItemsBeforeTheEnd + 1));
            EXPECT_EQ(restLine.captured(1).toInt(), kInboxItems + kWorkItems - kItemsBeforeTheEnd - (cutOff ? 1 : 0));
            EXPECT_EQ(log.count(QLatin1String(c.end)), cutOff ? 2 : 1) << log.toStdString();
        }
        const QString completed = QStringLiteral("The PST file \"%1\" was completed after the engine ended.").arg(pst);
        EXPECT_TRUE(log.contains(completed)) << log.toStdString();

        // Every item counted as saved is there for every reader; an item whose
        // answer the end cut off may be there too.
        const QString work = freshFolder(QStringLiteral("engine-death-") + name);
        const int ours = InboxItemsOfOurReader(pst);
        const int pff = int(exportItems(pst, work).size());
        const int readpstItems = readpst(pst, work).itemsByFolder.value(QStringLiteral("Inbox"));
        std::cout << c.name << ": counted as saved " << saved << ", read by this library " << ours << ", pffexport "
                  << pff << ", readpst " << readpstItems << "\n";
        for (const int read : {ours, pff, readpstItems}) {
            EXPECT_GE(read, saved);
            EXPECT_LE(read, saved + 1);
        }
    }
    ferry::MessageBoxService::setInstance(nullptr);
    EXPECT_TRUE(boxes->shown().isEmpty());
}
