// Other programs read the engine's PST file while the engine keeps it open:
// after the wizard has stopped sending (a run that ended or was stopped), and
// while it sends commands that save nothing, the file holds every item saved
// within moments, for readpst and pffexport alike; also when the disk failed
// the flushes after the last command for a while.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "hang_limit.h"
#include "import_test_support.h"
#include "pst_readback.h"

#include "engine/engine_folders.h"
#include "platform/pst/store.h"
#include "platform/text/utf16_file.h"
#include "shared/engine_messages.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// The item counts of the folders the test saved into, as "name: count".
QStringList shown(const QMap<QString, int> &itemsByFolder)
{
    QStringList folders;
    for (const QString &name : { QStringLiteral("Inbox"), QStringLiteral("Sent") })
        folders << QStringLiteral("%1: %2").arg(name).arg(itemsByFolder.value(name));
    return folders;
}

// What pffexport and readpst show of the file.
struct ReaderCounts
{
    QStringList pffexport;
    QStringList readpst;
};

ReaderCounts readerCounts(const QString &pstPath, const QString &workFolder)
{
    QMap<QString, int> exported;
    for (const ExportedItem &item : exportItems(pstPath, workFolder))
        ++exported[item.folder];
    return { shown(exported), shown(enginetest::readpst(pstPath, workFolder).itemsByFolder) };
}

} // namespace

TEST(EngineStoreFlush, EveryItemSavedIsReadByOtherProgramsWhileTheEngineKeepsTheFile)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    struct Case {
        const char *name;
        bool commandsBetweenReads; // commands that save nothing keep coming after the saves
    };
    for (const Case &c : { Case { "the wizard sends nothing more", false },
                           Case { "the wizard sends commands that save nothing", true } }) {
        SCOPED_TRACE(c.name);
        const QString folder = freshFolder(QStringLiteral("flush"));
        const QString pst = folder + QStringLiteral("/FLUSH.pst");
        EngineRun engine;
        ASSERT_TRUE(engine.started());
        ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder, QStringLiteral("FLUSH.pst"))), 1);

        // Items go into two folders in quick succession, far less than a
        // second apart, so the store's own policy has no reason to flush
        // after them.
        const QMap<QString, int> expected = { { QStringLiteral("Inbox"), 4 }, { QStringLiteral("Sent"), 3 } };
        const QString work = GetEngineWorkFolder();
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            ASSERT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("($%1)\\").arg(it.key()))), 1);
            for (int n = 1; n <= it.value(); ++n) {
                writeEngineItem(QStringLiteral("%1 %2").arg(it.key()).arg(n),
                                { { QStringLiteral("TextFile1.txt"), ferry::toUtf16Le(u"body") } });
                ASSERT_EQ(engine.send(shared::EngineMsgSaveItem, saveItemCommand(work)), shared::SaveItemSaved);
            }
        }

        // The readers see every item within moments.
        const QString readers = freshFolder(QStringLiteral("flush-readers"));
        auto imagePage = shared::emptyRecord<shared::ImagePageRecord>();
        ASSERT_TRUE(imagePage.folderPath.assign(work));
        ReaderCounts counts;
        for (const QDeadlineTimer deadline(ferrytest::kHangLimit); !deadline.hasExpired();) {
            if (c.commandsBetweenReads)
                engine.send(shared::EngineMsgImagePage, imagePage);
            counts = readerCounts(pst, readers);
            if (counts.pffexport == shown(expected) && counts.readpst == shown(expected))
                break;
        }
        EXPECT_EQ(counts.pffexport, shown(expected));
        EXPECT_EQ(counts.readpst, shown(expected));

        // All the while the engine ran and held the file for writing.
        EXPECT_EQ(engine.process().state(), QProcess::Running);
        EXPECT_THROW(pst::Store::open(pst.toStdString()), pst::Error);
        EXPECT_TRUE(engine.close());
    }
}

TEST(EngineStoreFlush, AFlushThatFailsAfterTheLastCommandIsTriedAgain)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString folder = freshFolder(QStringLiteral("flush-fails"));
    const QString pst = folder + QStringLiteral("/FAILS.pst");
    // Every flush that makes a new file header of the file lasting adds a
    // line to `syncs`: "made", or "failed" while `failing` exists (a disk
    // that fails its writes for a while).
    const QString syncs = folder + QStringLiteral("/header-syncs");
    const QString failing = folder + QStringLiteral("/header-syncs-fail");
    QProcessEnvironment settings;
    settings.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PST_WRITE_JOURNAL_SHIM));
    settings.insert(QStringLiteral("PST_JOURNAL_FILE"), pst);
    settings.insert(QStringLiteral("PST_JOURNAL_HEADER_SYNCS"), syncs);
    settings.insert(QStringLiteral("PST_JOURNAL_HEADER_SYNCS_FAIL_WHILE"), failing);
    const auto lines = [&] { return QString::fromLatin1(fileBytes(syncs)).split(u'\n', Qt::SkipEmptyParts); };
    EngineRun engine(std::nullopt, StarterLinkUse::None, settings);
    ASSERT_TRUE(engine.started());
    ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder, QStringLiteral("FAILS.pst"))), 1);
    ASSERT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("($Inbox)\\"))), 1);

    // Items saved while the flushes fail (a save whose own commit flushes is
    // answered as failed, but its commit stands); no command follows.
    {
        QFile marker(failing);
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    const QString work = GetEngineWorkFolder();
    for (int n = 1; n <= 3; ++n) {
        writeEngineItem(QStringLiteral("Inbox %1").arg(n), { { QStringLiteral("TextFile1.txt"), ferry::toUtf16Le(u"body") } });
        engine.send(shared::EngineMsgSaveItem, saveItemCommand(work));
    }
    // The flush after the last command fails; then the disk takes writes again.
    const qsizetype before = lines().size();
    for (const QDeadlineTimer deadline(ferrytest::kHangLimit); lines().size() == before;)
        ASSERT_FALSE(deadline.hasExpired()) << "the engine should flush after the last command";
    EXPECT_EQ(lines().constLast(), QStringLiteral("failed"));
    ASSERT_TRUE(QFile::remove(failing));

    // The engine tries again on its own, and the header that holds every item
    // is made lasting while it waits.
    const qsizetype failed = lines().size();
    for (const QDeadlineTimer deadline(ferrytest::kHangLimit); lines().size() == failed || lines().constLast() != QStringLiteral("made");)
        ASSERT_FALSE(deadline.hasExpired()) << "the engine should try the failed flush again: " << lines().join(u' ').toStdString();
    const QString readers = freshFolder(QStringLiteral("flush-fails-readers"));
    const QStringList expected = { QStringLiteral("Inbox: 3"), QStringLiteral("Sent: 0") };
    const ReaderCounts counts = readerCounts(pst, readers);
    EXPECT_EQ(counts.pffexport, expected);
    EXPECT_EQ(counts.readpst, expected);
    EXPECT_TRUE(engine.close());
    // One line for the failures alike, one when a flush succeeded again.
    const QString log = logText(engine.sessionLogPath());
    EXPECT_EQ(log.count(QStringLiteral("Failed : m_objIRDOPstStore.Flush with error : ")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("m_objIRDOPstStore.Flush succeeded after it had failed")), 1) << log.toStdString();
}
