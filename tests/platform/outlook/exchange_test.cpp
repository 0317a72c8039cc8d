/*
 * Tests the directory and the Exchange logon the engine performs. SetUp writes a site file with
 * one domain, hashed account passwords, one mailbox server with two mailboxes and a tenant, and
 * points FERRYMAIL_SITE at it. Tests log on as the engine does: write a profile, hand credentials
 * over, call Logon on a session. They check credentials, reachability and rights, and where
 * mailbox stores are made and with which permissions. Paths and links must not reach a mailbox
 * store as a PST file, and refused password checks must cost the same whatever the user.
 */
#include "outlook_test_support.h"

#include "platform/outlook/credentials.h"
#include "platform/outlook/directory.h"
#include "platform/outlook/password_hash.h"
#include "platform/outlook/profile_store.h"
#include "platform/pst/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <functional>

#include <sys/stat.h>

using namespace outlook;
using namespace outlooktest;

namespace {

// Legacy names of the two mailboxes, from which databaseDN builds the database names.
const QString kAliceDN = QStringLiteral("/o=Ferry/ou=Exchange Administrative Group (FYDIBOHF23SPDLT)/cn=Recipients/cn=alice");
const QString kBobDN = QStringLiteral("/o=Ferry/ou=Exchange Administrative Group (FYDIBOHF23SPDLT)/cn=Recipients/cn=bob");

// An account record for the site file with a salted hash at the given iteration count. The default
// of 1000 is the least count verifyPassword accepts.
QJsonObject account(const char *signIn, const char *password, int iterations = 1000)
{
    return QJsonObject{{QStringLiteral("signIn"), QString::fromLatin1(signIn)}, {QStringLiteral("password"), hashPassword(QString::fromLatin1(password), iterations)}};
}

// A mailbox owned by the account named owner, on server EX01, with its store path relative to the
// site folder.
QJsonObject mailbox(const char *name, const char *address, const QString &dn, const char *owner, const char *store)
{
    return QJsonObject{{QStringLiteral("displayName"), QString::fromLatin1(name)}, {QStringLiteral("address"), QString::fromLatin1(address)},
                       {QStringLiteral("legacyDN"), dn}, {QStringLiteral("account"), QString::fromLatin1(owner)},
                       {QStringLiteral("server"), QStringLiteral("EX01")}, {QStringLiteral("store"), QString::fromLatin1(store)}};
}

// A site with one domain (one reachable and one unreachable domain controller),
// an administrator, two users with mailboxes on one server, and a tenant.
class OutlookExchange : public OutlookTest {
protected:
    // Tests that loop over cases call SetUp again, so each case starts from a newly written site
    // and fixture state.
    void SetUp() override
    {
        OutlookTest::SetUp();
        m_site = freshFolder(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The second controller is marked unreachable, so a logon naming it gives a network error.
        // The first also answers by its address.
        QJsonObject exchange{
            {QStringLiteral("domains"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("ferry.example")}, {QStringLiteral("netbios"), QStringLiteral("FERRY")},
                                    {QStringLiteral("controllers"),
                                     QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("dc01.ferry.example")}, {QStringLiteral("address"), QStringLiteral("192.0.2.10")}},
                                                QJsonObject{{QStringLiteral("name"), QStringLiteral("dc02.ferry.example")}, {QStringLiteral("address"), QStringLiteral("192.0.2.11")},
                                                            {QStringLiteral("reachable"), false}}}}}}},
            {QStringLiteral("accounts"), QJsonArray{account("admin@ferry.example", "Admin#2019"), account("alice@ferry.example", "alice-pw"),
                                                    account("bob@ferry.example", "bob-pw")}},
            {QStringLiteral("servers"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("EX01")}, {QStringLiteral("key"), QStringLiteral("ex01.ferry.example")},
                                                               {QStringLiteral("version"), QStringLiteral("Version 15.1 (Build 2507.6)")},
                                                               {QStringLiteral("domain"), QStringLiteral("ferry.example")},
                                                               {QStringLiteral("administrators"), QJsonArray{QStringLiteral("admin@ferry.example")}}}}},
            {QStringLiteral("mailboxes"), QJsonArray{mailbox("Alice Adams", "alice@ferry.example", kAliceDN, "alice@ferry.example", "exchange/alice.pst"),
                                                     mailbox("Bob Brown", "bob@ferry.example", kBobDN, "bob@ferry.example", "exchange/bob.pst")}},
            {QStringLiteral("office365"),
             QJsonObject{{QStringLiteral("tenant"), QStringLiteral("ferrydemo.onmicrosoft.com")}, {QStringLiteral("endpoint"), QStringLiteral("outlook.office365.com")},
                         {QStringLiteral("administrators"), QJsonArray{QStringLiteral("globaladmin@ferrydemo.onmicrosoft.com")}},
                         {QStringLiteral("accounts"), QJsonArray{account("globaladmin@ferrydemo.onmicrosoft.com", "Tenant#1"), account("carol@ferrydemo.onmicrosoft.com", "carol-pw")}},
                         {QStringLiteral("mailboxes"), QJsonArray{QJsonObject{{QStringLiteral("signInId"), QStringLiteral("carol@ferrydemo.onmicrosoft.com")},
                                                                              {QStringLiteral("displayName"), QStringLiteral("Carol Clark")},
                                                                              {QStringLiteral("store"), QStringLiteral("office365/carol.pst")}}}}}},
        };
        // The outlook version given here is what the session reports as OutlookVersion.
        QJsonObject site{{QStringLiteral("format"), 1}, {QStringLiteral("servers"), QJsonArray()}, {QStringLiteral("exchange"), exchange},
                         {QStringLiteral("outlook"), QJsonObject{{QStringLiteral("version"), QStringLiteral("16.0.4266.1001")}}}};
        QFile f(m_site + QStringLiteral("/site.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(site).toJson());
        f.close();
        qputenv("FERRYMAIL_SITE", m_site.toUtf8());
    }
    // Clears the variable so later tests do not see this site.
    void TearDown() override { qunsetenv("FERRYMAIL_SITE"); }

    // The engine's Exchange logon: a profile with a configured MSEMS service.
    DispatchRef exchangeLogon(const QString &server, const QString &mailbox, const QString &user, const QString &password)
    {
        // The MSEMS service gets server and mailbox under two property tags. Credentials are
        // handed over only when a user is given, so an empty user tests a logon without them.
        makeProfile(QStringLiteral("{EX}"), QStringLiteral("MSEMS"), {{0x6608001E, server}, {0x6607001E, mailbox}});
        if (!user.isEmpty())
            setNetworkCredentials({user, password, QString()});
        DispatchRef session = create(QStringLiteral("Redemption.RDOSession"));
        // With prompts off, missing or wrong credentials must surface as a dispatch error from
        // Logon.
        session.setProperty(dispid::session::AllowLogonPrompts, false);
        session.invokeMethod(dispid::session::Logon, {QStringLiteral("{EX}"), QString(), 1, 1, uint64_t(0), 1});
        return session;
    }

    // The engine's search for the manage store of the first kind-3 store.
    static DispatchRef manageStore(const DispatchRef &session)
    {
        // Stores are indexed from 1 to Count. The first store of kind 3 yields its manage store,
        // and an empty reference means none was found.
        DispatchRef stores = session.getProperty(dispid::session::Stores).toDispatch();
        for (int i = 1; i <= stores.getProperty(dispid::stores::Count).toInt32(); ++i) {
            DispatchRef store = stores.invokeMethod(dispid::stores::Item, {i, 0x110}).toDispatch();
            if (store.getProperty(dispid::store::StoreKind).toInt32() == 3)
                return store.getProperty(dispid::store::ExchangeManageStore).toDispatch();
        }
        return {};
    }

    // The database name appends configuration and server parts to the mailbox DN.
    // CreateStoreEntryID refuses a bare mailbox DN, as the "not a database name" case shows.
    static QString databaseDN(const QString &mailboxDN, const QString &server)
    {
        return mailboxDN + QStringLiteral("/CN=Configuration/CN=Servers/CN=") + server + QStringLiteral("/CN=Microsoft Private MDB");
    }

    QString m_site;
};

} // namespace

TEST_F(OutlookExchange, LogonChecksCredentialsReachabilityAndRights)
{
    struct Case {
        const char *what;
        QString server, mailbox, user, password;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"administrator on a user's mailbox", QStringLiteral("dc01.ferry.example"), QStringLiteral("alice@ferry.example"), QStringLiteral("admin@ferry.example"), QStringLiteral("Admin#2019"), 0},
        {"user on her own mailbox by address form DOMAIN\\user", QStringLiteral("192.0.2.10"), QStringLiteral("Alice Adams"), QStringLiteral("FERRY\\alice"), QStringLiteral("alice-pw"), 0},
        {"user through the Exchange server", QStringLiteral("EX01"), QStringLiteral("alice@ferry.example"), QStringLiteral("alice@ferry.example"), QStringLiteral("alice-pw"), 0},
        {"wrong password", QStringLiteral("dc01.ferry.example"), QStringLiteral("alice@ferry.example"), QStringLiteral("alice@ferry.example"), QStringLiteral("Alice-pw"), scode::LogonFailed},
        {"unknown account", QStringLiteral("dc01.ferry.example"), QStringLiteral("alice@ferry.example"), QStringLiteral("eve@ferry.example"), QStringLiteral("x"), scode::LogonFailed},
        {"unreachable domain controller", QStringLiteral("dc02.ferry.example"), QStringLiteral("alice@ferry.example"), QStringLiteral("alice@ferry.example"), QStringLiteral("alice-pw"), scode::NetworkError},
        {"unknown server", QStringLiteral("mail.other.example"), QStringLiteral("alice@ferry.example"), QStringLiteral("alice@ferry.example"), QStringLiteral("alice-pw"), scode::NetworkError},
        {"no credentials handed over", QStringLiteral("dc01.ferry.example"), QStringLiteral("alice@ferry.example"), QString(), QString(), scode::LogonFailed},
        {"plain user on another's mailbox", QStringLiteral("dc01.ferry.example"), QStringLiteral("alice@ferry.example"), QStringLiteral("bob@ferry.example"), QStringLiteral("bob-pw"), scode::AccessDenied},
        {"unknown mailbox", QStringLiteral("dc01.ferry.example"), QStringLiteral("zed@ferry.example"), QStringLiteral("admin@ferry.example"), QStringLiteral("Admin#2019"), scode::NotFound},
    };
    for (const Case &c : cases) {
        SetUp();
        QString message;
        DispatchRef session;
        EXPECT_EQ(dispatchError([&] { session = exchangeLogon(c.server, c.mailbox, c.user, c.password); }, &message), c.code)
            << c.what << ": " << message.toStdString();
        if (c.code) {
            EXPECT_FALSE(message.isEmpty());
            // A message must not echo the password. The empty password is skipped, since every
            // text contains the empty string.
            EXPECT_FALSE(message.contains(c.password) && !c.password.isEmpty()) << c.what;
            continue;
        }
        // Every accepted case opens Alice's mailbox, so the default store is hers, of kind 3, and
        // her store file now exists in the site.
        DispatchRef stores = session.getProperty(dispid::session::Stores).toDispatch();
        DispatchRef primary = stores.getProperty(dispid::stores::DefaultStore).toDispatch();
        EXPECT_EQ(primary.getProperty(dispid::store::StoreKind).toInt32(), 3) << c.what;
        EXPECT_EQ(primary.getProperty(dispid::store::Name).toString(), QStringLiteral("Mailbox - Alice Adams"));
        EXPECT_EQ(session.getProperty(dispid::session::ExchangeMailboxServerVersion).toString(), QStringLiteral("Version 15.1 (Build 2507.6)"));
        EXPECT_EQ(session.getProperty(dispid::session::OutlookVersion).toString(), QStringLiteral("16.0.4266.1001"));
        EXPECT_TRUE(QFile::exists(m_site + QStringLiteral("/exchange/alice.pst")));
    }
}

TEST_F(OutlookExchange, MailboxStoresArePrivateAndStayInsideTheSite)
{
    // A store made on first use is readable by its owner only, and so is the
    // folder made for it.
    exchangeLogon(QStringLiteral("EX01"), QStringLiteral("alice@ferry.example"), QStringLiteral("alice@ferry.example"),
                  QStringLiteral("alice-pw"));
    // Permission bits of a path, or 0 when stat fails, so a missing file fails the comparison.
    auto mode = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    EXPECT_EQ(mode(m_site + QStringLiteral("/exchange/alice.pst")), 0600u);
    EXPECT_EQ(mode(m_site + QStringLiteral("/exchange")), 0700u);

    // A symbolic link on the store's way that leads out of the site is
    // refused, and nothing is made or changed outside; one that stays inside
    // is followed.
    struct Case {
        const char *what;
        QString link, target;
        int32_t code;
    };
    const QString outside = freshFolder(QStringLiteral("outside-the-site"));
    // Each case puts a link on the store's way. One that leaves the site gives AccessDenied; one
    // to a folder inside the site is followed, and the store is made there.
    const std::vector<Case> cases = {
        {"store folder linked out of the site", QStringLiteral("exchange"), outside, scode::AccessDenied},
        {"store file linked out of the site", QStringLiteral("exchange/alice.pst"), outside + QStringLiteral("/alice.pst"), scode::AccessDenied},
        {"store folder linked inside the site", QStringLiteral("exchange"), QStringLiteral("stores"), 0},
    };
    for (const Case &c : cases) {
        // A new site and an empty outside folder for each case, so anything made outside shows.
        SetUp();
        QDir(outside).removeRecursively();
        QDir().mkpath(outside);
        // The link's parent is made inside the site, and the target folder or, for the file link,
        // the target's parent. Behind the file link only the file itself is missing.
        QDir(m_site).mkpath(QFileInfo(c.link).path());
        const QString target = QDir::isAbsolutePath(c.target) ? c.target : m_site + QLatin1Char('/') + c.target;
        QDir().mkpath(c.link.endsWith(QLatin1String(".pst")) ? QFileInfo(target).path() : target);
        ASSERT_TRUE(QFile::link(target, m_site + QLatin1Char('/') + c.link)) << c.what;
        QString message;
        EXPECT_EQ(dispatchError([&] { exchangeLogon(QStringLiteral("EX01"), QStringLiteral("alice@ferry.example"),
                                                    QStringLiteral("alice@ferry.example"), QStringLiteral("alice-pw")); },
                                &message),
                  c.code)
            << c.what << ": " << message.toStdString();
        if (c.code) {
            EXPECT_TRUE(message.contains(QStringLiteral("outside the site"))) << message.toStdString();
            // Nothing may appear behind a refused link, hidden entries included.
            EXPECT_TRUE(QDir(outside).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) << c.what;
        } else {
            EXPECT_TRUE(QFile::exists(m_site + QStringLiteral("/stores/alice.pst"))) << c.what;
        }
    }
}

// A PST file in the folder of the site's mailbox stores would be a mailbox
// opened without a logon. However the path is spelled, it is refused: the
// kernel takes a ".." after a symbolic link from the link's target, so the
// check does too; a relative path counts from the current folder.
TEST_F(OutlookExchange, NoSpellingOfTheMailboxFolderOpensAsAPstFile)
{
    const QString mailboxes = m_site + QStringLiteral("/exchange");
    ASSERT_TRUE(QDir().mkpath(mailboxes));
    const QString elsewhere = freshFolder(QStringLiteral("pst-elsewhere"));
    // elsewhere/linked points at the mailbox folder, and the current folder becomes elsewhere/sub,
    // so a relative path can start with '../linked'.
    ASSERT_TRUE(QFile::link(mailboxes, elsewhere + QStringLiteral("/linked")));
    ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/sub")));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere + QStringLiteral("/sub")));
    // The guard restores the working folder even when an assertion returns early.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    // Every spelling resolves into the mailbox folder once '..' is taken from the link's target.
    // From elsewhere/sub, ../linked/../exchange/alice.pst goes to elsewhere/linked, the mailbox
    // folder, then up to the site folder and back into exchange. NEW.pst names a file that does
    // not exist yet.
    const QStringList spellings = {
        mailboxes + QStringLiteral("/alice.pst"),
        mailboxes + QStringLiteral("/./NEW.pst"),
        elsewhere + QStringLiteral("/linked/alice.pst"),
        elsewhere + QStringLiteral("/linked/../exchange/alice.pst"),
        elsewhere + QStringLiteral("//linked/./../exchange/../exchange/NEW.pst"),
        QStringLiteral("../linked/../exchange/alice.pst"),
    };
    makeProfile(QStringLiteral("{PST}"), QStringLiteral("MSPST MS"));
    DispatchRef stores = logon(QStringLiteral("{PST}")).getProperty(dispid::session::Stores).toDispatch();
    for (qsizetype i = 0; i < spellings.size(); ++i) {
        const QString &path = spellings[i];
        SCOPED_TRACE(path.toStdString());
        QString message;
        // AddPSTStore must refuse before making anything, with a message naming both the given
        // path and the mailbox folder.
        EXPECT_EQ(dispatchError([&] { stores.invokeMethod(dispid::stores::AddPSTStore, {path, 1, QStringLiteral("X")}); },
                                &message),
                  scode::AccessDenied);
        EXPECT_EQ(message, QStringLiteral("The PST file \"%1\" lies in the folder \"%2\" of the site's mailboxes: a "
                                          "mailbox is opened only through an Exchange logon, never as a PST file")
                               .arg(path, mailboxes));
        // A profile whose PST service names the path refuses its logon the same way.
        const QString profile = QStringLiteral("{NAMED-%1}").arg(i);
        // Each spelling gets a profile of its own, naming the path through the service's property.
        makeProfile(profile, QStringLiteral("MSPST MS"), {{0x6700001F, path}});
        EXPECT_EQ(dispatchError([&] { logon(profile); }), scode::AccessDenied);
    }
    // No spelling may have created anything in the mailbox folder.
    EXPECT_TRUE(QDir(mailboxes).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // A folder that only looks like the mailboxes' once ".." is taken from the text is no mailbox folder.
    ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/exchange")));
    const QString beside = m_site + QStringLiteral("/linked-elsewhere");
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/sub"), beside));
    const QString allowed = beside + QStringLiteral("/../exchange/own.pst");
    // Accepted, and the store file is made at the resolved place.
    EXPECT_EQ(dispatchError([&] { stores.invokeMethod(dispid::stores::AddPSTStore, {allowed, 1, QStringLiteral("OWN")}); }), 0);
    EXPECT_TRUE(QFile::exists(elsewhere + QStringLiteral("/exchange/own.pst")));
}

TEST_F(OutlookExchange, OtherMailboxesOpenOnlyWithAdministrativeRights)
{
    // The administrator opens Bob's mailbox as the engine does and writes a folder into it.
    DispatchRef admin = exchangeLogon(QStringLiteral("dc01.ferry.example"), QStringLiteral("alice@ferry.example"), QStringLiteral("admin@ferry.example"),
                                      QStringLiteral("Admin#2019"));
    DispatchRef manage = manageStore(admin);
    ASSERT_FALSE(manage.isEmpty());
    // Bob's entry identifier is built from his database name on the first controller, his mailbox
    // DN and flag value 9.
    const QString id = manage.invokeMethod(dispid::store::CreateStoreEntryID, {databaseDN(kBobDN, QStringLiteral("dc01.ferry.example")), kBobDN, 9}).toString();
    ASSERT_FALSE(id.isEmpty());
    DispatchRef stores = admin.getProperty(dispid::session::Stores).toDispatch();
    // The identifier opens Bob's mailbox as a store of kind 4, not the kind 3 of the logon's own
    // mailbox.
    DispatchRef bob = stores.invokeMethod(dispid::stores::GetStoreFromID, {id, 0x1B1}).toDispatch();
    EXPECT_EQ(bob.getProperty(dispid::store::Name).toString(), QStringLiteral("Mailbox - Bob Brown"));
    EXPECT_EQ(bob.getProperty(dispid::store::StoreKind).toInt32(), 4);
    // The folder added here must reach Bob's PST file, which is read directly below.
    bob.getProperty(dispid::store::RootFolder).toDispatch().getProperty(dispid::folder::Folders).toDispatch()
        .invokeMethod(dispid::folders::Add, {QStringLiteral("Migrated"), QStringLiteral("IPF.Note")});
    // GetSharedMailbox matches the address regardless of case and gives the same object as the
    // identifier route.
    EXPECT_TRUE(stores.invokeMethod(dispid::stores::GetSharedMailbox, {QStringLiteral("BOB@ferry.example")}).toDispatch().sameObject(bob));
    {
        // The block limits the Store object's lifetime to this check.
        pst::Store file = pst::Store::open((m_site + QStringLiteral("/exchange/bob.pst")).toStdString(), false);
        EXPECT_TRUE(file.ipmSubtree().findChild(u"Migrated"));
    }
    struct Case {
        const char *what;
        QString storeDN, mailboxDN;
        int32_t flags;
        int32_t code;
    };
    // An unknown or empty mailbox is NotFound, and a bare mailbox DN is no database name. A
    // database name whose server part names no server is a network error.
    const std::vector<Case> refused = {
        {"no such mailbox", databaseDN(kBobDN + QStringLiteral("x"), QStringLiteral("dc01.ferry.example")), kBobDN + QStringLiteral("x"), 9, scode::NotFound},
        {"empty mailbox name", databaseDN(QString(), QStringLiteral("dc01.ferry.example")), QString(), 9, scode::NotFound},
        {"not a database name", kBobDN, kBobDN, 9, scode::InvalidArg},
        {"unknown server", databaseDN(kBobDN, QStringLiteral("admin@ferry.example")), kBobDN, 9, scode::NetworkError},
    };
    for (const Case &c : refused)
        EXPECT_EQ(dispatchError([&] { manage.invokeMethod(dispid::store::CreateStoreEntryID, {c.storeDN, c.mailboxDN, c.flags}); }), c.code) << c.what;

    // A plain user may open her own mailbox but not Bob's.
    admin.invokeMethod(dispid::session::Logoff);
    // Removed so Alice's logon writes its {EX} profile into a new store.
    QFile::remove(ProfileStore::filePath());
    DispatchRef alice = exchangeLogon(QStringLiteral("dc01.ferry.example"), QStringLiteral("alice@ferry.example"), QStringLiteral("alice@ferry.example"),
                                      QStringLiteral("alice-pw"));
    DispatchRef own = manageStore(alice);
    // Alice's manage store refuses Bob's database name but gives an identifier for her own
    // mailbox, even with flag value 0.
    EXPECT_EQ(dispatchError([&] { own.invokeMethod(dispid::store::CreateStoreEntryID, {databaseDN(kBobDN, QStringLiteral("EX01")), kBobDN, 9}); }),
              scode::AccessDenied);
    EXPECT_NE(own.invokeMethod(dispid::store::CreateStoreEntryID, {databaseDN(kAliceDN, QStringLiteral("EX01")), kAliceDN, 0}).toString(), QString());
    DispatchRef aliceStores = alice.getProperty(dispid::session::Stores).toDispatch();
    // An identifier made for the administrator is checked again for this session.
    EXPECT_EQ(dispatchError([&] { aliceStores.invokeMethod(dispid::stores::GetStoreFromID, {id, 0x1B1}); }), scode::AccessDenied);
    // The shared mailbox route is refused for her too.
    EXPECT_EQ(dispatchError([&] { aliceStores.invokeMethod(dispid::stores::GetSharedMailbox, {QStringLiteral("bob@ferry.example")}); }), scode::AccessDenied);
    // No logon here opened Carol's tenant mailbox, so its store file was never made.
    EXPECT_FALSE(QFile::exists(m_site + QStringLiteral("/exchange/carol.pst")));
}

TEST_F(OutlookExchange, TenantAdministratorsOpenTenantMailboxes)
{
    // A tenant administrator signs in at the tenant endpoint and gets Carol's mailbox as the
    // default store, which makes its file under office365.
    DispatchRef admin = exchangeLogon(QStringLiteral("outlook.office365.com"), QStringLiteral("carol@ferrydemo.onmicrosoft.com"),
                                      QStringLiteral("globaladmin@ferrydemo.onmicrosoft.com"), QStringLiteral("Tenant#1"));
    DispatchRef primary = admin.getProperty(dispid::session::Stores).toDispatch().getProperty(dispid::stores::DefaultStore).toDispatch();
    EXPECT_EQ(primary.getProperty(dispid::store::Name).toString(), QStringLiteral("Mailbox - Carol Clark"));
    EXPECT_TRUE(QFile::exists(m_site + QStringLiteral("/office365/carol.pst")));
    // Domain accounts do not sign in to the tenant.
    QFile::remove(ProfileStore::filePath());
    EXPECT_EQ(dispatchError([&] {
                  exchangeLogon(QStringLiteral("outlook.office365.com"), QStringLiteral("carol@ferrydemo.onmicrosoft.com"), QStringLiteral("admin@ferry.example"),
                                QStringLiteral("Admin#2019"));
              }),
              scode::LogonFailed);
}

TEST_F(OutlookExchange, DirectoryAnswersTheListersAndKeepsNoPasswords)
{
    QString error;
    const auto directory = Directory::load(&error);
    ASSERT_TRUE(directory) << error.toStdString();
    // The first controller is found by its address; the second exists but is unreachable.
    EXPECT_EQ(directory->checkCredentials(QStringLiteral("192.0.2.10"), QStringLiteral("admin@ferry.example"), QStringLiteral("Admin#2019")).status,
              CredentialCheck::Accepted);
    EXPECT_EQ(directory->checkCredentials(QStringLiteral("192.0.2.11"), QStringLiteral("admin@ferry.example"), QStringLiteral("Admin#2019")).status,
              CredentialCheck::Unreachable);
    // Only EX01 belongs to the domain. Mailboxes of a server come back in site-file order, so
    // Bob's is second.
    const QList<const DirectoryServer *> servers = directory->serversOfDomain(QStringLiteral("ferry.example"));
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0]->key, QStringLiteral("ex01.ferry.example"));
    const QList<const DirectoryMailbox *> mailboxes = directory->mailboxesOfServer(QStringLiteral("ex01.ferry.example"));
    ASSERT_EQ(mailboxes.size(), 2);
    EXPECT_EQ(mailboxes[1]->legacyDN, kBobDN);
    // The site file holds only hashes, so no password text may appear in it.
    const QByteArray site = readFile(m_site + QStringLiteral("/site.json"));
    for (const char *password : {"Admin#2019", "alice-pw", "bob-pw", "Tenant#1"})
        EXPECT_FALSE(site.contains(password)) << password;
    // Each hash has a salt of its own.
    const QJsonObject one = hashPassword(QStringLiteral("same"), 1000), two = hashPassword(QStringLiteral("same"), 1000);
    EXPECT_NE(one.value(QStringLiteral("salt")), two.value(QStringLiteral("salt")));
    EXPECT_TRUE(verifyPassword(two, QStringLiteral("same")));
    EXPECT_FALSE(verifyPassword(two, QStringLiteral("Same")));
    // A record that claims a single iteration is refused.
    QJsonObject weak = one;
    weak.insert(QStringLiteral("iterations"), 1);
    EXPECT_FALSE(verifyPassword(weak, QStringLiteral("same")));
}

TEST(PasswordHashes, IterationCountsOutsideTheBoundsAreRefusedAtOnce)
{
    const QJsonObject hash = hashPassword(QStringLiteral("same"), 1000);
    struct Case {
        qint64 iterations;
        bool accepted;
    };
    // A count of 2^31-1 would keep every logon that checks it busy for hours.
    for (const Case c : {Case{999, false}, Case{1000, true}, Case{qint64(kMaxPasswordHashIterations) + 1, false},
                         Case{INT_MAX, false}, Case{-1, false}}) {
        QJsonObject record = hash;
        record.insert(QStringLiteral("iterations"), c.iterations);
        // For each count but 1000 the stored hash is swapped for one freshly made at 1000
        // iterations.
        if (c.iterations != 1000)
            record.insert(QStringLiteral("hash"), hashPassword(QStringLiteral("same"), 1000).value(QStringLiteral("hash")));
        EXPECT_EQ(verifyPassword(record, QStringLiteral("same")), c.accepted) << c.iterations;
    }
}

namespace {

// The processor time the calling thread takes for the check, the least of five.
double threadSeconds(const std::function<void()> &check)
{
    // The high start lets the first run set the minimum. The least of five runs drops runs slowed
    // by interruptions.
    double least = 1e9;
    for (int run = 0; run < 5; ++run) {
        timespec start {}, end {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        check();
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        // A negative nanosecond difference is offset by the whole second. Start 1 s 900 ns and end
        // 2 s 100 ns give 1 - 0.0000008 = 0.9999992 s.
        least = std::min(least, double(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9);
    }
    return least;
}

// A directory of one domain, corp.example, with one domain controller,
// dc01.corp.example, and the accounts; null with *error when it is refused.
std::shared_ptr<const Directory> corpDirectory(const QJsonArray &accounts, QString *error)
{
    // The controller has a name only, which refusedCheck uses as the host.
    const QJsonObject exchange{
        {QStringLiteral("domains"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("corp.example")},
                                {QStringLiteral("controllers"),
                                 QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("dc01.corp.example")}}}}}}},
        {QStringLiteral("accounts"), accounts}};
    // Store paths count from the temporary folder. fromJson gives null and sets *error when it
    // refuses the data.
    return Directory::fromJson(exchange, QDir::tempPath(), QStringLiteral("16.0"), error);
}

// A check of the user with a wrong password, which the directory must refuse.
std::function<void()> refusedCheck(const Directory &directory, const char *user)
{
    // The lambda holds the directory by reference, so the directory must outlive it. The wrong
    // password must be Rejected whether or not the user exists.
    return [&directory, user] {
        EXPECT_EQ(directory.checkCredentials(QStringLiteral("dc01.corp.example"), QString::fromLatin1(user),
                                             QStringLiteral("guess"))
                      .status,
                  CredentialCheck::Rejected);
    };
}

} // namespace

TEST(PasswordHashes, AnUnknownUserCostsTheSameKeyDerivationAsAKnownOne)
{
    QString error;
    // At 200000 iterations the derivation dominates the check, so skipping it for an unknown user
    // would fall far below a quarter of the known time.
    const auto directory = corpDirectory(QJsonArray{account("ann@corp.example", "ann-pw", 200000)}, &error);
    ASSERT_TRUE(directory) << error.toStdString();
    // Processor time of this thread alone, so that the machine's load counts little;
    // the bounds are wide, as a look-up without the derivation takes a thousandth
    // of its time.
    const double known = threadSeconds(refusedCheck(*directory, "ann@corp.example"));
    const double unknown = threadSeconds(refusedCheck(*directory, "nobody@corp.example"));
    // The unknown user's time must be within a factor of 4 of the known user's, either way.
    EXPECT_GT(unknown, known / 4) << "known " << known << " s, unknown " << unknown << " s";
    EXPECT_LT(unknown, known * 4) << "known " << known << " s, unknown " << unknown << " s";
}

// In a site whose accounts have different iteration counts, a refused check
// costs what the dearest account costs, whether the user is unknown, the
// cheapest account (the first one here) or the dearest.
TEST(PasswordHashes, EveryRefusedCheckCostsTheKeyDerivationOfTheDearestAccount)
{
    QString error;
    // At 1000 against 200000 iterations, a check that cost only the user's own count would take
    // about 1/200 of the dearest for the cheap user, well below the quarter bound.
    const auto directory = corpDirectory(
        QJsonArray{account("cheap@corp.example", "right", 1000), account("dear@corp.example", "right", 200000)}, &error);
    ASSERT_TRUE(directory) << error.toStdString();
    // The bounds are wide: the cheap record alone takes a two-hundredth.
    const double dear = threadSeconds(refusedCheck(*directory, "dear@corp.example"));
    for (const char *user : {"nobody@corp.example", "cheap@corp.example"}) {
        const double seconds = threadSeconds(refusedCheck(*directory, user));
        EXPECT_GT(seconds, dear / 4) << user << ": " << seconds << " s, the dearest " << dear << " s";
        EXPECT_LT(seconds, dear * 4) << user << ": " << seconds << " s, the dearest " << dear << " s";
    }
}

TEST_F(OutlookExchange, TheBundledDemoDirectoryAcceptsItsDocumentedSignIns)
{
    // With the variable unset, the directory loads the bundled site in siteFolder().
    qunsetenv("FERRYMAIL_SITE");
    // Skipped, not failed, when the bundled site has not been generated.
    if (!QFile::exists(siteFolder() + QStringLiteral("/site.json")))
        GTEST_SKIP() << "the bundled site has not been generated";
    QString error;
    const auto directory = Directory::load(&error);
    ASSERT_TRUE(directory) << error.toStdString();
    struct Case {
        const char *host, *user, *password;
        CredentialCheck::Status status;
    };
    const std::vector<Case> cases = {
        {"dc01.ferry.example", "administrator@ferry.example", "Ferry-Admin-2019", CredentialCheck::Accepted},
        {"192.0.2.10", "FERRY\\jdoe", "jdoe-Demo-1", CredentialCheck::Accepted},
        {"dc01.ferry.example", "asmith@ferry.example", "asmith-Demo-1", CredentialCheck::Accepted},
        {"dc01.ferry.example", "ssample@ferry.example", "ssample-Demo-1", CredentialCheck::Accepted},
        {"outlook.office365.com", "admin@ferrydemo.onmicrosoft.com", "Ferry-Tenant-2019", CredentialCheck::Accepted},
        {"outlook.office365.com", "jdoe@ferrydemo.onmicrosoft.com", "jdoe-Cloud-1", CredentialCheck::Accepted},
        {"dc01.ferry.example", "jdoe@ferry.example", "wrong", CredentialCheck::Rejected},
        {"dc02.ferry.example", "jdoe@ferry.example", "jdoe-Demo-1", CredentialCheck::Unreachable},
    };
    for (const Case &c : cases)
        EXPECT_EQ(directory->checkCredentials(QString::fromLatin1(c.host), QString::fromLatin1(c.user), QString::fromLatin1(c.password)).status, c.status)
            << c.user;
    const DirectoryMailbox *jdoe = directory->findMailbox(QStringLiteral("jdoe@ferry.example"));
    ASSERT_TRUE(jdoe);
    const CredentialCheck admin = directory->checkCredentials(QStringLiteral("dc01.ferry.example"), QStringLiteral("administrator@ferry.example"),
                                                              QStringLiteral("Ferry-Admin-2019"));
    // The accepted check carries the administrator's account, which must be allowed to open jdoe's
    // mailbox. That store lies inside the bundled site folder.
    EXPECT_TRUE(directory->mayOpen(*admin.account, *jdoe));
    EXPECT_TRUE(jdoe->storePath.startsWith(siteFolder() + QLatin1Char('/')));
    // An Exchange logon opens the account's own mailbox: every account, the
    // administrators too, has one.
    for (const DirectoryAccount &account : directory->accounts()) {
        const DirectoryMailbox *own = directory->findMailbox(account.signIn);
        EXPECT_TRUE(own && own->account.compare(account.signIn, Qt::CaseInsensitive) == 0) << account.signIn.toStdString();
    }
}
