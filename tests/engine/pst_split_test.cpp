#include "engine_driver.h"
#include "engine_test_support.h"

#include "platform/outlook/profile_store.h"
#include "platform/pst/store.h"
#include "platform/text/utf16_file.h"
#include "shared/engine_messages.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

QString storeName(const QString &pstPath)
{
    return QString::fromStdU16String(pst::Store::open(QFile::encodeName(pstPath).toStdString(), false).displayName());
}

} // namespace

TEST(EnginePstSplit, PastTheLimitTheNextFreeNumberedFileTakesTheFolderAndAFailedSplitIsTriedAgain)
{
    const QString folder = freshFolder(QStringLiteral("split"));
    const QString work = freshFolder(QStringLiteral("work")) + u'/';
    const QString taken = folder + QStringLiteral("/archive3.PST");
    {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a pst");
    }
    EngineRun engine;
    ASSERT_TRUE(engine.started());
    // Every file is past a limit of one byte: each item is followed by a split.
    ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder, QStringLiteral("ARCHIVE.pst"), 1)), 1);
    EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("($Inbox)\\"))), 1);
    engine.send(shared::EngineMsgSaveItem, saveItemCommand(work));
    EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("Sent\\"))), 1);
    engine.send(shared::EngineMsgSaveItem, saveItemCommand(work));

    // Without a profile store no profile can be made for the next file: the
    // split fails, the job's folder stays in the current file, and the next item
    // tries again with the same number.
    const QString profileStore = outlook::ProfileStore::filePath();
    ASSERT_TRUE(QFile::remove(profileStore));
    ASSERT_TRUE(QDir().mkpath(profileStore));
    engine.send(shared::EngineMsgSaveItem, saveItemCommand(work));
    EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("Drafts\\"))), 1);
    ASSERT_TRUE(QDir().rmdir(profileStore));
    engine.send(shared::EngineMsgSaveItem, saveItemCommand(work));
    EXPECT_TRUE(engine.close());

    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList { "ARCHIVE.pst", "ARCHIVE1.pst", "ARCHIVE2.pst", "ARCHIVE4.pst", "archive3.PST" }));
    EXPECT_EQ(fileBytes(taken), QByteArray("not a pst"));
    EXPECT_EQ(folderTree(folder + QStringLiteral("/ARCHIVE.pst")), (QStringList { "Deleted Items [IPF.Note]", "Inbox [IPF.NOTE]" }));
    EXPECT_EQ(folderTree(folder + QStringLiteral("/ARCHIVE1.pst")),
              (QStringList { "Deleted Items [IPF.Note]", "Inbox [IPF.NOTE]", "Sent [IPF.NOTE]" }));
    EXPECT_EQ(folderTree(folder + QStringLiteral("/ARCHIVE2.pst")),
              (QStringList { "Deleted Items [IPF.Note]", "Sent [IPF.NOTE]", "Drafts [IPF.NOTE]" }));
    EXPECT_EQ(folderTree(folder + QStringLiteral("/ARCHIVE4.pst")), (QStringList { "Deleted Items [IPF.Note]", "Drafts [IPF.NOTE]" }));
    EXPECT_EQ(storeName(folder + QStringLiteral("/ARCHIVE.pst")), "ARCHIVE");
    EXPECT_EQ(storeName(folder + QStringLiteral("/ARCHIVE4.pst")), "ARCHIVE4");

    const QString log = ferry::fromUtf16Le(fileBytes(engine.sessionLogPath()));
    EXPECT_EQ(log.count(QStringLiteral("Failed : PST split to ") + folder + QStringLiteral("/ARCHIVE4.pst with error : ")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("the items go on into ") + folder + QStringLiteral("/ARCHIVE2.pst")));
    EXPECT_TRUE(profiles().isEmpty());
}
