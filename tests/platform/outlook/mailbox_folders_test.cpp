// The folder of the site's mailbox stores is refused to every open of a PST
// file, decided on the folder and the file that are opened: a path whose links
// walk deeper than PATH_MAX, a link flipped between the check and the open, a
// folder whose parents cannot be walked up to the root, a site file that
// cannot be read.

#include "outlook_test_support.h"

#include "deep_link_path.h"
#include "link_flipper.h"
#include "planted_fifo_watch.h"
#include "platform/outlook/entry_ids.h"
#include "platform/pst/store.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace outlook;
using namespace outlooktest;

namespace {

// The three ways a PST file is opened as a store.
enum class Open { AddPstStore, ProfileService, StoreFromId };

const char *openName(Open how)
{
    switch (how) {
    case Open::AddPstStore: return "AddPSTStore";
    case Open::ProfileService: return "the profile's PST service";
    case Open::StoreFromId: return "GetStoreFromID";
    }
    return "";
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A site whose directory has the mailboxes of alice and bob in its folder
// "exchange"; alice's store exists, bob's not yet.
class MailboxFolders : public OutlookTest {
protected:
    void SetUp() override
    {
        OutlookTest::SetUp();
        const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_site = freshFolder(QStringLiteral("mailbox-site-") + test);
        m_outside = freshFolder(QStringLiteral("mailbox-outside-") + test);
        m_mailboxes = m_site + QStringLiteral("/exchange");
        ASSERT_TRUE(QDir().mkpath(m_mailboxes));
        auto mailbox = [](const char *name, const char *store) {
            return QJsonObject{{QStringLiteral("displayName"), QString::fromLatin1(name)},
                               {QStringLiteral("server"), QStringLiteral("EX01")},
                               {QStringLiteral("store"), QString::fromLatin1(store)}};
        };
        const QJsonObject exchange{
            {QStringLiteral("servers"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("EX01")}}}},
            {QStringLiteral("mailboxes"),
             QJsonArray{mailbox("Alice Adams", "exchange/alice.pst"), mailbox("Bob Brown", "exchange/bob.pst")}},
        };
        QFile site(m_site + QStringLiteral("/site.json"));
        ASSERT_TRUE(site.open(QIODevice::WriteOnly));
        site.write(QJsonDocument(QJsonObject{{QStringLiteral("format"), 1}, {QStringLiteral("exchange"), exchange}}).toJson());
        site.close();
        qputenv("FERRYMAIL_SITE", QFile::encodeName(m_site));
        makeStore(m_mailboxes + QStringLiteral("/alice.pst"), u"Mailbox - Alice Adams");
        m_aliceBytes = readFile(m_mailboxes + QStringLiteral("/alice.pst"));
        ASSERT_FALSE(m_aliceBytes.isEmpty());
        makeProfile(QStringLiteral("{PST}"), QStringLiteral("MSPST MS"));
    }
    void TearDown() override { qunsetenv("FERRYMAIL_SITE"); }

    static void makeStore(const QString &path, const std::u16string &name)
    {
        pst::CreateOptions options;
        options.displayName = name;
        pst::Store::create(QFile::encodeName(path).toStdString(), options).close();
    }

    // Opens path as a store the way `how` does, in a session of its own that
    // ends again; the code of the refusal (0 when opened), its text, and the
    // opened store's name.
    int32_t open(Open how, const QString &path, QString *message = nullptr, QString *storeName = nullptr)
    {
        DispatchRef session;
        const int32_t code = dispatchError(
            [&] {
                DispatchRef store;
                if (how == Open::ProfileService) {
                    const QString profile = QStringLiteral("{SERVICE %1}").arg(path);
                    if (!m_serviceProfiles.contains(profile)) {
                        makeProfile(profile, QStringLiteral("MSPST MS"), {{0x6700001F, path}});
                        m_serviceProfiles << profile;
                    }
                    session = logon(profile);
                    store = session.getProperty(dispid::session::Stores).toDispatch()
                                .getProperty(dispid::stores::DefaultStore).toDispatch();
                } else {
                    session = logon(QStringLiteral("{PST}"));
                    DispatchRef stores = session.getProperty(dispid::session::Stores).toDispatch();
                    if (how == Open::AddPstStore) {
                        store = stores.invokeMethod(dispid::stores::AddPSTStore, {path, 1, QStringLiteral("Opened")}).toDispatch();
                    } else {
                        StoreEntryId id;
                        id.path = path;
                        store = stores.invokeMethod(dispid::stores::GetStoreFromID, {encodeStoreEntryId(id), 0}).toDispatch();
                    }
                }
                if (storeName)
                    *storeName = store.getProperty(dispid::store::Name).toString();
            },
            message);
        if (session.getProperty(dispid::session::LoggedOn).toBool())
            session.invokeMethod(dispid::session::Logoff);
        return code;
    }

    QString refusal(const QString &path) const
    {
        return QStringLiteral("The PST file \"%1\" lies in the folder \"%2\" of the site's mailboxes: a mailbox is "
                              "opened only through an Exchange logon, never as a PST file")
            .arg(path, m_mailboxes);
    }

    // The mailbox folder holds alice's store alone, as it was.
    void expectMailboxesUntouched() const
    {
        EXPECT_EQ(entriesOf(m_mailboxes), QStringList{QStringLiteral("alice.pst")});
        EXPECT_TRUE(readFile(m_mailboxes + QStringLiteral("/alice.pst")) == m_aliceBytes) << "alice's store was written to";
    }

    QString m_site;
    QString m_mailboxes;
    QString m_outside;
    QByteArray m_aliceBytes;
    QStringList m_serviceProfiles;
};

const Open kOpens[] = {Open::AddPstStore, Open::ProfileService, Open::StoreFromId};

} // namespace

// The decision is taken on the folder the open reaches and on the file it
// opens, not on a walk of the path's text: links that walk deeper than
// PATH_MAX, a hard link of a mailbox store, a link under the file's own name.
TEST_F(MailboxFolders, EveryOpenDecidesOnTheFolderAndTheFileItOpens)
{
    ferrytest::DeepLinkPath deep(m_outside, m_mailboxes);
    ASSERT_TRUE(deep.made());
    ASSERT_EQ(::link(QFile::encodeName(m_mailboxes + QStringLiteral("/alice.pst")).constData(),
                     QFile::encodeName(m_outside + QStringLiteral("/hard.pst")).constData()),
              0);
    ASSERT_TRUE(QFile::link(m_mailboxes + QStringLiteral("/alice.pst"), m_outside + QStringLiteral("/to-alice.pst")));
    ASSERT_TRUE(QFile::link(m_mailboxes + QStringLiteral("/NEW.pst"), m_outside + QStringLiteral("/to-new.pst")));
    const QStringList refused = {
        deep.path() + QStringLiteral("/asmith.pst"),
        deep.path() + QStringLiteral("/alice.pst"),
        m_outside + QStringLiteral("/hard.pst"),
        m_outside + QStringLiteral("/to-alice.pst"),
        m_outside + QStringLiteral("/to-new.pst"),
    };
    for (const Open how : kOpens) {
        for (const QString &path : refused) {
            SCOPED_TRACE(std::string(openName(how)) + ": " + path.right(40).toStdString());
            QString message;
            EXPECT_EQ(open(how, path, &message), scode::AccessDenied) << message.toStdString();
            EXPECT_EQ(message, refusal(path));
        }
    }
    expectMailboxesUntouched();

    // A link under the file's name that leads to a PST file outside the
    // mailbox folder is followed, as an open follows it; one that leads to
    // nothing makes no file through it.
    ASSERT_TRUE(QDir().mkpath(m_outside + QStringLiteral("/kept")));
    makeStore(m_outside + QStringLiteral("/kept/own.pst"), u"Own");
    ASSERT_TRUE(QFile::link(QStringLiteral("kept/own.pst"), m_outside + QStringLiteral("/to-own.pst")));
    ASSERT_TRUE(QFile::link(QStringLiteral("kept/none.pst"), m_outside + QStringLiteral("/to-none.pst")));
    for (const Open how : kOpens) {
        SCOPED_TRACE(openName(how));
        QString message;
        QString name;
        EXPECT_EQ(open(how, m_outside + QStringLiteral("/to-own.pst"), &message, &name), 0) << message.toStdString();
        EXPECT_EQ(name, QStringLiteral("Own"));
        EXPECT_NE(open(how, m_outside + QStringLiteral("/to-none.pst")), 0);
    }
    EXPECT_EQ(entriesOf(m_outside + QStringLiteral("/kept")), QStringList{QStringLiteral("own.pst")});
}

// A link that a racer flips between a folder outside and the mailbox folder
// while the stores are opened: each open either refuses or opens the file
// outside, never a file in the mailbox folder.
TEST_F(MailboxFolders, ALinkFlippedWhileStoresOpenNeverLeadsIntoTheMailboxFolder)
{
    const QString elsewhere = m_outside + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    makeStore(elsewhere + QStringLiteral("/alice.pst"), u"Outside");
    const QString link = m_outside + QStringLiteral("/flipped");
    ferrytest::LinkFlipper racer(link, elsewhere, m_mailboxes);
    ASSERT_TRUE(racer.waitUntilFlipping());
    constexpr int kTries = 2000;
    int opened = 0;
    int refusedCount = 0;
    for (int i = 0; i < kTries; ++i) {
        const Open how = kOpens[i % 3];
        const bool existing = how == Open::StoreFromId || (i / 3) % 2 == 0;
        const QString path = link + (existing ? QStringLiteral("/alice.pst") : QStringLiteral("/NEW.pst"));
        SCOPED_TRACE(std::string(openName(how)) + ", try " + std::to_string(i) + ": " + path.toStdString());
        QString message;
        QString name;
        const int32_t code = open(how, path, &message, &name);
        if (code == scode::AccessDenied) {
            EXPECT_EQ(message, refusal(path));
            ++refusedCount;
        } else {
            ASSERT_EQ(code, 0) << message.toStdString();
            if (existing)
                EXPECT_EQ(name, QStringLiteral("Outside"));
            else
                EXPECT_TRUE(QFile::exists(elsewhere + QStringLiteral("/NEW.pst")));
            ++opened;
        }
        QFile::remove(elsewhere + QStringLiteral("/NEW.pst"));
        if (entriesOf(m_mailboxes) != QStringList{QStringLiteral("alice.pst")})
            break;
    }
    racer.stop();
    expectMailboxesUntouched();
    RecordProperty("opened", opened);
    RecordProperty("refused", refusedCount);
}

// A folder whose parents cannot be walked up to the root (a level the user
// may not search) cannot be told from the mailbox folder: it is refused, and
// nothing is made in it.
TEST_F(MailboxFolders, AFolderWhoseParentsCannotBeWalkedIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root searches every folder; the refusal needs an ordinary user";
    const QString previous = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    struct Case {
        const char *what;
        QString closed; // the level the user may not search
    };
    const Case cases[] = {
        {"below the mailbox folder", m_mailboxes + QStringLiteral("/closed")},
        {"outside", m_outside + QStringLiteral("/closed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString inner = c.closed + QStringLiteral("/inner");
        ASSERT_TRUE(QDir().mkpath(inner));
        ASSERT_TRUE(QDir::setCurrent(inner));
        ASSERT_EQ(::chmod(QFile::encodeName(c.closed).constData(), 0600), 0);
        QString message;
        EXPECT_EQ(open(Open::AddPstStore, QStringLiteral("own.pst"), &message), scode::AccessDenied);
        EXPECT_TRUE(message.startsWith(QStringLiteral("The PST file \"own.pst\" cannot be checked against the folders of "
                                                      "the site's mailboxes: ")))
            << message.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(c.closed).constData(), 0700), 0);
        EXPECT_TRUE(entriesOf(inner).isEmpty());
        QDir::setCurrent(previous);
        QDir(c.closed).removeRecursively();
    }
    expectMailboxesUntouched();
}

// A site file that is there but cannot be read (a symbolic link to the same
// directory, a FIFO, JSON cut short) says nothing about where the mailboxes
// are: every open of a PST file is refused with the site file's name, and
// nothing is written into the mailbox folder. A site without a site file has
// no mailboxes, and its PST files open as before.
TEST_F(MailboxFolders, ASiteFileThatCannotBeReadRefusesEveryPstOpen)
{
    const QString siteFile = m_site + QStringLiteral("/site.json");
    const QByteArray json = readFile(siteFile);
    const QString copy = m_outside + QStringLiteral("/site.json");
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    makeStore(m_outside + QStringLiteral("/own.pst"), u"Own");
    struct Case {
        const char *what;
        std::function<bool()> plant;
    };
    const Case cases[] = {
        {"a symbolic link to the same directory",
         [&] { return QFile::link(copy, siteFile); }},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(siteFile).constData(), 0600) == 0; }},
        {"JSON cut short",
         [&] {
             QFile file(siteFile);
             return file.open(QIODevice::WriteOnly) && file.write(json.left(json.size() / 2)) == json.size() / 2;
         }},
    };
    const QStringList paths = {
        m_mailboxes + QStringLiteral("/alice.pst"),
        m_mailboxes + QStringLiteral("/NEW.pst"),
        m_outside + QStringLiteral("/own.pst"),
        m_outside + QStringLiteral("/new.pst"),
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(siteFile);
        ASSERT_TRUE(c.plant());
        for (const Open how : kOpens) {
            for (const QString &path : paths) {
                SCOPED_TRACE(std::string(openName(how)) + ": " + path.toStdString());
                QString message;
                bool refused = false;
                ASSERT_TRUE(ferrytest::runsWithin(std::chrono::seconds(60), {siteFile},
                                                  [&] { refused = open(how, path, &message) == scode::AccessDenied; }));
                EXPECT_TRUE(refused) << message.toStdString();
                EXPECT_TRUE(message.startsWith(QStringLiteral("The PST file \"%1\" cannot be checked against the "
                                                              "folders of the site's mailboxes: ")
                                                   .arg(path)))
                    << message.toStdString();
                EXPECT_TRUE(message.contains(QStringLiteral("\"%1\"").arg(siteFile))) << message.toStdString();
            }
        }
        expectMailboxesUntouched();
        EXPECT_EQ(entriesOf(m_outside), (QStringList{QStringLiteral("own.pst"), QStringLiteral("site.json")}));
    }

    // No site file: no mailboxes to keep PST files from.
    QFile::remove(siteFile);
    for (const Open how : kOpens) {
        SCOPED_TRACE(openName(how));
        QString message;
        QString name;
        EXPECT_EQ(open(how, m_outside + QStringLiteral("/own.pst"), &message, &name), 0) << message.toStdString();
        EXPECT_EQ(name, QStringLiteral("Own"));
    }
    QString message;
    EXPECT_EQ(open(Open::AddPstStore, m_outside + QStringLiteral("/new.pst"), &message), 0) << message.toStdString();
    EXPECT_TRUE(QFile::exists(m_outside + QStringLiteral("/new.pst")));
}

// The site file is this program's own: valid JSON of another shape says
// nothing about where the mailboxes are either (a list of another kind, a
// key spelt otherwise or missing reads as a site without mailboxes). Every
// open of a PST file is refused with the site file's name and what is wrong
// in it, and nothing is made in the mailbox folder.
TEST_F(MailboxFolders, ASiteFileOfAnotherShapeRefusesEveryPstOpen)
{
    const QString siteFile = m_site + QStringLiteral("/site.json");
    const QJsonObject site = QJsonDocument::fromJson(readFile(siteFile)).object();
    const QJsonObject exchange = site.value(QStringLiteral("exchange")).toObject();
    makeStore(m_outside + QStringLiteral("/own.pst"), u"Own");
    const auto with = [](QJsonObject object, const QString &key, const QJsonValue &value) {
        object.insert(key, value);
        return object;
    };
    const auto without = [](QJsonObject object, const QString &key) {
        object.remove(key);
        return object;
    };
    const auto inExchange = [&](const QJsonObject &changed) { return with(site, QStringLiteral("exchange"), changed); };
    QJsonArray mailboxes = exchange.value(QStringLiteral("mailboxes")).toArray();
    QJsonObject alice = mailboxes.at(0).toObject();
    alice.insert(QStringLiteral("store"), 5);
    mailboxes.replace(0, alice);
    struct Case {
        const char *what;
        QJsonObject root;
        QString fault;
    };
    const Case cases[] = {
        {"the mailboxes an object",
         inExchange(with(exchange, QStringLiteral("mailboxes"), QJsonObject{{QStringLiteral("alice"), alice}})),
         QStringLiteral("\"exchange.mailboxes\" is an object, not a list")},
        {"the exchange key misspelt",
         with(without(site, QStringLiteral("exchange")), QStringLiteral("exchnage"), exchange),
         QStringLiteral("\"exchnage\" is no key of a site file")},
        {"the exchange a list", with(site, QStringLiteral("exchange"), QJsonArray{exchange}),
         QStringLiteral("\"exchange\" is a list, not an object")},
        {"the exchange empty", with(site, QStringLiteral("exchange"), QJsonObject()),
         QStringLiteral("\"exchange\" has no \"mailboxes\"")},
        {"the exchange null", with(site, QStringLiteral("exchange"), QJsonValue()),
         QStringLiteral("\"exchange\" is null, not an object")},
        {"the mailboxes key misspelt",
         inExchange(with(without(exchange, QStringLiteral("mailboxes")), QStringLiteral("mailbox"),
                         exchange.value(QStringLiteral("mailboxes")))),
         QStringLiteral("\"exchange.mailbox\" is no key of a site file")},
        {"an empty office365", inExchange(with(exchange, QStringLiteral("office365"), QJsonObject())),
         QStringLiteral("\"exchange.office365\" has no \"tenant\"")},
        {"no format", without(site, QStringLiteral("format")), QStringLiteral("it names no \"format\"")},
        {"the format a text", with(site, QStringLiteral("format"), QStringLiteral("1")),
         QStringLiteral("\"format\" is a text, not a number")},
        {"another format", with(site, QStringLiteral("format"), 2),
         QStringLiteral("its format 2 is not the format 1 that this program reads")},
        {"a store path a number", inExchange(with(exchange, QStringLiteral("mailboxes"), mailboxes)),
         QStringLiteral("\"exchange.mailboxes[0].store\" is a number, not a text")},
        {"a mailbox a text",
         inExchange(with(exchange, QStringLiteral("mailboxes"), QJsonArray{QStringLiteral("exchange/alice.pst")})),
         QStringLiteral("\"exchange.mailboxes[0]\" is a text, not an object")},
    };
    const QStringList paths = {
        m_mailboxes + QStringLiteral("/NEW.pst"),
        m_outside + QStringLiteral("/own.pst"),
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile file(siteFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QJsonDocument(c.root).toJson());
        }
        for (const Open how : kOpens) {
            for (const QString &path : paths) {
                SCOPED_TRACE(std::string(openName(how)) + ": " + path.toStdString());
                QString message;
                EXPECT_EQ(open(how, path, &message), scode::AccessDenied) << message.toStdString();
                EXPECT_EQ(message, QStringLiteral("The PST file \"%1\" cannot be checked against the folders of the "
                                                  "site's mailboxes: The site file \"%2\" cannot be used: %3")
                                       .arg(path, siteFile, c.fault));
            }
        }
        expectMailboxesUntouched();
        EXPECT_EQ(entriesOf(m_outside), QStringList{QStringLiteral("own.pst")});
    }
}
