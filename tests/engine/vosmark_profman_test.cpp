/*
 * Tests CVosmarkProfman against the profile store it writes. They cover PST profiles named by
 * fresh GUIDs, deletion by exact name only, the copying of a template PST file, failure when the
 * ProfMan object cannot be created, the properties of Exchange profiles, and many engines churning
 * profiles at once. The fixture removes the store file before each test and clears injected
 * creation failures after it, so each test starts with no profiles and no forced failures.
 * Profiles are checked through profiles() and through the records that ProfileStore::read returns.
 */
#include "engine/vosmark_profman.h"

#include "deep_link_path.h"
#include "engine_test_support.h"
#include "platform/outlook/dispatch.h"
#include "platform/outlook/profile_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace enginetest;

namespace {

class Profiles : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(outlook::ProfileStore::filePath()); }
    void TearDown() override { outlook::clearCreationFailures(); }

    // The service of the only profile of that name.
    static outlook::ServiceRecord service(const QString &profileName)
    {
        // The first profile with exactly this name and exactly one service gives its service. Any
        // other result records a non-fatal failure and returns an empty record, so the caller's
        // checks fail instead of crashing.
        QList<outlook::ProfileRecord> all;
        QString error;
        EXPECT_TRUE(outlook::ProfileStore::read(&all, &error)) << error.toStdString();
        for (const outlook::ProfileRecord &profile : all)
            if (profile.name == profileName && profile.services.size() == 1)
                return profile.services.first();
        ADD_FAILURE() << "no profile " << profileName.toStdString() << " with one service";
        return {};
    }
};

// A fatal assertion here returns only from this helper, so the calling test carries on after a
// failed open.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An absent or unreadable file reads as "<missing>", so a table of expected bytes can name the
// absent case.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST_F(Profiles, ProfilesAreNamedByNewGuidsAndOnlyTheExactNameIsDeleted)
{
    QString first;
    QString second;
    // It starts as "stale" so the test shows that a successful creation clears it.
    QString error = QStringLiteral("stale");
    ASSERT_EQ(CVosmarkProfman().CreatePstProfile(QStringLiteral("/nowhere/a.pst"), first, error, 0), 1);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(CVosmarkProfman().CreatePstProfile(QStringLiteral("/nowhere/b.pst"), second, error, 0), 1);
    // Matches a braced GUID of five upper-case hex groups of 8, 4, 4, 4 and 12 digits.
    const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    EXPECT_TRUE(guid.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, second);
    EXPECT_EQ(service(first).serviceName, "MSPST MS");
    EXPECT_EQ(service(first).displayName, "Personal Folders");
    // The path is not written into the profile: the logon opens the file itself.
    EXPECT_TRUE(service(first).section.isEmpty());

    CVosmarkProfman profman;
    // Deletion reports 1 even when no profile matches. The lower-cased GUID differs only in case,
    // and the next check shows that both profiles survive it.
    EXPECT_EQ(profman.DeleteProfile(QStringLiteral("{no such profile}")), 1);
    EXPECT_EQ(profman.DeleteProfile(first.toLower()), 1);
    EXPECT_EQ(profiles(), (QStringList { first, second }));
    EXPECT_EQ(profman.DeleteProfile(first), 1);
    EXPECT_EQ(profiles(), QStringList { second });
}

TEST_F(Profiles, TheTemplateIsCopiedOnlyWhereNoFileIsAndOnlyWhenItIsThere)
{
    const QString programFolder = freshFolder(QStringLiteral("program")) + u'/';
    const QString target = freshFolder(QStringLiteral("target"));
    struct Case {
        bool templatePresent;
        bool filePresent;
        QByteArray expected;
    };
    // The four rows are template present or absent, crossed with a target file present or absent.
    // Only a template with no existing file yields "template", and an existing file is never
    // overwritten.
    const Case cases[] = {
        { true, false, "template" },
        { true, true, "existing" },
        { false, false, "<missing>" },
        { false, true, "existing" },
    };
    // n labels the trace and also names each case's own PST file, so no case sees the file of an
    // earlier one.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        // The template left by an earlier row is removed, so the rows without a template really
        // have none.
        QFile::remove(programFolder + QStringLiteral("Personal Folders.pst"));
        if (c.templatePresent)
            writeFile(programFolder + QStringLiteral("Personal Folders.pst"), "template");
        const QString pst = target + QStringLiteral("/%1.pst").arg(n++);
        if (c.filePresent)
            writeFile(pst, "existing");
        QString name;
        QString error;
        // Creation reports 1 in every row, even where no template could be copied.
        EXPECT_EQ(CVosmarkProfman(programFolder).CreatePstProfile(pst, name, error, 0), 1);
        EXPECT_EQ(readFile(pst), c.expected);
    }
}

// The template is copied where the logon would make the PST file, never into
// the folder of the site's mailboxes, however the path leads there.
TEST_F(Profiles, TheTemplateIsNeverCopiedIntoTheSitesMailboxFolder)
{
    ExchangeSite site;
    const QString mailboxes = QFileInfo(site.mailboxStore(QStringLiteral("bob"))).path();
    ASSERT_TRUE(QDir().mkpath(mailboxes));
    const QString programFolder = freshFolder(QStringLiteral("program")) + u'/';
    writeFile(programFolder + QStringLiteral("Personal Folders.pst"), "template");
    const QString elsewhere = freshFolder(QStringLiteral("template-elsewhere"));
    // A symbolic link inside another folder leads into the mailbox folder, and DeepLinkPath gives
    // one more path that ends there.
    ASSERT_TRUE(QFile::link(mailboxes, elsewhere + QStringLiteral("/linked")));
    const ferrytest::DeepLinkPath deep(elsewhere, mailboxes);
    ASSERT_TRUE(deep.made());
    const QString paths[] = {
        mailboxes + QStringLiteral("/NEW.pst"),
        elsewhere + QStringLiteral("/linked/NEW.pst"),
        deep.path() + QStringLiteral("/NEW.pst"),
    };
    for (const QString &pst : paths) {
        SCOPED_TRACE(pst.right(40).toStdString());
        QString name;
        QString error;
        EXPECT_EQ(CVosmarkProfman(programFolder).CreatePstProfile(pst, name, error, 0), 1);
    }
    // Hidden and system entries are counted too, so no file of any kind may have been copied into
    // the mailbox folder.
    EXPECT_TRUE(QDir(mailboxes).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    // Beside them it is copied as before.
    QString name;
    QString error;
    // A path outside the mailbox folder still gets the template copied, so the check above is not
    // passed merely because nothing is ever copied.
    EXPECT_EQ(CVosmarkProfman(programFolder).CreatePstProfile(elsewhere + QStringLiteral("/own.pst"), name, error, 0), 1);
    EXPECT_EQ(readFile(elsewhere + QStringLiteral("/own.pst")), "template");
}

TEST_F(Profiles, WithoutProfManEveryOperationFailsAndSaysWhy)
{
    // Every object requested as "ProfMan.Profiles" now fails to be created, until TearDown clears
    // it.
    outlook::setCreationFailure(QStringLiteral("ProfMan.Profiles"), true);
    QString name = QStringLiteral("stale");
    QString error;
    CVosmarkProfman profman;
    EXPECT_EQ(profman.CreatePstProfile(QStringLiteral("/x/a.pst"), name, error, 0), 0);
    EXPECT_EQ(error, "Class not registered. Please make sure Outlook is installed and configured properly.");
    // The name given in as "stale" is emptied when creation fails.
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(profman.CreateExchangeProfile(QStringLiteral("u"), QStringLiteral("s"), name, error, 0), 0);
    EXPECT_EQ(error, "Class not registered. Please make sure Outlook is installed and configured properly.");
    EXPECT_EQ(profman.CreateExchangeHttpProfile(QStringLiteral("u"), QStringLiteral("s"), name, error, 0, 0), 0);
    // The HTTP variant's expected text has no space after "registered.", and the test pins that
    // exact text.
    EXPECT_EQ(error, "Class not registered.Please make sure Outlook is installed and configured properly.");
    EXPECT_EQ(profman.DeleteProfile(QStringLiteral("x"), &error), 0);
}

TEST_F(Profiles, AProfileWhoseCreationFailsAfterItWasAddedIsRemovedAgain)
{
    // The failure comes at the property-bag step, after the profile was added. Both calls must
    // report 0 and leave no profile behind in the store.
    outlook::setCreationFailure(QStringLiteral("ProfMan.PropertyBag"), true);
    QString name;
    QString error;
    EXPECT_EQ(CVosmarkProfman().CreateExchangeProfile(QStringLiteral("alice@ferry.example"), QStringLiteral("EX01"), name, error, 0), 0);
    EXPECT_EQ(CVosmarkProfman().CreateExchangeHttpProfile(QStringLiteral("alice@ferry.example"), QStringLiteral("EX01"), name, error, 0, 0), 0);
    EXPECT_TRUE(error.endsWith(QStringLiteral("installed and configured properly."))) << error.toStdString();
    EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(profiles().isEmpty());
}

TEST_F(Profiles, ExchangeProfilesNameTheServerAndTheMailboxInEveryProvider)
{
    const QString user = QStringLiteral("alice@ferry.example");
    const QString server = QStringLiteral("EX01");
    QString plain;
    QString http;
    QString error;
    // Creation errors are streamed into the message, so a failing assertion shows the reason.
    ASSERT_EQ(CVosmarkProfman().CreateExchangeProfile(user, server, plain, error, 0), 1) << error.toStdString();
    ASSERT_EQ(CVosmarkProfman().CreateExchangeHttpProfile(user, server, http, error, 0, 1), 1) << error.toStdString();

    const outlook::ServiceRecord exchange = service(plain);
    EXPECT_EQ(exchange.serviceName, "MSEMS");
    // The expected numbers are compared as stored, and the two profile kinds differ in this value
    // (35 against 41).
    EXPECT_EQ(exchange.section.value(0x66230003).toInt(), 35);
    EXPECT_EQ(exchange.section.value(0x6608001E).toString(), server);
    EXPECT_EQ(exchange.section.value(0x6607001E).toString(), user);

    const outlook::ServiceRecord rpcOverHttp = service(http);
    EXPECT_EQ(rpcOverHttp.section.value(0x66230003).toInt(), 41);
    EXPECT_EQ(rpcOverHttp.section.value(0x66270003).toInt(), 2);
    EXPECT_EQ(rpcOverHttp.section.value(0x6622001F).toString(), server);
    EXPECT_EQ(rpcOverHttp.section.value(0x66060003).toInt(), 16640);
    // The HTTP service carries three providers, and each must name the server and hold the same
    // flag value.
    ASSERT_EQ(rpcOverHttp.providers.size(), 3);
    for (const outlook::ProviderRecord &provider : rpcOverHttp.providers) {
        SCOPED_TRACE(provider.resourceType);
        EXPECT_EQ(provider.section.value(0x662A001F).toString(), server);
        EXPECT_EQ(provider.section.value(0x6632000B).toInt(), 384);
        // One property is present only on the provider of resource type 33, and another is present
        // on every provider except type 35.
        EXPECT_EQ(provider.section.contains(0x66880003), provider.resourceType == 33);
        EXPECT_EQ(provider.section.contains(0x660C001F), provider.resourceType != 35);
    }
}

TEST_F(Profiles, EnginesThatMakeAndDeleteProfilesAtOnceKeepTheirOwnAndLeaveTheStoreAsItWas)
{
    // The user's own profiles, which no engine may touch.
    QString mine;
    QString error;
    // A PST profile made through the class itself stands for a profile the engines must leave
    // alone.
    ASSERT_EQ(CVosmarkProfman().CreatePstProfile(QStringLiteral("/nowhere/mine.pst"), mine, error, 0), 1);
    ASSERT_TRUE(outlook::ProfileStore::update(
        [](QList<outlook::ProfileRecord> &profiles) {
            profiles.append(outlook::ProfileRecord { QStringLiteral("user-1"), QStringLiteral("Outlook"), {} });
            return true;
        },
        &error));
    // The store's bytes are captured after both user profiles exist, so the final comparison is
    // exact, not just a match of the listed names.
    const QByteArray before = readFile(outlook::ProfileStore::filePath());

    constexpr int kEngines = 12;
    std::vector<std::unique_ptr<QProcess>> engines;
    for (int i = 0; i < kEngines; ++i) {
        engines.push_back(std::make_unique<QProcess>());
        // Forwarded channels put each engine's output into the test's own output.
        engines.back()->setProcessChannelMode(QProcess::ForwardedChannels);
        // All twelve processes start before any is awaited, so their profile operations overlap.
        engines.back()->start(QStringLiteral(PROFILE_CHURN), { QStringLiteral("3") });
    }
    for (const auto &engine : engines) {
        // Each engine gets 60 seconds and must exit with code 0.
        ASSERT_TRUE(engine->waitForFinished(60000));
        EXPECT_EQ(engine->exitCode(), 0);
    }
    EXPECT_EQ(profiles(), (QStringList { mine, QStringLiteral("Outlook") }));
    // Byte equality shows that the concurrent runs neither added, dropped, reordered nor rewrote
    // anything in the store.
    EXPECT_EQ(readFile(outlook::ProfileStore::filePath()), before);
}
