// A PST job on a file whose last writer did not close it and whose last
// commits did not all reach the disk (a power failure): the engine's session
// log names the file and says that it was opened as an earlier commit left it.
#include "engine_driver.h"
#include "engine_test_support.h"

#include "platform/pst/store.h"
#include "shared/engine_messages.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>

using namespace enginetest;

TEST(EngineRecoveredStore, TheSessionLogNamesAFileOpenedAsAnEarlierCommitLeftIt)
{
    const QString folder = freshFolder(QStringLiteral("recovered"));
    struct Case {
        QString name;
        bool torn; // both commit slots torn after the writer's last flush
    };
    for (const Case &c : { Case { QStringLiteral("TORN.pst"), true }, Case { QStringLiteral("KILLED.pst"), false } }) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = folder + u'/' + c.name;
        {
            // A copy of the file taken while its writer has it open, after a
            // folder and a message were saved (a killed writer leaves this).
            const std::string writing = (folder + QStringLiteral("/writing.pst")).toStdString();
            std::filesystem::remove(writing);
            pst::Store store = pst::Store::create(writing);
            pst::Message message = store.ipmSubtree().createChild(u"Inbox").createMessage(u"IPM.Note");
            message.setSubject(u"Saved last");
            message.save();
            std::filesystem::copy_file(writing, path.toStdString());
            store.close();
        }
        if (c.torn) {
            // The second sector of each commit slot of the library (docs/pst.md).
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            for (qint64 slot : { 0x1000, 0x2000 }) {
                ASSERT_TRUE(file.seek(slot + 512));
                ASSERT_EQ(file.write(QByteArray(80, '\xA5')), 80);
            }
        }

        EngineRun engine;
        ASSERT_TRUE(engine.started());
        ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder, c.name)), 1);
        EXPECT_TRUE(engine.close());
        const QString note = QStringLiteral("\"%1\" was opened as an earlier commit left it: the commits after it did "
                                            "not all reach the disk (a power failure or system crash), and items they "
                                            "saved are not in the file\r\n")
                                 .arg(QFileInfo(path).canonicalFilePath());
        EXPECT_EQ(logText(engine.sessionLogPath()).contains(note), c.torn) << logText(engine.sessionLogPath()).toStdString();
        EXPECT_EQ(storedItems(path).isEmpty(), c.torn);
    }
}
