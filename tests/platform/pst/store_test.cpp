/*
 * Tests of the store's own writer and reader. Most tests create a file under tempPath and fill it
 * through Store, Folder and Message. They let the writing store go out of scope or close it, then
 * reopen the file with Store::open(path, false) and compare what comes back through Folder and
 * StoredMessage. Message ids returned by save() or messageIds() carry a message across the reopen.
 * One test skips the store layer and reads the node database and heap directly to measure row
 * matrix blocks.
 */
#include "platform/pst/store.h"
#include "platform/pst/ltp/heap.h"
#include "platform/pst/ndb/node_database.h"
#include "platform/pst/pst_error.h"

#include "pst_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pst;
using psttest::tempPath;

namespace {

// One property to write and read back: its tag and the value expected after the round trip.
struct Case {
    PropTag tag;
    PropValue value;
};

std::vector<Case> everyType()
{
    // Called once to write and once to compare, so every value must be deterministic; pattern and
    // fixedTime are. 8176*3+5 = 24533 bytes fill three 8176-byte blocks and spill 5 bytes into a
    // fourth. 20000 UTF-16 units make 40000 bytes. The empty string and the empty list element
    // test zero lengths.
    return {
        {makeTag(0x6601, PtypInteger16), PropValue::int16(-1234)},
        {makeTag(0x6602, PtypInteger32), PropValue::int32(-123456789)},
        {makeTag(0x6603, PtypBoolean), PropValue::boolean(true)},
        {makeTag(0x6604, PtypInteger64), PropValue::int64(0x123456789ABCDEFLL)},
        {makeTag(0x6605, PtypFloating32), PropValue::float32(1.5f)},
        {makeTag(0x6606, PtypFloating64), PropValue::float64(-2.25e100)},
        {makeTag(0x6607, PtypCurrency), PropValue::currency(1234567890)},
        {makeTag(0x6608, PtypFloatingTime), PropValue::floatingTime(45000.5)},
        {makeTag(0x6609, PtypErrorCode), PropValue::errorCode(0x8004010F)},
        {makeTag(0x660A, PtypTime), PropValue::time(psttest::fixedTime(3))},
        {makeTag(0x660B, PtypString), PropValue::string(u"Grüße \u4e16\u754c")},
        {makeTag(0x660C, PtypString), PropValue::string(u"")},
        {makeTag(0x660D, PtypBinary), PropValue::binary(Bytes{1, 2, 3})},
        {makeTag(0x660E, PtypGuid), PropValue::guid(psetid::Address)},
        {makeTag(0x660F, PtypMultipleInteger16), PropValue::multiInt16({1, -2, 3})},
        {makeTag(0x6610, PtypMultipleInteger32), PropValue::multiInt32({7, 8})},
        {makeTag(0x6611, PtypMultipleInteger64), PropValue::multiInt64({-1, 1LL << 40})},
        {makeTag(0x6612, PtypMultipleFloating64), PropValue::multiFloat64({0.5, 1e-9})},
        {makeTag(0x6613, PtypMultipleTime), PropValue::multiTime({psttest::fixedTime(1), psttest::fixedTime(2)})},
        {makeTag(0x6614, PtypMultipleString), PropValue::multiString({u"one", u"", u"three"})},
        {makeTag(0x6615, PtypMultipleBinary), PropValue::multiBinary({Bytes{9}, Bytes(5000, 4)})},
        {makeTag(0x6616, PtypMultipleGuid), PropValue::multiGuid({psetid::Task, psetid::Note})},
        // Values past the heap item limit (subnode), one block and several blocks.
        {makeTag(0x6617, PtypBinary), PropValue::binary(psttest::pattern(3581, 1))},
        {makeTag(0x6618, PtypBinary), PropValue::binary(psttest::pattern(8176 * 3 + 5, 2))},
        {makeTag(0x6619, PtypString), PropValue::string(std::u16string(20000, u'z'))},
    };
}

} // namespace

TEST(PstStore, PropertiesOfEveryTypeRoundTrip)
{
    const std::string path = tempPath("types.pst");
    // The id save() returns is the only way to find the message again after reopening.
    uint32_t nid = 0;
    {
        Store s = Store::create(path);
        Folder f = s.ipmSubtree().createChild(u"Typed");
        Message m = f.createMessage(u"IPM.Note");
        for (const Case& c : everyType())
            m.set(c.tag, c.value);
        m.setNamed(NamedProperty::byId(psetid::Common, 0x8580), PropValue::string(u"by number"));
        m.setNamed(NamedProperty::byName(psetid::PublicStrings, u"Keywords"), PropValue::multiString({u"a", u"b"}));
        // The GUID is parsed here with braces and at the lookup without them; both spellings must
        // give the same key.
        m.setNamed(NamedProperty::byName(parseGuid("{12345678-1234-5678-9ABC-DEF012345678}"), u"Custom"),
                   PropValue::int32(42));
        nid = m.save();
    }
    Store s = Store::open(path, false);
    // The folder is looked up in lower case, which relies on case-insensitive matching.
    StoredMessage m = s.ipmSubtree().findChild(u"typed")->message(nid);
    for (const Case& c : everyType()) {
        std::optional<PropValue> v = m.get(c.tag);
        ASSERT_TRUE(v) << std::hex << c.tag;
        EXPECT_TRUE(*v == c.value) << std::hex << c.tag;
    }
    EXPECT_EQ(m.getNamed(NamedProperty::byId(psetid::Common, 0x8580))->asString(), u"by number");
    EXPECT_EQ(m.getNamed(NamedProperty::byName(psetid::PublicStrings, u"Keywords"))->asStrings(),
              (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(m.getNamed(NamedProperty::byName(parseGuid("12345678-1234-5678-9ABC-DEF012345678"), u"Custom"))->asInt32(), 42);
    // A named property that was never set yields an empty optional, not an error.
    EXPECT_FALSE(m.getNamed(NamedProperty::byId(psetid::Common, 0x9999)));
}

TEST(PstStore, MessagesWithRecipientsAttachmentsAndBodies)
{
    const std::string path = tempPath("mail.pst");
    // The sizes sit next to the boundaries used in everyType: empty, one byte, 3580 around the
    // heap item limit, and 8176/8177 around one full block, up to a multi-megabyte value.
    const std::vector<size_t> sizes = {0, 1, 3580, 8176, 8177, 100 * 1024, 9 * 1024 * 1024};
    {
        Store s = Store::create(path);
        Folder inbox = s.ipmSubtree().createChild(u"Inbox", u"IPF.Note");
        psttest::addMail(inbox, u"unread one", 0, false);
        Message m = inbox.createMessage(u"IPM.Note");
        m.setSubject(u"many attachments");
        m.setBody(u"plain");
        m.setHtml("<b>html</b>");
        m.setRtf("{\\rtf1 rich}");
        for (int i = 0; i < 30; ++i)
            m.addRecipient(Recipient::make(u"R" + fromUtf8(std::to_string(i)), u"r@example.com", i % 3 + 1));
        for (size_t i = 0; i < sizes.size(); ++i)
            m.addAttachment(Attachment::make(u"f" + fromUtf8(std::to_string(i)) + u".bin", psttest::pattern(sizes[i], uint32_t(i))));
        m.save();
    }
    Store s = Store::open(path, false);
    Folder inbox = *s.ipmSubtree().findChild(u"INBOX");
    EXPECT_EQ(inbox.containerClass(), u"IPF.Note");
    EXPECT_EQ(inbox.contentCount(), 2);
    // Only the mail added with read=false counts as unread; the message from createMessage without
    // setRead does not.
    EXPECT_EQ(inbox.unreadCount(), 1);
    const std::vector<uint32_t> ids = inbox.messageIds();
    ASSERT_EQ(ids.size(), 2u);

    StoredMessage first = inbox.message(ids[0]);
    EXPECT_EQ(first.subject(), u"unread one");
    EXPECT_EQ(first.flags() & (kMsgFlagRead | kMsgFlagUnsent), 0);
    EXPECT_EQ(first.getString(tag::DisplayTo), u"Ann Archer");
    EXPECT_EQ(first.getString(tag::DisplayCc), u"Carl Cole");
    // addMail sets the submit time to fixedTime() with no offset.
    EXPECT_EQ(first.get(tag::ClientSubmitTime)->asTime().value, psttest::fixedTime().value);

    StoredMessage m = inbox.message(ids[1]);
    EXPECT_EQ(m.body(), u"plain");
    EXPECT_EQ(m.html(), (Bytes{'<', 'b', '>', 'h', 't', 'm', 'l', '<', '/', 'b', '>'}));
    EXPECT_EQ(m.rtf(), "{\\rtf1 rich}");
    EXPECT_TRUE(m.flags() & kMsgFlagHasAttach);
    // Saving clears the unsent flag.
    EXPECT_FALSE(m.flags() & kMsgFlagUnsent);
    ASSERT_EQ(m.recipients().size(), 30u);
    EXPECT_EQ(m.recipients()[29].at(tagId(tag::DisplayName)).asString(), u"R29");
    EXPECT_EQ(m.recipients()[29].at(tagId(tag::RecipientType)).asInt32(), 3);
    ASSERT_EQ(m.attachments().size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(m.attachments()[i].fileName(), u"f" + fromUtf8(std::to_string(i)) + u".bin");
        EXPECT_EQ(m.attachments()[i].data(), psttest::pattern(sizes[i], uint32_t(i))) << sizes[i];
    }
}

TEST(PstStore, FolderNamesFollowOutlookRules)
{
    const std::string path = tempPath("names.pst");
    Store s = Store::create(path);
    Folder top = s.ipmSubtree();
    Folder a = top.createChild(u"Ärger", u"IPF.Note");
    EXPECT_EQ(top.findChild(u"äRGER")->nid(), a.nid());
    // A name that differs only in case is a duplicate, and an empty name is refused; both throw.
    EXPECT_THROW(top.createChild(u"ärger"), Error);
    EXPECT_THROW(top.createChild(u""), Error);
    Folder deep = top.findOrCreatePath({u"Projects", u"2019", u"Q1"}, u"IPF.Appointment");
    EXPECT_EQ(deep.containerClass(), u"IPF.Appointment");
    EXPECT_EQ(top.findOrCreatePath({u"projects", u"2019", u"q1"}).nid(), deep.nid());
    EXPECT_TRUE(top.findChild(u"Projects")->hasSubfolders());
    EXPECT_FALSE(deep.hasSubfolders());
    // A refused add changed nothing.
    EXPECT_EQ(top.children().size(), 3u); // Deleted Items, Ärger, Projects

    // Full Unicode case folding: each pair is one name.
    const std::vector<std::pair<std::u16string, std::u16string>> same = {
        {u"Ένας ΔΡΌΜΟΣ", u"ΈΝΑΣ δρόμος"},     // Greek with tonos, final sigma
        {u"ŸACHT", u"ÿacht"},                  // Ÿ outside Latin-1's upper half
        {u"ĐƯỜNG PHỐ", u"đường phố"},         // Vietnamese
        {u"ԱՐԵՒ", u"արև"},                     // Armenian: the ligature և folds to եւ
        {u"ＦＵＬＬ", u"ｆｕｌｌ"},           // fullwidth
        {u"STRASSE", u"Straße"},               // ß folds to ss
        {u"Ꭰ𐐀", u"ꭰ𐐨"},                     // Cherokee, Deseret (outside the BMP)
    };
    for (const auto& [first, second] : same) {
        // Each pair is created in one spelling, then found and refused in the other.
        Folder f = top.createChild(first);
        std::optional<Folder> found = top.findChild(second);
        ASSERT_TRUE(found) << toUtf8(second);
        EXPECT_EQ(found->nid(), f.nid()) << toUtf8(second);
        EXPECT_THROW(top.createChild(second), Error) << toUtf8(second);
    }
    // Accents are not case: these are different names.
    Folder plain = top.createChild(u"Resume");
    // Accented and unaccented spellings get separate folders.
    EXPECT_NE(top.createChild(u"Résumé").nid(), plain.nid());
    // Names are found again from the hierarchy table of a reopened file.
    s.close();
    Store reopened = Store::open(path, false);
    ASSERT_TRUE(reopened.ipmSubtree().findChild(u"ÿacht"));
    // Lookup folds case, but the stored display name keeps the spelling it was created with.
    EXPECT_EQ(reopened.ipmSubtree().findChild(u"ÿacht")->displayName(), u"ŸACHT");
}

TEST(PstStore, ManyMessagesAndFoldersKeepTablesConsistent)
{
    const std::string path = tempPath("many.pst");
    {
        Store s = Store::create(path, CreateOptions{u"Personal Folders", CryptMethod::None, Durability::Off});
        Folder top = s.ipmSubtree();
        std::vector<Folder> folders;
        for (int i = 0; i < 40; ++i)
            folders.push_back(top.createChild(u"F" + fromUtf8(std::to_string(i))));
        for (int i = 0; i < 1500; ++i) {
            // Only F0 to F2 receive messages, 1500 / 3 = 500 each. F0 gets i = 0, 3, …, 1497.
            Message m = folders[size_t(i % 3)].createMessage();
            m.setSubject(u"S" + fromUtf8(std::to_string(i)));
            // In F0 the indexes alternate even and odd (0, 3, 6…), so 250 of its 500 messages stay
            // unread.
            m.setRead(i % 2 == 0);
            m.save();
        }
    }
    Store s = Store::open(path, false);
    std::vector<Folder> children = s.ipmSubtree().children();
    // 41 is the 40 created folders plus Deleted Items.
    ASSERT_EQ(children.size(), 41u);
    Folder f0 = *s.ipmSubtree().findChild(u"F0");
    EXPECT_EQ(f0.contentCount(), 500);
    EXPECT_EQ(f0.unreadCount(), 250);
    std::vector<uint32_t> ids = f0.messageIds();
    ASSERT_EQ(ids.size(), 500u);
    // messageIds keeps insertion order: F0's last message came from i = 1497.
    EXPECT_EQ(f0.message(ids[499]).subject(), u"S1497");
}

TEST(PstStore, NewFilesAreReadableByTheirOwnerOnly)
{
    const std::string path = tempPath("private.pst");
    // With umask 022, a default 0666 mode would give 0644, so a result of 0600 shows the store
    // sets the mode itself. The previous umask is restored right after.
    const mode_t previous = ::umask(022);
    Store::create(path).close();
    ::umask(previous);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 07777 keeps the setuid, setgid and sticky bits in the comparison too.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(PstStore, RowMatrixBlocksAreFullButTheLast)
{
    // Readers find row n of a table at block n / rows-per-block, so every
    // row block but the last holds 8,176 bytes: a table built at once (a
    // message's recipients) and one grown row by row (a folder's contents).
    const std::string path = tempPath("row-matrix.pst");
    uint32_t folderNid = 0;
    uint32_t messageNid = 0;
    {
        Store s = Store::create(path, CreateOptions{u"Rows", CryptMethod::None, Durability::Off});
        Folder inbox = s.ipmSubtree().createChild(u"Inbox");
        folderNid = inbox.nid();
        Message m = inbox.createMessage();
        for (int i = 0; i < 200; ++i)
            m.addRecipient(Recipient::make(u"Person " + fromUtf8(std::to_string(i)), u"p@example.com"));
        messageNid = m.save();
        for (int i = 0; i < 300; ++i) {
            Message more = inbox.createMessage();
            more.setSubject(u"S" + fromUtf8(std::to_string(i)));
            more.save();
        }
    }
    // Opened below the store layer to read raw blocks.
    auto db = NodeDatabase::open(path, false, Durability::Off);
    auto rowBlockSizes = [&](const NodeData& table) {
        Heap heap(*db, table.bidData);
        const Bytes info = heap.itemBytes(heap.userRoot());
        // Offset 14 of the table info read from the heap's user root holds the node id of the row
        // matrix, which lives in a subnode because it is too large for the heap.
        const uint32_t hnidRows = get32(&info[14]);
        const std::map<uint64_t, NodeEntry> subnodes = db->readSubnodes(table.bidSub);
        std::vector<size_t> sizes;
        for (const Bytes& b : db->readDataBlocks(subnodes.at(hnidRows).bidData))
            sizes.push_back(b.size());
        return sizes;
    };
    // A folder's contents table has its own node id, built from the folder's index with the
    // contents-table type.
    const std::optional<NodeEntry> contents = db->node(makeNid(NidTypeContentsTable, nidIndex(folderNid)));
    // The recipient table is a subnode of the message node, not a top-level node.
    const NodeEntry recipients = db->readSubnodes(db->node(messageNid)->bidSub).at(NidRecipientTable);
    for (const std::vector<size_t>& sizes : {rowBlockSizes(NodeData{contents->bidData, contents->bidSub}),
                                             rowBlockSizes(NodeData{recipients.bidData, recipients.bidSub})}) {
        // At least two blocks are required; with one there would be no full block to check.
        ASSERT_GE(sizes.size(), 2u);
        for (size_t i = 0; i + 1 < sizes.size(); ++i)
            EXPECT_EQ(sizes[i], 8176u) << "block " << i << " of " << sizes.size();
        EXPECT_LE(sizes.back(), 8176u);
    }
    Store s = Store::open(path, false);
    Folder inbox = *s.ipmSubtree().findChild(u"Inbox");
    // 301 is the message with recipients plus the 300 added after it.
    EXPECT_EQ(inbox.messageIds().size(), 301u);
    EXPECT_EQ(inbox.message(messageNid).recipients().size(), 200u);
    EXPECT_EQ(inbox.message(inbox.messageIds().back()).subject(), u"S299");
}

TEST(PstStore, PermuteEncodedStoreRoundTrips)
{
    const std::string path = tempPath("permute.pst");
    {
        // Permute encoding and EveryCommit durability are set here and must survive the reopen.
        Store s = Store::create(path, CreateOptions{u"Encoded", CryptMethod::Permute, Durability::EveryCommit});
        Folder f = s.ipmSubtree().createChild(u"Inbox");
        psttest::addMail(f, u"encoded", 20000);
    }
    Store s = Store::open(path, false);
    EXPECT_EQ(s.cryptMethod(), CryptMethod::Permute);
    Folder f = *s.ipmSubtree().findChild(u"Inbox");
    StoredMessage m = f.message(f.messageIds().at(0));
    EXPECT_EQ(m.subject(), u"encoded");
    // The attachment must equal the pattern addMail wrote for a 20000-byte attachment, after
    // encoding and decoding.
    EXPECT_EQ(m.attachments().at(0).data(), psttest::pattern(20000, 7));
}
