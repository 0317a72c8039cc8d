/*
 * Checks how the engine reads its command line and how it handles messages it does not accept.
 * With no title, or with an argument that has no title marker, it exits with code 0 at once. The
 * title runs from the first "<GUID>" marker to the end of the command line. Messages with a
 * foreign number or a payload of the wrong form are answered 0 with no reply sent.
 */
#include "engine_driver.h"
#include "engine_test_support.h"

#include "platform/window/window_messages.h"
#include "shared/engine_messages.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

using namespace enginetest;

TEST(EngineStart, WithoutATitleTheEngineEndsAtOnce)
{
    // Two command lines: no arguments, and a lone braced GUID without a marker.
    for (const QStringList &arguments : { QStringList(), QStringList { QStringLiteral("{6B29FC40-CA47-1067-B31D-00DD010662DA}") } }) {
        QProcess engine;
        engine.start(enginePath(), arguments);
        ASSERT_TRUE(engine.waitForFinished(20000));
        EXPECT_EQ(engine.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(engine.exitCode(), 0);
    }
}

TEST(EngineStart, TheTitleRunsFromTheFirstMarkerToTheEndOfTheCommandLine)
{
    const QString title = QStringLiteral("<GUID>{A} and <GUID>{B}");
    QProcess engine;
    // The quoted program path comes before the marker and is not part of the title. The title
    // itself holds a second marker, which stays in it.
    engine.start(enginePath(), { QStringLiteral("\"C:\\Program Files\\Ferrymail\\Ferrypost.exe\""), title });
    ASSERT_TRUE(engine.waitForStarted());
    std::optional<ferry::window::WindowRef> window;
    const QDeadlineTimer limit(20000);
    // Polling every 10 ms, the loop stops when the window is found, 20 s have passed, or the
    // engine has exited.
    while (!(window = ferry::window::findWindow(title)) && !limit.hasExpired() && !engine.waitForFinished(10)) {
    }
    ASSERT_TRUE(window);
    // Closing the window through a message is expected to end the engine with exit code 0.
    EXPECT_TRUE(ferry::window::sendClose(*window));
    ASSERT_TRUE(engine.waitForFinished(20000));
    EXPECT_EQ(engine.exitCode(), 0);
}

TEST(EngineStart, CommandsThatAreNotTheEnginesAreAnsweredZero)
{
    EngineRun engine;
    ASSERT_TRUE(engine.started());
    // Each of these three sends is answered 0: an unexpected message number, and zero-filled
    // payloads for two real commands.
    EXPECT_EQ(engine.sendBytes(1123, QByteArray(16, 'x')), 0);
    EXPECT_EQ(engine.sendBytes(shared::EngineMsgCreateFolder, QByteArray(100, '\0')), 0);
    EXPECT_EQ(engine.sendBytes(shared::EngineMsgOpenTarget, QByteArray(7575, '\0')), 0);
    // None of those sends produced a reply message to the test.
    EXPECT_TRUE(engine.replies().empty());
    // A folder before any job has no store to go into, and the engine says so.
    EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("Inbox\\"))), 0);
    // Exactly one reason is sent for the refused folder command, and still no reply.
    EXPECT_EQ(engine.takeReasons().size(), 1);
    EXPECT_TRUE(engine.replies().empty());
    EXPECT_TRUE(engine.close());
}
