// A mail record at its bound whose To line is one short address again and again
// (about 350,000 recipients): a termination signal that comes while the engine
// saves the item ends the engine the orderly way, and the item is either left
// out or saved whole, never in part.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "import_test_support.h"

#include "file_event_wait.h"

#include "engine/engine_folders.h"
#include "engine/item_record_reader.h"
#include "platform/pst/store.h"
#include "platform/text/utf16_file.h"
#include "test_env.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/inotify.h>

using namespace enginetest;

namespace {

// Only stops a broken run: a Debug engine takes seconds for such a record.
constexpr std::chrono::milliseconds kStepLimit{120000};
constexpr int kEndLimitMs = 60000;

const QString kAddress = QStringLiteral("a@x.example;");

} // namespace

TEST(ManyRecipients, ATerminationSignalInTheSaveEndsTheEngineAndLeavesNoPartOfTheItem)
{
    const QString work = GetEngineWorkFolder();
    const QString record = work + QStringLiteral("11comtextjj.txt");
    QStringList lines = fixedLines(QStringLiteral("EMAIL"), QStringLiteral("05/01/2024 10:00:00 AM"), QStringLiteral("Ann"),
                                   QString(), QStringLiteral("To everyone"));
    lines << QString();
    const qsizetype count = (kItemRecordSizeLimit / 2 - 256) / kAddress.size();
    lines[6] = kAddress.repeated(count);

    EngineRun engine;
    ASSERT_NO_FATAL_FAILURE(openPstInbox(engine, QStringLiteral("many-recipients"), QStringLiteral("MANY.pst")));
    const QString pst = ferrytest::sandboxFolder() + QStringLiteral("/many-recipients/MANY.pst");
    QByteArray text;
    for (const QString &line : lines)
        text += ferry::toUtf16Le(line + QStringLiteral("\r\n"));
    ASSERT_LE(text.size(), kItemRecordSizeLimit);
    writeEngineItem(QString(), {{"11comtextjj.txt", text}});

    // The engine reads the record, adds the recipients and then writes the item
    // into the file: the signal comes with the first write of the save.
    FileEventWait read(record, IN_CLOSE_NOWRITE);
    const auto command = sendSaveItem(engine.title(), work);
    ASSERT_TRUE(read.wait(kStepLimit)) << "the engine did not read the record";
    FileEventWait written(pst, IN_MODIFY);
    ASSERT_TRUE(written.wait(kStepLimit)) << "the engine did not write the item";
    engine.process().terminate();
    ASSERT_TRUE(engine.process().waitForFinished(kEndLimitMs)) << "the engine did not end on the signal";
    EXPECT_EQ(engine.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(engine.process().exitCode(), 0);

    // The log tells the item's end: given up as the engine ends, or saved.
    const QString log = logText(engine.sessionLogPath());
    const pst::Store store = pst::Store::open(QFile::encodeName(pst).toStdString(), false);
    const pst::Folder inbox = *store.ipmSubtree().findChild(u"Inbox");
    std::printf("The item was %s.\n", inbox.messageIds().empty() ? "given up" : "saved before the signal came");
    if (inbox.messageIds().empty()) {
        EXPECT_TRUE(log.contains(QStringLiteral("Failed : Saving Item with error : The program is ending.")))
            << log.right(2000).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Saving Item: Fail..."))) << log.right(2000).toStdString();
    } else {
        EXPECT_EQ(inbox.message(inbox.messageIds().front()).recipients().size(), size_t(count));
        EXPECT_TRUE(log.contains(QStringLiteral("Saving Item: Success...."))) << log.right(2000).toStdString();
    }
}
