/*
 * Creates a store with one Inbox folder holding one saved message, then reopens the file and
 * checks that the message and its subject survive.
 */
#include "platform/pst/store.h"

#include <gtest/gtest.h>
#include <QDir>

TEST(PstSmoke, CreateAndReadBack)
{
    const std::string path = (QDir::tempPath() + "/smoke.pst").toStdString();
    {
        pst::Store s = pst::Store::create(path);
        pst::Folder inbox = s.ipmSubtree().createChild(u"Inbox", u"IPF.Note");
        pst::Message m = inbox.createMessage(u"IPM.Note");
        m.setSubject(u"Hello");
        m.setBody(u"Body text");
        m.addRecipient(pst::Recipient::make(u"Ann", u"ann@example.com"));
        m.save();
    }
    pst::Store s = pst::Store::open(path);
    // The lookup uses lowercase, so this test passes only if folder names match regardless of
    // case.
    auto inbox = s.ipmSubtree().findChild(u"inbox");
    ASSERT_TRUE(inbox);
    auto ids = inbox->messageIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(inbox->message(ids[0]).subject(), u"Hello");
}
