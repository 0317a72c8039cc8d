/*
 * Tests for reopening existing stores. Appending to one file over three separate openings must
 * read back the same as writing everything in one go. Saving messages must grow the file step by
 * step. Files that are ANSI, foreign or damaged must be refused with a matching message and left
 * byte for byte as they were, as must an existing file that create is asked to overwrite. A new
 * display name must survive a reopen, and a read-only store must refuse to be renamed.
 */
#include "platform/pst/store.h"
#include "platform/pst/pst_error.h"

#include "pst_test_support.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pst;

namespace {

// Each part adds five mails. Odd i goes to Inbox and even i to a subfolder "Part N". Only i == 0
// passes 9000 as the third argument, and only i == 3 passes false as the fourth.
void writePart(Store& s, int part)
{
    Folder top = s.ipmSubtree();
    Folder inbox = top.findOrCreatePath({u"Inbox"});
    Folder sub = inbox.findOrCreatePath({u"Part " + fromUtf8(std::to_string(part))});
    for (int i = 0; i < 5; ++i)
        psttest::addMail(i % 2 ? inbox : sub, u"P" + fromUtf8(std::to_string(part)) + u"M" + fromUtf8(std::to_string(i)),
                         i == 0 ? 9000 : 0, i != 3);
}

} // namespace

TEST(PstOpenAppend, ThreeOpeningsReadLikeOneGo)
{
    const std::string once = psttest::tempPath("once.pst");
    const std::string thrice = psttest::tempPath("thrice.pst");
    {
        Store s = Store::create(once);
        for (int part = 0; part < 3; ++part)
            writePart(s, part);
    }
    {
        Store s = Store::create(thrice);
        writePart(s, 0);
    }
    for (int part = 1; part < 3; ++part) {
        Store s = Store::open(thrice);
        writePart(s, part);
    }
    // Both files are described read-only, and the two descriptions must be equal strings.
    const std::string a = psttest::describe(Store::open(once, false));
    const std::string b = psttest::describe(Store::open(thrice, false));
    EXPECT_EQ(a, b);
    // Inbox receives i = 1 and i = 3 from each of the three parts, 6 messages in all. The i = 3
    // mail, the one added with false, is unread, so there are 3 unread.
    EXPECT_NE(a.find("Inbox [IPF.Note] count=6 unread=3"), std::string::npos) << a;
}

TEST(PstOpenAppend, FileGrowsAsMessagesAreSaved)
{
    const std::string path = psttest::tempPath("grow.pst");
    Store s = Store::create(path, CreateOptions{u"Personal Folders", CryptMethod::None, Durability::Off});
    Folder f = s.ipmSubtree().createChild(u"Inbox");
    const uint64_t start = s.fileSize();
    uint64_t last = start;
    int grew = 0;
    for (int i = 0; i < 40; ++i) {
        psttest::addMail(f, u"m", 50000);
        EXPECT_GE(s.fileSize(), last);
        grew += s.fileSize() > last;
        last = s.fileSize();
    }
    // 40 mails of 50000 each must add more than 2,000,000 bytes. More than 5 separate increases
    // shows the file grew over many saves and not in one jump.
    EXPECT_GT(last, start + 40 * 50000);
    EXPECT_GT(grew, 5);
}

TEST(PstOpenAppend, RefusesAnsiAndForeignFilesUntouched)
{
    struct Bad {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    // Bytes 8 and 9 carry the same values in both headers. Byte 10 selects the 32-bit format in
    // `ansi`, while `damaged` puts 23 there over an otherwise zeroed header.
    QByteArray ansi(0x4400, '\0');
    ansi.replace(0, 4, "!BDN");
    ansi[8] = 0x53;
    ansi[9] = 0x4D;
    ansi[10] = 14; // 32-bit format
    QByteArray damaged(0x4400, '\0');
    damaged.replace(0, 4, "!BDN");
    damaged[8] = 0x53;
    damaged[9] = 0x4D;
    damaged[10] = 23;
    const std::vector<Bad> cases = {
        {"ansi.pst", ansi, "ANSI"},
        {"text.pst", QByteArray("From: someone\r\nSubject: not a PST\r\n").repeated(100), "not an Outlook data file"},
        {"tiny.pst", QByteArray("!BDN"), "not an Outlook data file"},
        {"damaged.pst", damaged, "damaged header"},
    };
    for (const Bad& c : cases) {
        const std::string path = psttest::tempPath(c.name);
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        try {
            Store::open(path);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // A refused file must keep exactly the bytes it was written with.
        EXPECT_EQ(psttest::readFile(QString::fromStdString(path)), c.bytes) << c.name;
    }
    EXPECT_THROW(Store::open(psttest::tempPath("missing.pst")), Error);
    // Creating over an existing file is refused too.
    const std::string existing = psttest::tempPath("exists.pst");
    { QFile f(QString::fromStdString(existing)); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write("keep"); }
    // Create refuses an existing path and leaves its contents ("keep") unchanged.
    EXPECT_THROW(Store::create(existing), Error);
    EXPECT_EQ(psttest::readFile(QString::fromStdString(existing)), QByteArray("keep"));
}

TEST(PstOpenAppend, RenamedStoreKeepsItsNameAndContent)
{
    const std::string path = psttest::tempPath("renamed.pst");
    {
        Store s = Store::create(path);
        Folder top = s.ipmSubtree();
        psttest::addMail(top, u"before the rename");
        s.setDisplayName(u"ARCHIVE \u00c4");
        EXPECT_EQ(s.displayName(), u"ARCHIVE \u00c4");
    }
    Store s = Store::open(path);
    EXPECT_EQ(s.displayName(), u"ARCHIVE \u00c4");
    EXPECT_EQ(s.ipmSubtree().messageIds().size(), 1u);
    Store readOnly = Store::open(path, false);
    // A store opened with false is read-only, and renaming it throws.
    EXPECT_THROW(readOnly.setDisplayName(u"other"), Error);
}
