// Mail records at their bound: a termination signal that comes while the
// engine saves the item ends the engine the orderly way, whatever the save is
// doing (adding recipients, writing the item, or GMime reading a header that
// it cannot be asked to stop reading), and the item is either left out or
// saved as far as an item takes it, never in part.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "import_test_support.h"

#include "file_event_wait.h"

#include "engine/engine_folders.h"
#include "engine/item_recipients.h"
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
        EXPECT_EQ(inbox.message(inbox.messageIds().front()).recipients().size(), size_t(kMaxItemRecipients));
        EXPECT_TRUE(log.contains(QStringLiteral("the last %1 of them are left out").arg(count - kMaxItemRecipients)))
            << log.right(2000).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Saving Item: Success...."))) << log.right(2000).toStdString();
    }
}

// GMime's reading of some address lines takes time that grows with the square
// of their length and cannot be asked to stop: the To line "a," again and again
// of a record at its bound (the engine's own header, which now carries a part
// of it only), or a header file of 2 MiB of it beside the record (imported as
// it is). A termination signal that comes while the engine imports the header
// ends the engine all the same; the item is then not saved.
TEST(ManyRecipients, ATerminationSignalEndsTheEngineWhileGMimeReadsTheHeader)
{
    const QString work = GetEngineWorkFolder();
    const struct {
        const char *name;
        bool planted; // a header file of the list beside the record, else the list in the record
    } cases[] = {
        {"the record's To line", false},
        {"a header file beside the record", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = fixedLines(QStringLiteral("EMAIL"), QStringLiteral("05/01/2024 10:00:00 AM"),
                                       QStringLiteral("Ann"), QStringLiteral("bob@x.example;"), QStringLiteral("Commas"));
        // The message id, and a body line: the engine imports a header.
        lines << QString() << QString();
        if (!c.planted)
            lines[6] = QStringLiteral("a,").repeated((kItemRecordSizeLimit / 2 - 256) / 2);
        QByteArray text;
        for (const QString &line : lines)
            text += ferry::toUtf16Le(line + QStringLiteral("\r\n"));
        ASSERT_LE(text.size(), kItemRecordSizeLimit);

        EngineRun engine;
        ASSERT_NO_FATAL_FAILURE(openPstInbox(engine, QStringLiteral("commas"), QStringLiteral("COMMAS.pst")));
        QList<std::pair<QString, QByteArray>> files = {{QStringLiteral("11comtextjj.txt"), text}};
        if (c.planted)
            files.append({QStringLiteral("aasesedd.eml"), "To: " + QByteArray("a,").repeated(1 << 20) + "\r\n"});
        writeEngineItem(QString(), files);

        // The signal comes once GMime reads the header file (the engine's own
        // one once the engine has written it).
        FileEventWait read(work, QStringLiteral("aasesedd.eml"), IN_ACCESS);
        const auto command = sendSaveItem(engine.title(), work);
        ASSERT_TRUE(read.wait(kStepLimit)) << "the engine did not import the header";
        engine.process().terminate();
        ASSERT_TRUE(engine.process().waitForFinished(kEndLimitMs)) << "the engine did not end on the signal";
        EXPECT_EQ(engine.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(engine.process().exitCode(), 0);
        const QString log = logText(engine.sessionLogPath());
        EXPECT_TRUE(log.contains(QStringLiteral("Saving Item: "))) << log.right(2000).toStdString();
        if (c.planted) {
            EXPECT_TRUE(log.contains(QStringLiteral("Failed : Saving Item with error : The program is ending.")))
                << log.right(2000).toStdString();
        }
    }
}
