// The answers of command 1126 and the reasons that come before them: an item
// saved whole, one saved without a part, one not saved.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "import_test_support.h"

#include "engine/engine_folders.h"
#include "engine/log_manager.h"
#include "platform/text/utf16_file.h"
#include "shared/engine_messages.h"

#include <gtest/gtest.h>

using namespace enginetest;

TEST(EngineItemAnswers, ALossIsAnswered2AfterItsReasonsAndAFailure0AfterItsReason)
{
    const QString folder = freshFolder(QStringLiteral("answers"));
    EngineRun engine;
    ASSERT_TRUE(engine.started());
    ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder, QStringLiteral("ANSWERS.pst"))), 1);
    ASSERT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("($Inbox)\\"))), 1);
    const QString work = GetEngineWorkFolder();
    const QByteArray text = ferry::toUtf16Le(u"body");

    writeEngineItem(QStringLiteral("Whole"), {{"TextFile1.txt", text}, {"a.txt", "a"},
                                              {"Attchment.txt", ferry::toUtf16Le(u"a.txt\r\n")}});
    EXPECT_EQ(engine.send(shared::EngineMsgSaveItem, saveItemCommand(work)), shared::SaveItemSaved);
    EXPECT_TRUE(engine.takeReasons().isEmpty());

    // One listed name lies outside the work folder and one file is missing:
    // the item is saved with the rest, and each part it lost is named.
    writeEngineItem(QStringLiteral("Partial"),
              {{"TextFile1.txt", text}, {"good.txt", "good"},
               {"Attchment.txt", ferry::toUtf16Le(u"../outside.txt\r\ngood.txt\r\ngone.txt\tGone\r\n")}});
    EXPECT_EQ(engine.send(shared::EngineMsgSaveItem, saveItemCommand(work)), shared::SaveItemSavedWithLoss);
    EXPECT_EQ(engine.takeReasons(),
              (QStringList{"Refused : the attachment file \"../outside.txt\" is not a file name of the work folder",
                           "Failed : the attachment file \"gone.txt\" is not a file of the work folder"}));

    // No record: nothing is saved, and the reason comes before the answer.
    writeEngineItem(QString(), {{"TextFile1.txt", text}});
    EXPECT_EQ(engine.send(shared::EngineMsgSaveItem, saveItemCommand(work)), shared::SaveItemNotSaved);
    const QStringList reasons = engine.takeReasons();
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_TRUE(reasons.first().startsWith(QStringLiteral("the item record cannot be read: "))) << reasons.first().toStdString();

    // The next item after a loss starts without one.
    writeEngineItem(QStringLiteral("Whole again"), {{"TextFile1.txt", text}});
    EXPECT_EQ(engine.send(shared::EngineMsgSaveItem, saveItemCommand(work)), shared::SaveItemSaved);
    EXPECT_TRUE(engine.takeReasons().isEmpty());
    EXPECT_EQ(engine.replyNumbers(), (QStringList{"1131", "1133", "1129"}));
    EXPECT_TRUE(engine.close());

    EXPECT_EQ(storedItems(folder + QStringLiteral("/ANSWERS.pst")),
              (QStringList{"Inbox: Whole (1)", "Inbox: Partial (1)", "Inbox: Whole again (0)"}));
    const QString log = logText(engine.sessionLogPath());
    EXPECT_TRUE(log.contains(QStringLiteral("Failed : the attachment file \"gone.txt\" is not a file of the work folder\r\n")));
}

// An attachment list may name any number of files that are not there: the
// wizard is sent the first losses of that kind and one reason that counts the
// others, and the item takes the files that are there.
TEST(EngineItemAnswers, AnItemSendsTheFirstLossesOfAKindAndOneReasonCountsTheOthers)
{
    const QString folder = freshFolder(QStringLiteral("answers-bounded"));
    EngineRun engine;
    ASSERT_NO_FATAL_FAILURE(openPstInbox(engine, QStringLiteral("answers-bounded"), QStringLiteral("BOUNDED.pst")));
    constexpr int kMissing = 250;
    QString list;
    QStringList expected;
    for (int i = 0; i < kMissing; ++i) {
        list += QStringLiteral("gone%1.txt\r\n").arg(i);
        if (i < kMaxItemLossesOfAKind)
            expected << QStringLiteral("Failed : the attachment file \"gone%1.txt\" is not a file of the work folder").arg(i);
    }
    expected << QStringLiteral("Failed : the item has 250 losses like \"Failed : the attachment file \"gone0.txt\" is "
                               "not a file of the work folder\", more than the 100 of a kind one item lists: the last "
                               "150 of them are not listed");
    writeEngineItem(QStringLiteral("Listed"), {{"TextFile1.txt", ferry::toUtf16Le(u"body")}, {"kept.txt", "kept"},
                                               {"Attchment.txt", ferry::toUtf16Le(list + QStringLiteral("kept.txt\r\n"))}});
    EXPECT_EQ(engine.send(shared::EngineMsgSaveItem, saveItemCommand(GetEngineWorkFolder())), shared::SaveItemSavedWithLoss);
    EXPECT_EQ(engine.takeReasons(), expected);
    EXPECT_TRUE(engine.close());
    EXPECT_EQ(storedItems(folder + QStringLiteral("/BOUNDED.pst")), QStringList{"Inbox: Listed (1)"});
    const QString log = logText(engine.sessionLogPath());
    EXPECT_TRUE(log.contains(expected.last())) << log.right(2000).toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("gone100.txt"))) << log.right(2000).toStdString();
}
