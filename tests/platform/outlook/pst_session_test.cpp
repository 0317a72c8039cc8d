/*
 * Tests of a session over a PST file, set up the way the engine logs on to one. pstSession makes a
 * temporary profile with an unconfigured PST service, logs on, adds the file as a store and
 * deletes the profile, and the session stays usable. The tests write a message and read it back
 * through the objects and, when installed, two external readers. They also open an existing file
 * without replacing it and refuse a non-PST file. Finally they enumerate and name folders, and
 * check that Logoff makes the session's collections refuse use.
 */
#include "outlook_test_support.h"

#include "platform/pst/store.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace outlook;
using namespace outlooktest;

class OutlookPstSession : public OutlookTest {};

namespace {

// The engine's PST logon: a temporary profile with an unconfigured PST service,
// a logon, the PST opened as a store of the session, the profile deleted.
DispatchRef pstSession(const QString &pstPath, const QString &storeName, DispatchRef *store)
{
    // Each test starts with no profiles, so {TEMP} is the only one and sits at position 1, which
    // the Remove below relies on.
    makeProfile(QStringLiteral("{TEMP}"), QStringLiteral("MSPST MS"));
    DispatchRef session = logon(QStringLiteral("{TEMP}"));
    DispatchRef stores = session.getProperty(dispid::session::Stores).toDispatch();
    // An unconfigured PST service opens no store at logon.
    EXPECT_EQ(stores.getProperty(dispid::stores::Count).toInt32(), 0);
    *store = stores.invokeMethod(dispid::stores::AddPSTStore, {pstPath, 1, storeName}).toDispatch();
    store->invokeMethod(dispid::store::Validate);
    // The profile is removed after logon; the session and its store remain in use.
    create(QStringLiteral("ProfMan.Profiles")).invokeMethod(dispid::profiles::Remove, {1});
    return session;
}

DispatchRef addFolder(const DispatchRef &parent, const QString &name, const QString &cls)
{
    // The child is added through the parent's Folders collection, passing the name and container
    // class in that order.
    return parent.getProperty(dispid::folder::Folders).toDispatch().invokeMethod(dispid::folders::Add, {name, cls}).toDispatch();
}

} // namespace

TEST_F(OutlookPstSession, WritesAMailThatBothReadersShow)
{
    const QString dir = freshFolder(QStringLiteral("mail"));
    const QString path = dir + QStringLiteral("/ARCHIVE.PST");
    DispatchRef store;
    DispatchRef session = pstSession(path, QStringLiteral("ARCHIVE"), &store);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(session.getProperty(dispid::session::LoggedOn).toBool());
    EXPECT_EQ(store.getProperty(dispid::store::Name).toString(), QStringLiteral("ARCHIVE"));
    EXPECT_EQ(store.getProperty(dispid::store::StoreKind).toInt32(), dispid::kStoreKindPst);
    DispatchRef stores = session.getProperty(dispid::session::Stores).toDispatch();
    // The only store added is also the session's default store.
    EXPECT_TRUE(stores.getProperty(dispid::stores::DefaultStore).toDispatch().sameObject(store));
    store.setProperty(dispid::store::Name, QStringLiteral("Notes archive"));

    DispatchRef inbox = addFolder(store.getProperty(dispid::store::RootFolder).toDispatch(), QStringLiteral("Inbox"), QStringLiteral("IPF.NOTE"));
    // The item is made as IPM.Post and switched to IPM.Note before Save; the read-back below
    // checks that the class set here was kept.
    DispatchRef item = inbox.getProperty(dispid::folder::Items).toDispatch().invokeMethod(dispid::items::Add, {QStringLiteral("IPM.Post")}).toDispatch();
    item.setProperty(dispid::item::Subject, QStringLiteral("Quarterly figures"));
    item.setProperty(dispid::item::Body, QStringLiteral("The figures are attached."));
    item.setProperty(dispid::item::MessageClass, QStringLiteral("IPM.Note"));
    item.setProperty(dispid::item::SenderName, QStringLiteral("Ann Smith"));
    item.setProperty(dispid::item::SenderEmailAddress, QStringLiteral("asmith@acme.example"));
    item.setProperty(dispid::item::SentOn, Variant::fromDateTime(QDateTime(QDate(2019, 3, 15), QTime(10, 0))));
    item.setProperty(dispid::item::UnRead, false);
    item.setProperty(dispid::item::Importance, 2);
    // Save, Commit and Flush run in this order so the file is complete before the external readers
    // open it.
    item.invokeMethod(dispid::item::Save);
    inbox.invokeMethod(dispid::folder::Commit);
    store.invokeMethod(dispid::store::Flush);

    // Read back through the objects ...
    DispatchRef items = inbox.getProperty(dispid::folder::Items).toDispatch();
    ASSERT_EQ(items.getProperty(dispid::items::Count).toInt32(), 1);
    // In Items, Item is a method, not a property, and its index is 1-based.
    DispatchRef saved = items.invokeMethod(dispid::items::Item, {1}).toDispatch();
    EXPECT_EQ(saved.getProperty(dispid::item::MessageClass).toString(), QStringLiteral("IPM.Note"));
    EXPECT_EQ(saved.getProperty(dispid::item::SentOn).toDateTime(), QDateTime(QDate(2019, 3, 15), QTime(10, 0)));
    // An item read back from Items refuses edits with NoSupport.
    EXPECT_EQ(dispatchError([&] { saved.setProperty(dispid::item::Subject, QStringLiteral("x")); }), scode::NoSupport);
    // ... and through the two independent readers.
    if (!haveTool(QStringLiteral("readpst")) || !haveTool(QStringLiteral("pffexport")))
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString out = dir + QStringLiteral("/readpst");
    QDir().mkpath(out);
    // The reader writes its files under out; allText joins them in sorted order, so the checks
    // find the header and body wherever they land.
    run(QStringLiteral("readpst"), {QStringLiteral("-j"), QStringLiteral("0"), QStringLiteral("-o"), out, path});
    const QByteArray text = allText(out);
    EXPECT_TRUE(text.contains("Subject: Quarterly figures")) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains("asmith@acme.example"));
    EXPECT_TRUE(text.contains("The figures are attached."));
    run(QStringLiteral("pffexport"), {QStringLiteral("-t"), dir + QStringLiteral("/pff"), path});
    // The export lands in the -t name with .export added, hence the folder read here.
    const QByteArray pff = allText(dir + QStringLiteral("/pff.export"));
    EXPECT_TRUE(pff.contains("Quarterly figures")) << pff.left(2000).toStdString();
}

TEST_F(OutlookPstSession, OpensExistingFilesAndNeverReplacesThem)
{
    const QString dir = freshFolder(QStringLiteral("existing"));
    const QString pstPath = dir + QStringLiteral("/old.pst");
    {
        // The file is made directly with the pst library inside its own scope, so that Store
        // object is gone before the session opens the file.
        pst::Store s = pst::Store::create(pstPath.toStdString());
        pst::Message m = s.ipmSubtree().findOrCreatePath({u"Kept"}).createMessage();
        m.setSubject(u"already here");
        m.save();
    }
    const QString textPath = dir + QStringLiteral("/notes.pst");
    {
        QFile f(textPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A text file with a .pst name checks that a file of another kind is refused and left
        // exactly as written.
        f.write("Subject: not a data file\r\n");
    }
    DispatchRef store;
    DispatchRef session = pstSession(pstPath, QStringLiteral("OLD"), &store);
    DispatchRef folders = store.getProperty(dispid::store::RootFolder).toDispatch().getProperty(dispid::folder::Folders).toDispatch();
    // Lookup by name ignores case: "kept" finds the folder made as "Kept".
    DispatchRef kept = folders.invokeMethod(dispid::folders::Item, {QStringLiteral("kept")}).toDispatch();
    EXPECT_EQ(kept.getProperty(dispid::folder::Items).toDispatch().getProperty(dispid::items::Count).toInt32(), 1);
    // The same file twice is the same store.
    DispatchRef stores = session.getProperty(dispid::session::Stores).toDispatch();
    // Adding the same path again returns the store already open, not a second one.
    EXPECT_TRUE(stores.invokeMethod(dispid::stores::AddPSTStore, {pstPath, 1, QStringLiteral("x")}).toDispatch().sameObject(store));
    QString message;
    // The file is refused with CorruptData and a message naming it; the count of 1 below shows no
    // store was added for it.
    EXPECT_EQ(dispatchError([&] { stores.invokeMethod(dispid::stores::AddPSTStore, {textPath, 1, QString()}); }, &message), scode::CorruptData);
    EXPECT_TRUE(message.contains(textPath)) << message.toStdString();
    EXPECT_EQ(readFile(textPath), QByteArray("Subject: not a data file\r\n"));
    EXPECT_EQ(stores.getProperty(dispid::stores::Count).toInt32(), 1);
    // Stores by identifier.
    const QString id = store.getProperty(dispid::store::EntryID).toString();
    EXPECT_TRUE(stores.invokeMethod(dispid::stores::GetStoreFromID, {id, 0}).toDispatch().sameObject(store));
    // An entry ID that matches no open store gives UnknownEntryId.
    EXPECT_EQ(dispatchError([&] { stores.invokeMethod(dispid::stores::GetStoreFromID, {QStringLiteral("00FF"), 0}); }), scode::UnknownEntryId);
}

TEST_F(OutlookPstSession, FoldersEnumerateAndRefuseBadNames)
{
    DispatchRef store;
    DispatchRef session = pstSession(freshFolder(QStringLiteral("folders")) + QStringLiteral("/f.pst"), QStringLiteral("F"), &store);
    DispatchRef root = store.getProperty(dispid::store::RootFolder).toDispatch();
    for (const char *name : {"Inbox", "Projects", "Journals"})
        addFolder(root, QString::fromLatin1(name), QStringLiteral("IPF.Note"));
    DispatchRef child = addFolder(addFolder(root, QStringLiteral("Calendar"), QStringLiteral("IPF.Note")), QStringLiteral("2019"),
                                  QStringLiteral("IPF.Appointment"));
    EXPECT_EQ(child.getProperty(dispid::folder::ContainerClass).toString(), QStringLiteral("IPF.Appointment"));

    DispatchRef folders = root.getProperty(dispid::folder::Folders).toDispatch();
    QStringList seen;
    // The walk stops when GetNext returns an empty reference; the order is not relied on, so the
    // names are sorted.
    for (DispatchRef f = folders.invokeMethod(dispid::folders::GetFirst).toDispatch(); !f.isEmpty();
         f = folders.invokeMethod(dispid::folders::GetNext).toDispatch())
        seen << f.getProperty(dispid::folder::Name).toString();
    seen.sort();
    // Deleted Items exists without being added, so five folders are expected: it and the four made
    // at the root ("2019" lies under Calendar).
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Calendar"), QStringLiteral("Deleted Items"), QStringLiteral("Inbox"),
                                 QStringLiteral("Journals"), QStringLiteral("Projects")}));
    // The collision check ignores case, and neither refused Add changes the count of 5.
    EXPECT_EQ(dispatchError([&] { folders.invokeMethod(dispid::folders::Add, {QStringLiteral("inbox"), QStringLiteral("IPF.Note")}); }),
              scode::Collision);
    EXPECT_EQ(dispatchError([&] { folders.invokeMethod(dispid::folders::Add, {QString(), QStringLiteral("IPF.Note")}); }), scode::InvalidArg);
    EXPECT_EQ(folders.getProperty(dispid::folders::Count).toInt32(), 5);
}

TEST_F(OutlookPstSession, LogonStateFollowsLogonAndLogoff)
{
    DispatchRef store;
    DispatchRef session = pstSession(freshFolder(QStringLiteral("logoff")) + QStringLiteral("/l.pst"), QString(), &store);
    // With an empty display name, the store takes the file's base name without its extension.
    EXPECT_EQ(store.getProperty(dispid::store::Name).toString(), QStringLiteral("l"));
    makeProfile(QStringLiteral("Other"), QStringLiteral("MSPST MS"));
    // Logging on again while already logged on is a Collision.
    EXPECT_EQ(dispatchError([&] { session.invokeMethod(dispid::session::Logon, {QStringLiteral("Other")}); }), scode::Collision);
    // The collection is taken before Logoff so that its NotInitialized refusal can be checked
    // afterwards.
    DispatchRef stores = session.getProperty(dispid::session::Stores).toDispatch();
    session.invokeMethod(dispid::session::Logoff);
    EXPECT_FALSE(session.getProperty(dispid::session::LoggedOn).toBool());
    EXPECT_EQ(dispatchError([&] { stores.getProperty(dispid::stores::Count); }), scode::NotInitialized);
    // OutlookVersion still answers after Logoff.
    EXPECT_FALSE(session.getProperty(dispid::session::OutlookVersion).toString().isEmpty());
}
