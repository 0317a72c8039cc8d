#include "engine_driver.h"
#include "engine_test_support.h"
#include "import_test_support.h"

#include "engine/engine_folders.h"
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

TEST(EnginePstSplit, EachItemLandsInItsFileAndFolderAndNoSplitFileIsLeftEmptyOrHalfMade)
{
    const QString folder = freshFolder(QStringLiteral("split"));
    const QString taken = folder + QStringLiteral("/archive3.PST");
    {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a pst");
    }
    EngineRun engine;
    ASSERT_TRUE(engine.started());
    const QString work = GetEngineWorkFolder();
    const auto save = [&](const QString &subject) {
        writeEngineItem(subject, { { "TextFile1.txt", ferry::toUtf16Le(subject) } });
        return engine.send(shared::EngineMsgSaveItem, saveItemCommand(work));
    };
    const auto createFolder = [&](const QString &path) {
        return engine.send(shared::EngineMsgCreateFolder, folderCommand(path));
    };
    // Every file is past a limit of one byte once it holds an item: each next
    // item starts the next file, in the folder of the last create-folder command.
    ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder, QStringLiteral("ARCHIVE.pst"), 1)), 1);
    EXPECT_EQ(createFolder(QStringLiteral("($Inbox)\\")), 1);
    EXPECT_EQ(save(QStringLiteral("One")), 1);
    EXPECT_EQ(createFolder(QStringLiteral("Sent\\")), 1);
    EXPECT_EQ(save(QStringLiteral("Two")), 1);

    // Without a profile store no profile can be made for the next file: the
    // split fails and the item goes into the current file.
    const QString profileStore = outlook::ProfileStore::filePath();
    ASSERT_TRUE(QFile::remove(profileStore));
    ASSERT_TRUE(QDir().mkpath(profileStore));
    EXPECT_EQ(save(QStringLiteral("Three")), 1);
    EXPECT_EQ(createFolder(QStringLiteral("Drafts\\")), 1);
    ASSERT_TRUE(QDir().rmdir(profileStore));
    EXPECT_EQ(save(QStringLiteral("Four")), 1);
    // The next number whose file does not exist yet, in any case.
    EXPECT_EQ(save(QStringLiteral("Five")), 1);

    // A folder the store refuses cannot be made in the next file either: that
    // file is removed again, the item finds no folder, and the next split takes
    // the same number.
    EXPECT_EQ(createFolder(QStringLiteral("No level")), 0);
    EXPECT_EQ(save(QStringLiteral("Six")), 0);
    EXPECT_EQ(createFolder(QStringLiteral("Junk\\")), 1);
    EXPECT_EQ(save(QStringLiteral("Seven")), 1);
    // The last item took its file past the limit: no empty file follows it.
    EXPECT_TRUE(engine.close());

    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList { "ARCHIVE.pst", "ARCHIVE1.pst", "ARCHIVE2.pst", "ARCHIVE4.pst", "ARCHIVE5.pst", "archive3.PST" }));
    EXPECT_EQ(fileBytes(taken), QByteArray("not a pst"));
    const auto items = [&](const char *name) { return storedItems(folder + u'/' + QLatin1String(name)); };
    EXPECT_EQ(items("ARCHIVE.pst"), QStringList { "Inbox: One (0)" });
    EXPECT_EQ(folderTree(folder + QStringLiteral("/ARCHIVE.pst")),
              (QStringList { "Deleted Items [IPF.Note]", "Inbox [IPF.NOTE]", "Sent [IPF.NOTE]" }));
    EXPECT_EQ(items("ARCHIVE1.pst"), (QStringList { "Sent: Two (0)", "Sent: Three (0)" }));
    EXPECT_EQ(items("ARCHIVE2.pst"), QStringList { "Drafts: Four (0)" });
    EXPECT_EQ(items("ARCHIVE4.pst"), QStringList { "Drafts: Five (0)" });
    EXPECT_EQ(folderTree(folder + QStringLiteral("/ARCHIVE4.pst")),
              (QStringList { "Deleted Items [IPF.Note]", "Drafts [IPF.NOTE]", "Junk [IPF.NOTE]" }));
    EXPECT_EQ(items("ARCHIVE5.pst"), QStringList { "Junk: Seven (0)" });
    EXPECT_EQ(storeName(folder + QStringLiteral("/ARCHIVE.pst")), "ARCHIVE");
    EXPECT_EQ(storeName(folder + QStringLiteral("/ARCHIVE5.pst")), "ARCHIVE5");

    const QString log = ferry::fromUtf16Le(fileBytes(engine.sessionLogPath()));
    EXPECT_EQ(log.count(QStringLiteral("Failed : PST split to ") + folder + QStringLiteral("/ARCHIVE2.pst with error : ")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("the items go on into ") + folder + QStringLiteral("/ARCHIVE1.pst")));
    EXPECT_EQ(log.count(QStringLiteral("Failed : PST split to ") + folder + QStringLiteral("/ARCHIVE5.pst with error : The folder path names no folder")), 1)
        << log.toStdString();
    EXPECT_TRUE(profiles().isEmpty());

    // The wizard learned each file that was opened, and only those, in order.
    QStringList named;
    for (const Reply &reply : engine.replies())
        if (reply.message == shared::EngineMsgPstFile)
            if (const auto file = shared::recordFromBytes<shared::PstFileReply>(reply.data))
                named << QFileInfo(file->path.text()).fileName();
    EXPECT_EQ(named, (QStringList { "ARCHIVE.pst", "ARCHIVE1.pst", "ARCHIVE2.pst", "ARCHIVE4.pst", "ARCHIVE5.pst" }));
}
