/*
 * Tests server and database listing against a sandbox site built by MakeTestSite. A successful
 * listing returns 1 and fills the lists. A database that fails to open is dropped from both lists.
 * An empty or unknown server returns 0 and sets the error text. After a stop request the call
 * still returns 1 but adds nothing.
 */
#include "notes/notes_strings.h"
#include "notes_fixture.h"
#include "test_site.h"

class Servers : public NotesFixture
{
};

TEST_F(Servers, ListsTheServersOfTheSite)
{
    MakeTestSite(QStringLiteral("servers"));
    QStringList servers;
    // Both servers in the site file come back in the order they are listed.
    EXPECT_EQ(source.ListServers(servers), 1);
    EXPECT_EQ(servers, QStringList({"CN=Mail01/O=Acme", "CN=Empty/O=Acme"}));

    MakeTestSite(QStringLiteral("none"), false);
    QStringList none;
    EXPECT_EQ(source.ListServers(none), 1);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(Servers, ListsTheDatabasesOfAServerAligned)
{
    MakeTestSite(QStringLiteral("databases"));
    QStringList paths, names;
    EXPECT_EQ(source.ListServerDatabases(QStringLiteral("CN=Mail01/O=Acme"), paths, names), 1);
    // Paths are relative to the server, and each name is the last part of its path: "mail\\a.nsf"
    // gives "a.nsf".
    EXPECT_EQ(paths, QStringList({"mail\\a.nsf", "mail\\b.nsf"}));
    EXPECT_EQ(names, QStringList({"a.nsf", "b.nsf"}));

    // A database that cannot be opened is left out of both lists.
    notesrt::faults::inject(QStringLiteral("LNDatabase::Open"), LNERR_DATABASE_LOCKED, QStringLiteral("mail\\a.nsf"));
    QStringList paths2, names2;
    // With a.nsf failing to open, both lists lose that entry together, so paths and names stay
    // aligned by index.
    EXPECT_EQ(source.ListServerDatabases(QStringLiteral("CN=Mail01/O=Acme"), paths2, names2), 1);
    EXPECT_EQ(paths2, QStringList({"mail\\b.nsf"}));
    EXPECT_EQ(names2, QStringList({"b.nsf"}));
}

TEST_F(Servers, EmptyUnknownAndStopped)
{
    MakeTestSite(QStringLiteral("edge"));
    QStringList paths, names;
    EXPECT_EQ(source.ListServerDatabases(QStringLiteral("CN=Empty/O=Acme"), paths, names), 0);
    EXPECT_EQ(source.GetErrorText(), QStringLiteral("No file found in selected server"));

    EXPECT_EQ(source.ListServerDatabases(QStringLiteral("CN=Nowhere/O=Acme"), paths, names), 0);
    EXPECT_EQ(source.GetErrorText(), NotesErrorText(LNERR_SERVER_NOT_FOUND));

    source.RequestStop();
    // The lists are reused from the failed calls, so the final emptiness check also shows that
    // those calls added nothing.
    EXPECT_EQ(source.ListServerDatabases(QStringLiteral("CN=Mail01/O=Acme"), paths, names), 1);
    EXPECT_TRUE(paths.isEmpty() && names.isEmpty());
}
