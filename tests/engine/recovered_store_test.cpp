// A PST job on a file whose last writer did not close it and whose last
// commits did not all reach the disk (a power failure): the engine's session
// log names the file and says that it was opened as an earlier commit left it.
// One whose unused space holds bytes that look like a block of a lost commit
// with an id no writer handed out: the log says that they were left alone,
// and the file takes items.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "import_test_support.h"

#include "engine/engine_folders.h"

#include "platform/pst/ndb/format.h"
#include "platform/pst/store.h"
#include "platform/text/utf16_file.h"
#include "shared/engine_messages.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <filesystem>

using namespace enginetest;

TEST(EngineRecoveredStore, TheSessionLogNamesAFileOpenedAsAnEarlierCommitLeftIt)
{
    const QString folder = freshFolder(QStringLiteral("recovered"));
    struct Case {
        QString name;
        bool torn; // both commit slots torn after the writer's last flush
        bool far;  // the end of the file holds an empty block with the top id
    };
    for (const Case &c : { Case { QStringLiteral("TORN.pst"), true, false }, Case { QStringLiteral("KILLED.pst"), false, false },
                           Case { QStringLiteral("FAR.pst"), false, true } }) {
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

        if (c.far) {
            // The last 64 bytes of the file's only allocation region, which
            // nothing uses yet: an empty block whose trailer fits the place,
            // with the top block id (16 bytes an attachment can carry).
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            const quint64 ib = quint64(file.size()) - 64;
            const quint64 top = ~quint64(3);
            QByteArray trailer(16, '\0');
            qToLittleEndian<quint16>(pst::blockSignature(ib, top), trailer.data() + 2);
            qToLittleEndian<quint64>(top, trailer.data() + 8);
            ASSERT_TRUE(file.seek(qint64(ib) + 48));
            ASSERT_EQ(file.write(trailer), 16);
        }

        EngineRun engine;
        ASSERT_TRUE(engine.started());
        ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder, c.name)), 1);
        ASSERT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("($Inbox)\\"))), 1);
        writeEngineItem(QStringLiteral("Saved after"), { { QStringLiteral("TextFile1.txt"), ferry::toUtf16Le(u"body") } });
        EXPECT_EQ(engine.send(shared::EngineMsgSaveItem, saveItemCommand(GetEngineWorkFolder())), shared::SaveItemSaved);
        EXPECT_TRUE(engine.close());
        const QString canonical = QFileInfo(path).canonicalFilePath();
        const QString passedOver = QStringLiteral("\"%1\" was opened as an earlier commit left it: the commits after it "
                                                  "did not all reach the disk (a power failure or system crash), and "
                                                  "items they saved are not in the file\r\n")
                                       .arg(canonical);
        const QString leftAlone = QStringLiteral("\"%1\" holds, in space it does not use, bytes that look like blocks or "
                                                 "pages of a lost commit (1) but carry ids far past any its writers "
                                                 "handed out (an item's bytes); they were left alone\r\n")
                                      .arg(canonical);
        const QString log = logText(engine.sessionLogPath());
        EXPECT_EQ(log.contains(passedOver), c.torn) << log.toStdString();
        EXPECT_EQ(log.contains(leftAlone), c.far) << log.toStdString();
        EXPECT_EQ(storedItems(path).size(), c.torn ? 1 : 2);
    }
}
