/*
 * Tests how CFenraOutlookHandler finds Exchange stores through its automation stores collection,
 * with that collection replaced by scripted fake objects. A Script holds what each call answers
 * (store kinds, entry identifiers, whether online opening fails, a shared-mailbox refusal). It
 * also records each call the handler makes, so every test checks both the outcome and the exact
 * requests. A single FakeObject class plays the collection, each store, the manage store and every
 * opened store, told apart only by an index. The tests cover finding the session's manage store,
 * opening a target mailbox by entry identifier with a fallback name and retry flags, and opening a
 * mailbox named by an address as a shared mailbox.
 */
#include "engine/outlook_handler.h"

#include "engine_test_support.h"
#include "platform/outlook/dispids.h"
#include "platform/outlook/errors.h"

#include <gtest/gtest.h>

#include <optional>

using namespace enginetest;
using outlook::DispatchException;
using outlook::DispatchObject;
using outlook::DispatchRef;
using outlook::DispId;
using outlook::Variant;
namespace dispid = outlook::dispid;

namespace {

// Scripted automation objects of a session: what each call answers, and the
// calls made.
struct Script
{
    // Entry i answers StoreKind for the store at 1-based index i + 1, and the vector's size is the
    // collection's Count.
    std::vector<std::optional<int>> kinds;      // store kinds; nothing: the kind cannot be read
    // Used in call order: the n-th CreateStoreEntryID call gets entry n - 1, because the index
    // comes from the count of recorded names.
    std::vector<QString> entryIds;              // answers of CreateStoreEntryID; "!text" raises text
    // When set, GetStoreFromID refuses any call whose flags have bit 0x100 set. A retry without
    // that bit still succeeds.
    bool onlineOpenFails = false;
    std::vector<int> itemsAsked;                // store indexes asked for
    QStringList storeNames;                     // store distinguished names asked for
    std::vector<int> openFlags;                 // flags of GetStoreFromID
    QStringList sharedAsked;                    // addresses asked for with GetSharedMailbox
    QString sharedRefusal;                      // GetSharedMailbox raises this when set
};

// Throws the failure the handler sees when an automation call is refused, with text as its
// message.
[[noreturn]] void refuse(const QString &text)
{
    throw DispatchException(outlook::scode::Fail, text);
}

class FakeObject : public DispatchObject
{
public:
    // The index picks which kinds entry StoreKind reads. The collection and manage store use 0,
    // and stores opened by identifier or as shared use 99 and 98.
    FakeObject(Script &script, int index) : m_script(script), m_index(index) {}

    Variant invoke(DispId id, outlook::CallKind, const std::vector<Variant> &args) override
    {
        auto make = [&](int index) { return Variant(std::make_shared<FakeObject>(m_script, index)); };
        switch (id) {
        case dispid::stores::Count:
            return int(m_script.kinds.size());
        case dispid::stores::Item:
            m_script.itemsAsked.push_back(args.at(0).toInt32());
            return make(args.at(0).toInt32());
        case dispid::store::StoreKind:
            if (!m_script.kinds.at(m_index - 1))
                refuse(QStringLiteral("kind unreadable"));
            return *m_script.kinds.at(m_index - 1);
        case dispid::store::ExchangeManageStore:
            return make(0);
        case dispid::store::CreateStoreEntryID: {
            m_script.storeNames << args.at(0).toString();
            const QString answer = m_script.entryIds.at(m_script.storeNames.size() - 1);
            if (answer.startsWith(u'!'))
                refuse(answer.mid(1));
            return answer;
        }
        case dispid::stores::GetStoreFromID:
            // The flags are recorded before a possible refusal, so a refused online attempt still
            // shows in openFlags.
            m_script.openFlags.push_back(args.at(1).toInt32());
            if (m_script.onlineOpenFails && (args.at(1).toInt32() & 0x100))
                refuse(QStringLiteral("offline only"));
            return make(99);
        case dispid::stores::GetSharedMailbox:
            m_script.sharedAsked << args.at(0).toString();
            if (!m_script.sharedRefusal.isEmpty())
                refuse(m_script.sharedRefusal);
            return make(98);
        case dispid::store::Name:
            return QStringLiteral("Target");
        default:
            refuse(QStringLiteral("unknown member"));
        }
    }

private:
    Script &m_script;
    int m_index;
};

// The handler's session is the script's; its job names the target mailbox.
void PointAt(CFenraOutlookHandler &handler, Script &script, const QString &server, const QString &user,
             const QString &target)
{
    // Setting the stores collection directly skips any logon. The server, user and target set next
    // are the parts the handler builds store names from.
    handler.m_iRDOStores = DispatchRef(std::make_shared<FakeObject>(script, 0));
    handler.SetExchangeServer(server);
    handler.SetUserName(user);
    handler.SetTargetMailbox(target);
}

} // namespace

TEST(StoreLookup, TheFirstPrimaryMailboxGivesTheManageStoreAndTheRestIsNotAsked)
{
    Script script;
    // Store 1 has kind 2, store 2's kind cannot be read and is passed over, and store 3 matches.
    // Store 4 is therefore never asked, which gives {1, 2, 3}.
    script.kinds = { 2, std::nullopt, 3, 3 };
    CFenraOutlookHandler handler;
    handler.m_iRDOStores = DispatchRef(std::make_shared<FakeObject>(script, 0));
    QString error;
    EXPECT_TRUE(handler.FindSessionManageStore(error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(handler.m_objRDODestinationExchangeManageStore);
    EXPECT_EQ(script.itemsAsked, (std::vector<int> { 1, 2, 3 }));

    // The same handler with no kind-3 store: the lookup fails and clears the manage store found by
    // the first call.
    script.kinds = { 2, 4 };
    EXPECT_FALSE(handler.FindSessionManageStore(error));
    EXPECT_FALSE(handler.m_objRDODestinationExchangeManageStore);
}

TEST(StoreLookup, TheTargetMailboxIsOpenedByItsServersDatabaseOrElseByTheSecondName)
{
    const QString target = QStringLiteral("/o=Ferry/cn=Recipients/cn=bob");
    // The first name tried is the target's name followed by the configured server's database path.
    // byUser builds the same path from the user name.
    const QString byServer = target + QStringLiteral("/CN=Configuration/CN=Servers/CN=EX01/CN=Microsoft Private MDB");
    const QString byUser = target + QStringLiteral("/CN=Configuration/CN=Servers/CN=alice/CN=Microsoft Private MDB");
    struct Case {
        std::vector<std::optional<int>> kinds;
        std::vector<QString> entryIds;
        bool onlineOpenFails;
        bool opened;
        QStringList storeNames;
        std::vector<int> openFlags;
        QString error;
    };
    // Case 3 traced: the first name is refused and the second gives "id". The open with flags
    // 0x1B1 is then refused for bit 0x100, and a retry with 0xB1 succeeds. An empty identifier
    // counts as not found.
    const Case cases[] = {
        { { 2, 3 }, { "id" }, false, true, { byServer }, { 0x1B1 }, "" },
        { { 3 }, { "", "id" }, false, true, { byServer, byUser }, { 0x1B1 }, "" },
        { { 3 }, { "!refused", "id" }, true, true, { byServer, byUser }, { 0x1B1, 0xB1 }, "" },
        { { 3 }, { "", "" }, false, false, { byServer, byUser }, {}, "Default store on Target for mailbox could not found" },
        // The first attempt's reason is the real one.
        { { 3 }, { "!first", "!second" }, false, false, { byServer, byUser }, {}, "first" },
        { { 3 }, { "!first", "" }, false, false, { byServer, byUser }, {}, "first" },
        { { 3 }, { "", "!second" }, false, false, { byServer, byUser }, {}, "second" },
        { { 2, std::nullopt }, {}, false, false, {}, {}, "kind unreadable" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storeNames.join(u',').toStdString());
        Script script;
        script.kinds = c.kinds;
        script.entryIds = c.entryIds;
        script.onlineOpenFails = c.onlineOpenFails;
        CFenraOutlookHandler handler;
        PointAt(handler, script, QStringLiteral("EX01"), QStringLiteral("alice"), target);
        QString error;
        EXPECT_EQ(handler.OpenTargetMailboxStore(error), c.opened);
        // The mailbox store is set exactly when the call reports success.
        EXPECT_EQ(bool(handler.m_objIRDODestExchangeMailboxStore), c.opened);
        EXPECT_EQ(script.storeNames, c.storeNames);
        EXPECT_EQ(script.openFlags, c.openFlags);
        if (!c.opened) {
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST(StoreLookup, AnOffice365MailboxNamedByItsAddressIsOpenedByThatAddress)
{
    // The target is an address rather than a distinguished name, on an Office 365 server.
    const QString address = QStringLiteral("asmith@ferrydemo.onmicrosoft.com");
    for (const QString &refusal : { QString(), QStringLiteral("admin may not open the mailbox") }) {
        SCOPED_TRACE(refusal.toStdString());
        Script script;
        script.kinds = { 3 };
        script.sharedRefusal = refusal;
        CFenraOutlookHandler handler;
        PointAt(handler, script, QStringLiteral("outlook.office365.com"), QStringLiteral("admin@ferrydemo.onmicrosoft.com"),
                address);
        QString error;
        EXPECT_EQ(handler.OpenTargetMailboxStore(error), refusal.isEmpty());
        EXPECT_EQ(bool(handler.m_objIRDODestExchangeMailboxStore), refusal.isEmpty());
        // Exactly one GetSharedMailbox call with the address is made, whether or not it is
        // refused.
        EXPECT_EQ(script.sharedAsked, QStringList { address });
        // No entry identifier is built from an address.
        EXPECT_TRUE(script.storeNames.isEmpty());
        if (!refusal.isEmpty()) {
            // A refusal's own message becomes the error.
            EXPECT_EQ(error, refusal);
        }
    }
}
