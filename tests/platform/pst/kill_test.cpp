// A writer process is killed at random moments; the file must still open and
// hold every message whose save had returned.
#include "platform/pst/store.h"

#include "pst_test_support.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace pst;

TEST(PstKill, EveryCommittedMessageSurvivesAKill)
{
    const std::string path = psttest::tempPath("kill.pst");
    std::mt19937 random(12345);
    std::set<int> committed;
    int next = 0;
    for (int round = 0; round < 6; ++round) {
        QProcess writer;
        writer.start(PST_KILL_WRITER, {QString::fromStdString(path), round == 0 ? "create" : "append",
                                       QString::number(next)});
        ASSERT_TRUE(writer.waitForStarted());
        // Let it commit a few messages, then kill it somewhere in its work.
        while (writer.state() == QProcess::Running && writer.bytesAvailable() < 8)
            writer.waitForReadyRead(2000);
        QThread::msleep(std::uniform_int_distribution<int>(1, 250)(random));
        writer.kill();
        writer.waitForFinished();
        const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
        ASSERT_FALSE(lines.isEmpty()) << writer.readAllStandardError().toStdString();
        for (const QByteArray& l : lines) {
            if (!l.isEmpty()) {
                committed.insert(l.toInt());
                next = std::max(next, l.toInt() + 2); // the uncommitted one may or may not be there
            }
        }

        Store s = Store::open(path, false);
        std::map<std::u16string, int> found;
        for (const Folder& f : s.ipmSubtree().children()) {
            for (uint32_t id : f.messageIds()) {
                StoredMessage m = f.message(id);
                ++found[m.subject()];
                EXPECT_EQ(m.recipients().size(), 1u);
            }
        }
        for (int n : committed)
            EXPECT_EQ(found[u"K" + fromUtf8(std::to_string(n))], 1) << "message " << n << " after round " << round;
    }
    EXPECT_GT(committed.size(), 20u);
    if (psttest::haveTool("pffinfo"))
        psttest::run("pffinfo", {QString::fromStdString(path)});
}
