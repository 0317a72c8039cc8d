/*
 * Tests the message box services that need no display, through the process-wide instance that
 * ferry::showMessageBox uses. The scripted service answers each box from a queue filled by
 * queueAnswer, falls back to a default answer once the queue is empty, and records each request
 * after showMessageBox has filled in the default caption, icon and buttons. The headless service
 * must be the instance chosen when none is set on the offscreen platform, and it writes one line
 * per box to standard error.
 */
#include "platform/msgbox/headless_message_box.h"
#include "platform/msgbox/scripted_message_box.h"

#include <gtest/gtest.h>

using ferry::MessageAnswer;
using ferry::MessageBoxRequest;
using ferry::MessageButtons;
using ferry::MessageIcon;

namespace {

// Installs a service for one test and returns to the default afterwards.
struct ServiceScope {
    // Installs the service as the shared instance for the life of the scope. The destructor sets
    // it back to null, which the headless test shows brings back the default instance.
    explicit ServiceScope(std::shared_ptr<ferry::MessageBoxService> service)
    {
        ferry::MessageBoxService::setInstance(std::move(service));
    }
    ~ServiceScope() { ferry::MessageBoxService::setInstance(nullptr); }
};

} // namespace

TEST(ScriptedMessageBox, RecordsEveryBoxAndAnswersFromItsQueue)
{
    auto script = std::make_shared<ferry::ScriptedMessageBoxService>();
    ServiceScope scope(script);
    // Queued answers are used in order: the first box gets No, the second gets Yes.
    script->queueAnswer(MessageAnswer::No);
    script->queueAnswer(MessageAnswer::Yes);

    EXPECT_EQ(ferry::showMessageBox(QStringLiteral("Do you want to stop?"), MessageIcon::Question, MessageButtons::YesNo),
              MessageAnswer::No);
    EXPECT_EQ(ferry::showMessageBox(QStringLiteral("Again?"), MessageIcon::Question, MessageButtons::YesNo,
                                    QStringLiteral("Ferrypost")),
              MessageAnswer::Yes);
    // Passing only text and an icon gives the Ok button, as the third expected request shows.
    EXPECT_EQ(ferry::showMessageBox(QStringLiteral("Unable to open outlook engine"), MessageIcon::Information),
              MessageAnswer::Ok) << "the default answer once the queue is empty";
    // From here on, any box asked after the queue runs out gets Yes.
    script->setDefaultAnswer(MessageAnswer::Yes);
    EXPECT_EQ(ferry::showMessageBox(QStringLiteral("Overwrite?"), MessageIcon::Warning, MessageButtons::YesNo),
              MessageAnswer::Yes);
    // With text alone, the request gets icon None, buttons Ok and the caption Ferrymail.
    EXPECT_EQ(ferry::showMessageBox(QString()), MessageAnswer::Yes);

    // Each request is recorded with its defaults already filled in, so a caption that was never
    // passed shows up as Ferrymail.
    const QList<MessageBoxRequest> expected = {
        {QStringLiteral("Do you want to stop?"), QStringLiteral("Ferrymail"), MessageIcon::Question, MessageButtons::YesNo},
        {QStringLiteral("Again?"), QStringLiteral("Ferrypost"), MessageIcon::Question, MessageButtons::YesNo},
        {QStringLiteral("Unable to open outlook engine"), QStringLiteral("Ferrymail"), MessageIcon::Information,
         MessageButtons::Ok},
        {QStringLiteral("Overwrite?"), QStringLiteral("Ferrymail"), MessageIcon::Warning, MessageButtons::YesNo},
        {QString(), QStringLiteral("Ferrymail"), MessageIcon::None, MessageButtons::Ok},
    };
    EXPECT_EQ(script->shown(), expected);
}

TEST(HeadlessMessageBox, IsTheDefaultWithoutDisplayAndLogsToStandardError)
{
    // Clears any instance a previous test installed, so instance() picks the default.
    ferry::MessageBoxService::setInstance(nullptr);
    // The test programs run on the offscreen platform.
    ASSERT_NE(dynamic_cast<ferry::HeadlessMessageBoxService *>(ferry::MessageBoxService::instance().get()), nullptr);

    // Output is captured across both calls and read once at the end, so the log holds both lines
    // in call order.
    testing::internal::CaptureStderr();
    const MessageAnswer ok = ferry::showMessageBox(QStringLiteral("Saving Item: Fail \u00E9"), MessageIcon::Warning);
    const MessageAnswer question = ferry::showMessageBox(QStringLiteral("Do you want to stop?"), MessageIcon::Question,
                                                         MessageButtons::YesNo, QStringLiteral("Ferrypost"));
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(ok, MessageAnswer::Ok);
    // The headless service answers a YesNo box with No, and logs each box as "caption: text
    // [answered X]".
    EXPECT_EQ(question, MessageAnswer::No);
    EXPECT_EQ(QString::fromLocal8Bit(log),
              QStringLiteral("Ferrymail: Saving Item: Fail \u00E9 [answered OK]\n"
                             "Ferrypost: Do you want to stop? [answered No]\n"));
}
