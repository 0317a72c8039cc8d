// Other programs read the engine's PST file while the engine keeps it open:
// after the wizard has stopped sending (a run that ended or was stopped), and
// while it sends commands that save nothing, the file holds every item saved
// within moments, for readpst and pffexport alike.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "import_test_support.h"
#include "pst_readback.h"

#include "engine/engine_folders.h"
#include "platform/pst/store.h"
#include "platform/text/utf16_file.h"
#include "shared/engine_messages.h"

#include <QDeadlineTimer>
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
        for (const QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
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
