/*
 * Supplies the engine tests' shared helpers: sandbox folders emptied on each use, reading the
 * session logs and the profile list, and listing a PST file's folders and items. It also builds
 * the site used for mailbox jobs. ExchangeSite writes a site description with one domain, one
 * server and three accounts and mailboxes, or copies the bundled one. It then points
 * FERRYMAIL_SITE at it until it is destroyed, so only engines started while it lives see it.
 */
#include "engine_test_support.h"

#include "platform/folders/user_folders.h"
#include "platform/outlook/directory.h"
#include "platform/outlook/password_hash.h"
#include "platform/outlook/profile_store.h"
#include "platform/pst/store.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace enginetest {

namespace {

// Every user gets an account and a mailbox in the Test directory, built from these names through
// signIn, password and legacyDN.
const QStringList kUsers = { QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol") };

} // namespace

// Every *.txt file in the log folder counts as a session log, except the shared step log, which is
// subtracted by name.
QSet<QString> sessionLogs()
{
    const QStringList names = QDir(ferry::logFolder().path).entryList({QStringLiteral("*.txt")}, QDir::Files);
    return QSet<QString>(names.cbegin(), names.cend()) - QSet<QString>{QStringLiteral("LogGenerator.txt")};
}

QStringList sessionLogLines(const QString &name)
{
    QFile file(ferry::logFolder().path + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray bytes = file.readAll();
    // The bytes are read as UTF-16 code units, so an odd trailing byte is dropped. Splitting on CR
    // LF leaves a final empty element when the file ends with CR LF.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2)
        .split(QStringLiteral("\r\n"));
}

// Anything left by an earlier run is deleted first, so the folder is always empty when returned.
QString freshFolder(const QString &name)
{
    const QString path = ferrytest::sandboxFolder() + u'/' + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QStringList profiles()
{
    QString error;
    const QStringList names = outlook::profileNames(&error);
    // A failed read fails the current test, but the function still returns whatever names it got.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return names;
}

QStringList folderTree(const QString &pstPath)
{
    QStringList tree;
    const pst::Store store = pst::Store::open(QFile::encodeName(pstPath).toStdString(), false);
    // The walk lambda is held in a std::function so it can call itself for each child, parents
    // before children. A grandchild shows as "Inbox/Old [IPF.NOTE]".
    const std::function<void(const pst::Folder &, const QString &)> walk = [&](const pst::Folder &folder,
                                                                               const QString &prefix) {
        for (const pst::Folder &child : folder.children()) {
            const QString path = prefix + QString::fromStdU16String(child.displayName());
            tree << path + QStringLiteral(" [") + QString::fromStdU16String(child.containerClass()) + u']';
            walk(child, path + u'/');
        }
    };
    // Starting from the IPM subtree leaves its root out of the list.
    walk(store.ipmSubtree(), QString());
    return tree;
}

QStringList storedItems(const QString &pstPath)
{
    QStringList items;
    const pst::Store store = pst::Store::open(QFile::encodeName(pstPath).toStdString(), false);
    const std::function<void(const pst::Folder &, const QString &)> walk = [&](const pst::Folder &folder,
                                                                               const QString &prefix) {
        for (const pst::Folder &child : folder.children()) {
            const QString path = prefix + QString::fromStdU16String(child.displayName());
            for (const uint32_t id : child.messageIds()) {
                const pst::StoredMessage message = child.message(id);
                // The first arg call fills %1 and %2 with path and subject, and the second fills
                // %3 with the attachment count. An example is "Inbox: Hello (2)".
                items << QStringLiteral("%1: %2 (%3)")
                             .arg(path, QString::fromStdU16String(message.subject()))
                             .arg(message.attachments().size());
            }
            walk(child, path + u'/');
        }
    };
    walk(store.ipmSubtree(), QString());
    return items;
}

ExchangeSite::ExchangeSite(Directory directory)
    : m_folder(freshFolder(QStringLiteral("site")))
{
    // The demonstration directory is not built here. The bundled site.json is copied, and stores
    // are made in the test's own site folder.
    if (directory == Demonstration) {
        // Its mailbox stores are made afresh in the test's own site folder.
        EXPECT_TRUE(QFile::copy(outlook::siteFolder() + QStringLiteral("/site.json"), m_folder + QStringLiteral("/site.json")));
        // The last argument 1 overwrites any FERRYMAIL_SITE already set.
        setenv("FERRYMAIL_SITE", QFile::encodeName(m_folder).constData(), 1);
        return;
    }
    // Few hash rounds: the test checks passwords, not their strength.
    constexpr int kRounds = 1000;
    QJsonArray accounts;
    QJsonArray mailboxes;
    // Each user's mailbox has its account's sign-in as address and account, is hosted on EX01, and
    // stores its data in mailboxes/<user>.pst relative to the site folder.
    for (const QString &user : kUsers) {
        accounts.append(QJsonObject { { "signIn", signIn(user) },
                                      { "displayName", user },
                                      { "password", outlook::hashPassword(password(user), kRounds) } });
        mailboxes.append(QJsonObject { { "displayName", user },
                                       { "address", signIn(user) },
                                       { "legacyDN", legacyDN(user) },
                                       { "account", signIn(user) },
                                       { "server", "EX01" },
                                       { "store", QStringLiteral("mailboxes/") + user + QStringLiteral(".pst") } });
    }
    // One domain with one controller, and one server whose administrators list holds only the
    // first user's sign-in. That is why only that user may write into other users' mailboxes.
    const QJsonObject exchange {
        { "domains", QJsonArray { QJsonObject { { "name", "ferry.example" },
                                                { "netbios", "FERRY" },
                                                { "controllers", QJsonArray { QJsonObject { { "name", "dc01.ferry.example" },
                                                                                            { "address", "10.0.0.1" } } } } } } },
        { "accounts", accounts },
        { "servers", QJsonArray { QJsonObject { { "name", "EX01" },
                                                { "domain", "ferry.example" },
                                                { "version", "Version 15.1 (Build 2507.6)" },
                                                { "administrators", QJsonArray { signIn(QStringLiteral("alice")) } } } } },
        { "mailboxes", mailboxes },
    };
    // The mailboxes folder is created empty, because the directory gives store paths inside it.
    QDir().mkpath(m_folder + QStringLiteral("/mailboxes"));
    QFile file(m_folder + QStringLiteral("/site.json"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The top-level object carries format 1, an empty servers list and the directory built above.
    file.write(QJsonDocument(QJsonObject { { "format", 1 }, { "servers", QJsonArray() }, { "exchange", exchange } }).toJson());
    file.close();
    setenv("FERRYMAIL_SITE", QFile::encodeName(m_folder).constData(), 1);
}

ExchangeSite::~ExchangeSite()
{
    // FERRYMAIL_SITE is removed, not restored, so any value set before the site existed is lost.
    unsetenv("FERRYMAIL_SITE");
}

QString ExchangeSite::mailboxStore(const QString &user) const
{
    // This is the same path the constructor writes as the mailbox's store, under this site's
    // folder.
    return m_folder + QStringLiteral("/mailboxes/") + user + QStringLiteral(".pst");
}

} // namespace enginetest
