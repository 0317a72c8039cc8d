/*
 * Checks the exact text that each command adds to the per-session log and to the step log shared
 * by every run. It also checks that those lines are on disk before the command is answered. The
 * first test sends a PST job, an item before any folder, and two folder commands, then compares
 * both logs in full. The second kills the engine between commands and finds the session log
 * unchanged.
 */
#include "engine_driver.h"
#include "engine_test_support.h"

#include "platform/folders/user_folders.h"
#include "shared/engine_messages.h"

#include <gtest/gtest.h>

using namespace enginetest;

TEST(EngineLogs, TheSessionLogAndTheStepLogHoldEveryCommandsLines)
{
    const QString folder = freshFolder(QStringLiteral("pst"));
    // saveItemCommand is given the work folder with a trailing separator.
    const QString work = freshFolder(QStringLiteral("work")) + u'/';
    // The step log is shared by every run: this one's lines are those added now.
    const QString stepLog = ferry::logFolder().path + QStringLiteral("LogGenerator.txt");
    // The size is taken in UTF-16 characters through logText, so mid(before) below yields exactly
    // the text this run appended.
    const qsizetype before = logText(stepLog).size();
    EngineRun engine;
    ASSERT_TRUE(engine.started());
    ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder, QStringLiteral("LOGS.pst"))), 1);
    // An item before any folder has nowhere to go.
    EXPECT_EQ(engine.send(shared::EngineMsgSaveItem, saveItemCommand(work)), 0);
    // A path ending in a backslash is answered 1. The same name without the trailing backslash is
    // answered 0, and the log says it names no folder.
    EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("($Inbox)\\"))), 1);
    EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("Inbox"))), 0);
    EXPECT_TRUE(engine.close());

    // The session log and the step log differ only in blank lines. After the logon the session log
    // has four empty lines and the step log two. After "Email Count" the step log adds two empty
    // lines and the session log none.
    EXPECT_EQ(logText(engine.sessionLogPath()),
              QStringLiteral(u"Login Outlook Successful\r\n\r\n\r\n\r\n\r\n"
                               u"Email Count :  1\r\n"
                               u"Failed : Saving Item with error : no target folder is open\r\n"
                               u"Saving Item: Fail...\r\n\r\n\r\n\r\n\r\n"
                               u"Creating Folder : ($Inbox)\\\r\n\r\n\r\n"
                               u"Creating Folder : Inbox\r\n\r\n\r\n"
                               u"Failed : Creating Folder : Inbox with error : The folder path names no folder\r\n"));
    // Only the text appended since the start of this run is compared, because other tests' lines
    // stay in the shared step log.
    EXPECT_EQ(logText(stepLog).mid(before),
              QStringLiteral(u"Login Outlook Successful\r\n\r\n\r\n"
                               u"Email Count :  1\r\n\r\n\r\n"
                               u"Failed : Saving Item with error : no target folder is open\r\n"
                               u"Saving Item: Fail...\r\n\r\n\r\n"
                               u"Creating Folder : ($Inbox)\\\r\n\r\n\r\n"
                               u"Creating Folder : Inbox\r\n\r\n\r\n"
                               u"Failed : Creating Folder : Inbox with error : The folder path names no folder\r\n"));
}

TEST(EngineLogs, TheLinesOfEveryAnsweredCommandAreInTheLogsBeforeItsAnswer)
{
    const QString folder = freshFolder(QStringLiteral("pst"));
    const QString work = freshFolder(QStringLiteral("work")) + u'/';
    EngineRun engine;
    ASSERT_TRUE(engine.started());
    ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder, QStringLiteral("KILLED.pst"))), 1);
    // The logon line followed by four empty lines is what the job alone adds to the session log.
    const QString expected = QStringLiteral(u"Login Outlook Successful\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(logText(engine.sessionLogPath()), expected);
    // This command's failure lines are expected to be complete by the time its answer of 0
    // arrives, which the next comparison checks.
    EXPECT_EQ(engine.send(shared::EngineMsgSaveItem, saveItemCommand(work)), 0);
    const QString afterItem = expected
        + QStringLiteral(u"Email Count :  1\r\n"
                         u"Failed : Saving Item with error : no target folder is open\r\n"
                         u"Saving Item: Fail...\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(logText(engine.sessionLogPath()), afterItem);

    // An engine killed between commands has lost none of their lines.
    engine.process().kill();
    // kill cannot be answered by the engine, so the test only waits up to 20 s for the process to
    // be gone.
    ASSERT_TRUE(engine.process().waitForFinished(20000));
    // The text equals the log as it stood before the kill, so no lines were still waiting in
    // memory.
    EXPECT_EQ(logText(engine.sessionLogPath()), afterItem);
}
