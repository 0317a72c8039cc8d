// A writer under the default (group) policy fills a disk: the save that finds
// no room fails, closing the store afterwards succeeds, and the file keeps
// every message whose save had returned, with maps that account for every byte.
#include "crash_test_support.h"
#include "crash_writer_mail.h"

#include "platform/pst/store.h"

#include "pst_file_surgery.h"
#include "pst_test_support.h"

#include <gtest/gtest.h>

using namespace pst;

TEST(PstFullDisk, CloseAfterAFullDiskKeepsEveryCommit)
{
    // Disks that fill up at different points of the work: inside the first
    // allocation region, and when new regions are added.
    for (int pages : {40, 90, 131, 200}) {
        SCOPED_TRACE("room for " + std::to_string(pages) + " pages");
        const std::string path = psttest::tempPath("full.pst");
        QProcessEnvironment settings;
        settings.insert("PST_JOURNAL_DISK_PAGES", QString::number(pages));
        const crashtest::WriterRun run = crashtest::runWriter({"fill", QString::fromStdString(path)}, path, settings);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        std::set<int> saved;
        QByteArray failure, closing;
        for (const QByteArray& line : run.output.split('\n')) {
            if (line.startsWith("save failed"))
                failure = line;
            else if (line.startsWith("close"))
                closing = line;
            else if (!line.isEmpty())
                saved.insert(line.toInt());
        }
        EXPECT_NE(failure.indexOf("No space left"), -1) << failure.toStdString();
        EXPECT_NE(failure.indexOf(QByteArray::fromStdString(path)), -1) << failure.toStdString();
        EXPECT_EQ(closing.toStdString(), "closed");
        EXPECT_GT(saved.size(), 3u);
        EXPECT_EQ(crashtest::messagesIn(path), saved);
        const psttest::MapAccount account = psttest::mapAccount(path);
        EXPECT_EQ(account.unreferencedUsed, 0u);
        EXPECT_EQ(account.referencedFree, 0u);

        // With room again, the file takes more.
        Store store = Store::open(path);
        Folder folder = *store.ipmSubtree().findChild(u"Full");
        crashtest::mail(folder, 1000).save();
        store.close();
        saved.insert(1000);
        EXPECT_EQ(crashtest::messagesIn(path), saved);
    }
}
