// The engine ended in the middle of a file of the wizard's saving run into a
// PST file, by a kill, a crash or a termination: the run ends with the file's
// status and the lines that name the end, and every item the status counts as
// saved is in the file for this library's reader, pffexport and readpst. The
// same holds once the wizard has closed an engine that a kill or a crash ended
// after its file's status.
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
#include <memory>
#include <utility>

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
    void SetRowStatus(int row, const QString &status) override
    {
        if (onStatus)
            onStatus(row, status);
    }
    void SetCaption(const QString &) override {}
    void ShowLogLink() override {}
    IProgressBar &FolderProgress() override { return bar; }
    void ResetProgress() override {}
    NotedBar bar;
    std::function<void(int, const QString &)> onStatus;
};

// A mail database of these folders with this many mails each.
void BuildMailbox(const QString &path, const QList<std::pair<QString, int>> &folders)
{
    notesrt::DatabaseBuilder builder(path);
    int number = 0;
    for (const auto &[name, count] : folders) {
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

// The items of the PST file's inbox as this library, pffexport and readpst read them.
struct InboxReadings {
    int ours = 0;
    int pffexport = 0;
    int readpst = 0;
};

InboxReadings ReadInbox(const QString &pst, const QString &name)
{
    const QString work = freshFolder(QStringLiteral("engine-death-") + name);
    return {InboxItemsOfOurReader(pst), int(exportItems(pst, work).size()),
            readpst(pst, work).itemsByFolder.value(QStringLiteral("Inbox"))};
}

// A run of the standard mode of these source files, each into its PST file.
void PreparePstRun(CMainFrame &frame, const QString &folder, const QStringList &sources, const QStringList &psts)
{
    QFile::remove(outlook::ProfileStore::filePath());
    frame.SetProgramFolder(QFileInfo(enginePath()).path() + u'/');
    frame.SetFolderFilters(0, 0, 0, 0);
    frame.SetSaveMails(1);
    frame.SetSavingMode(1);
    frame.SetSourceMode(2);
    frame.SetAdvancedMode(0);
    frame.SetTargetKind(1);
    frame.SetMappedSourceFiles(sources);
    frame.SetMappedFileServers(QStringList(sources.size(), QString()));
    frame.SetMappedTargets(psts);
    frame.SetSaveLocation(folder + u'/');
}

} // namespace

TEST(EngineDeath, AnEngineEndedInAFileEndsTheRunAtOnceAndEveryItemCountedSavedIsInTheFileForEveryReader)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString folder = freshFolder(QStringLiteral("engine-death"));
    const QString nsf = folder + QStringLiteral("/death.nsf");
    BuildMailbox(nsf, {{QStringLiteral("($Inbox)"), kInboxItems}, {QStringLiteral("Work"), kWorkItems}});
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
        QuietView view;
        std::atomic<bool> stop{false};
        CMainFrame frame;
        ASSERT_TRUE(frame.OnCreate());
        PreparePstRun(frame, folder, {nsf}, {pst});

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
        // Completed once: closing the ended engine does not complete it again.
        const QString completed = QStringLiteral("The PST file \"%1\" was completed after the engine ended.").arg(pst);
        EXPECT_EQ(log.count(completed), 1) << log.toStdString();

        // Every item counted as saved is there for every reader; an item whose
        // answer the end cut off may be there too.
        const InboxReadings read = ReadInbox(pst, name);
        std::cout << c.name << ": counted as saved " << saved << ", read by this library " << read.ours
                  << ", pffexport " << read.pffexport << ", readpst " << read.readpst << "\n";
        for (const int items : {read.ours, read.pffexport, read.readpst}) {
            EXPECT_GE(items, saved);
            EXPECT_LE(items, saved + 1);
        }
    }
    ferry::MessageBoxService::setInstance(nullptr);
    EXPECT_TRUE(boxes->shown().isEmpty());
}

// The engine of a file ends by a kill or a crash after the file's status,
// before the wizard closes it at the next file of the run or at its own end:
// the items of its last second are then only in the file's commit slots. Once
// the engine is closed, the file is completed, with a line in the session log
// of that engine (after the file's status) and in the summary of the log the
// saving page opens after a run of several files, and every item the status
// counted as saved is there for every reader. An engine closed the orderly way
// closed its file itself: no such line.
TEST(EngineDeath, AnEngineEndedAfterItsFilesStatusHasItsFileCompletedOnceTheWizardClosesIt)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString folder = freshFolder(QStringLiteral("engine-end-after-status"));
    constexpr int kItems = 20;
    const QString nsf = folder + QStringLiteral("/mail.nsf");
    const QString nextNsf = folder + QStringLiteral("/next.nsf");
    BuildMailbox(nsf, {{QStringLiteral("($Inbox)"), kItems}});
    BuildMailbox(nextNsf, {{QStringLiteral("($Inbox)"), 1}});
    auto boxes = std::make_shared<ferry::ScriptedMessageBoxService>();
    ferry::MessageBoxService::setInstance(boxes);

    enum class ClosedAt { NextFile, WizardEnd };
    const struct {
        const char *name; // of the PST file
        int signal;       // 0: the engine is only closed
        ClosedAt closedAt;
    } cases[] = {
        {"KILLEDBEFORENEXT", SIGKILL, ClosedAt::NextFile},
        {"CRASHEDBEFORENEXT", SIGSEGV, ClosedAt::NextFile},
        {"CLOSEDATNEXT", 0, ClosedAt::NextFile},
        {"KILLEDBEFOREEND", SIGKILL, ClosedAt::WizardEnd},
        {"CRASHEDBEFOREEND", SIGSEGV, ClosedAt::WizardEnd},
        {"CLOSEDATEND", 0, ClosedAt::WizardEnd},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString pst = folder + u'/' + name + QStringLiteral(".pst");
        // The next file's PST file and session log are named apart from this one's.
        const QString nextName = QStringLiteral("NEXT") + name;
        QStringList sources{nsf}, psts{pst};
        if (c.closedAt == ClosedAt::NextFile) {
            sources << nextNsf;
            psts << folder + u'/' + nextName + QStringLiteral(".pst");
        }
        QuietView view;
        std::atomic<bool> stop{false};
        auto frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->OnCreate());
        PreparePstRun(*frame, folder, sources, psts);

        // The first file's status is given: its engine is ended there, before
        // anything else happens.
        QString status;
        view.onStatus = [&](int row, const QString &text) {
            if (row != 0 || text == QStringLiteral("Processing..."))
                return;
            status = text;
            if (c.signal == 0)
                return;
            const qint64 pid = frame->GetTargetSession()->GetEngineClient().GetEngineProcessId();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(::kill(pid_t(pid), c.signal), 0);
        };
        CSavingRun(*frame, view, stop).Run();
        // The wizard's end closes the engine of the run's last file.
        frame.reset();

        EXPECT_EQ(status, QStringLiteral("Process Completed: %1 item(s) saved").arg(kItems));
        const QString log = SessionLog(name);
        const QString completed = QStringLiteral("The PST file \"%1\" was completed after the engine ended.").arg(pst);
        if (c.signal == 0) {
            EXPECT_FALSE(log.contains(QStringLiteral("was completed after the engine ended"))) << log.toStdString();
        } else {
            EXPECT_EQ(log.count(completed), 1) << log.toStdString();
            EXPECT_GT(log.indexOf(completed), log.indexOf(QStringLiteral("Status of %1 : %2").arg(nsf, status)))
                << log.toStdString();
        }
        if (c.closedAt == ClosedAt::NextFile) {
            // The log the saving page opens once the run has ended: the last
            // file's, whose summary names the lines of the first.
            const QString last = SessionLog(nextName);
            EXPECT_TRUE(last.contains(QStringLiteral("Migration summary : 2 source files"))) << last.toStdString();
            EXPECT_EQ(last.count(completed), c.signal == 0 ? 0 : 1) << last.toStdString();
        }

        const InboxReadings read = ReadInbox(pst, name);
        EXPECT_EQ(read.ours, kItems);
        EXPECT_EQ(read.pffexport, kItems);
        EXPECT_EQ(read.readpst, kItems);
    }
    ferry::MessageBoxService::setInstance(nullptr);
    EXPECT_TRUE(boxes->shown().isEmpty());
}
