/*
 * Tests how a notes session finds servers through a site file in the folder named by
 * FERRYMAIL_SITE. Server names come back in file order, and each server maps to a folder under the
 * site. A database path must stay inside its server's folder, whether it goes through the session,
 * through the C API or past a planted site file. SetUp writes the site and sets the variable
 * before any session call. TearDown unsets it so later tests see no site.
 */
#include "notes_test_support.h"

#include "planted_fifo_watch.h"
#include "planted_files.h"
#include "platform/notes/notes_c_api.h"

#include <QDir>
#include <QFile>

using namespace notesrt;

class SiteTest : public NotesTest {
protected:
    // Layout: mail01's folder holds mail/jdoe.nsf, mail/asmith.NSF with an upper-case suffix,
    // names.nsf, the template mail9.ntf, a file link to outside/secret.nsf and a folder link to
    // outside. The Apps folder stays empty.
    void SetUp() override
    {
        NotesTest::SetUp();
        site = path("site");
        QDir().mkpath(site + "/servers/mail01/mail");
        QDir().mkpath(site + "/servers/apps");
        QDir().mkpath(path("outside"));
        // The servers appear in the order GetServerNames must return them, and each folder is
        // relative to the site folder.
        writeFile(site + "/site.json",
                  R"({"format": 1, "servers": [{"name": "CN=Mail01/O=Acme", "folder": "servers/mail01"},
                                  {"name": "Apps/Acme", "folder": "servers/apps"}]})");
        build(site + "/servers/mail01/mail/jdoe.nsf", QStringLiteral("John"));
        build(site + "/servers/mail01/mail/asmith.NSF", QStringLiteral("Ann"));
        build(site + "/servers/mail01/names.nsf", QStringLiteral("Directory"));
        // A template, which the LNDBLIST_DATABASES listing in the first test leaves out.
        build(site + "/servers/mail01/mail9.ntf", QStringLiteral("Template"));
        build(path("outside/secret.nsf"), QStringLiteral("Secret"));
        // Both links lead out of the server folder: listings must skip them, and opens through
        // them must fail.
        QFile::link(path("outside/secret.nsf"), site + "/servers/mail01/mail/link.nsf");
        QFile::link(path("outside"), site + "/servers/mail01/out");
        qputenv("FERRYMAIL_SITE", site.toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("FERRYMAIL_SITE");
        NotesTest::TearDown();
    }

    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static void build(const QString &file, const QString &title)
    {
        DatabaseBuilder b(file, title);
        b.finish();
    }

    // Looks up the database, then opens it, stopping at the first failing status. The title is
    // read only when both steps succeed and a pointer was given. An empty server makes it a local
    // open by file path.
    LNSTATUS open(const QString &server, const QString &dbPath, QString *title = nullptr)
    {
        LNDatabase db;
        LNSTATUS status = session.GetDatabase(ln(dbPath), &db, ln(server));
        if (status == LNNOERROR)
            status = db.Open();
        if (status == LNNOERROR && title)
            *title = qs(db.GetTitle());
        return status;
    }

    QString site;
};

TEST_F(SiteTest, ServersInOrderAndTheirDatabases)
{
    LNText names;
    ASSERT_EQ(session.GetServerNames(&names), LNNOERROR);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_EQ(qs(names[0]), QStringLiteral("CN=Mail01/O=Acme"));
    EXPECT_EQ(qs(names[1]), QStringLiteral("Apps/Acme"));

    LNDatabaseArray dbs;
    // With subfolders the listing descends into mail, gives backslash-separated paths in path
    // order, and matches the suffix regardless of case (asmith.NSF).
    ASSERT_EQ(session.GetDatabases(&dbs, "CN=Mail01/O=Acme", "", LNDBLIST_DATABASES | LNDBLIST_SUBFOLDERS), LNNOERROR);
    QStringList paths, files;
    for (LNINT i = 0; i < dbs.GetCount(); ++i) {
        paths << qs(dbs[i].GetFilePath());
        files << qs(dbs[i].GetFileName());
    }
    EXPECT_EQ(paths, (QStringList{"mail\\asmith.NSF", "mail\\jdoe.nsf", "names.nsf"}));  // never the links out
    EXPECT_EQ(files, (QStringList{"asmith.NSF", "jdoe.nsf", "names.nsf"}));
    // A spelling of the server without CN= and O= finds the same server. Without
    // LNDBLIST_SUBFOLDERS only names.nsf at the top is listed, so the count is 1.
    ASSERT_EQ(session.GetDatabases(&dbs, "Mail01/Acme", "", LNDBLIST_DATABASES), LNNOERROR);
    EXPECT_EQ(dbs.GetCount(), 1);
    // The empty Apps folder lists nothing yet still succeeds; only an unknown server name fails.
    ASSERT_EQ(session.GetDatabases(&dbs, "Apps/Acme", "", 5), LNNOERROR);
    EXPECT_EQ(dbs.GetCount(), 0);
    EXPECT_EQ(session.GetDatabases(&dbs, "Nobody/Acme", "", 5), LNERR_SERVER_NOT_FOUND);
}

TEST_F(SiteTest, ServerPathsStayInsideTheServerFolder)
{
    // Server names match regardless of case, and either separator is accepted. Any '..', a leading
    // separator, a drive letter, an empty segment from a doubled backslash, or a link out of the
    // folder is refused as outside the server. That holds even where '..' would land back inside,
    // as with mail\..\names.nsf.
    struct Case {
        const char *server;
        const char *path;
        LNSTATUS status;
    } cases[] = {
        {"CN=Mail01/O=Acme", "mail\\jdoe.nsf", LNNOERROR},
        {"mail01/acme", "mail/jdoe.nsf", LNNOERROR},
        {"Mail01/Acme", "mail\\none.nsf", LNERR_FILE_NOT_FOUND},
        {"Mail01/Acme", "..\\..\\outside\\secret.nsf", LNERR_PATH_OUTSIDE_SERVER},
        {"Mail01/Acme", "mail\\..\\names.nsf", LNERR_PATH_OUTSIDE_SERVER},
        {"Mail01/Acme", "\\etc\\passwd", LNERR_PATH_OUTSIDE_SERVER},
        {"Mail01/Acme", "/etc/passwd", LNERR_PATH_OUTSIDE_SERVER},
        {"Mail01/Acme", "C:\\names.nsf", LNERR_PATH_OUTSIDE_SERVER},
        {"Mail01/Acme", "mail\\\\jdoe.nsf", LNERR_PATH_OUTSIDE_SERVER},
        {"Mail01/Acme", "mail\\link.nsf", LNERR_PATH_OUTSIDE_SERVER},
        {"Mail01/Acme", "out\\secret.nsf", LNERR_PATH_OUTSIDE_SERVER},
        {"Other/Acme", "mail\\jdoe.nsf", LNERR_SERVER_NOT_FOUND},
    };
    // Server and path go into the failure message, so a failing case can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(open(QString::fromLatin1(c.server), QString::fromLatin1(c.path)), c.status) << c.server << " " << c.path;
    QString title;
    // The title shows which file actually opened.
    ASSERT_EQ(open(QStringLiteral("Mail01/Acme"), QStringLiteral("mail\\jdoe.nsf"), &title), LNNOERROR);
    EXPECT_EQ(title, QStringLiteral("John"));
}

TEST_F(SiteTest, CApiOpensServerDatabasesTheSameWay)
{
    // The C API takes server and path as one string joined by '!!' and must keep the same
    // containment. It reports each refused path as ERR_DATABASE_OPEN. InitProcess and TermProcess
    // bracket the calls.
    ASSERT_EQ(notesapi::InitProcess(0, nullptr), notesapi::NOERROR);
    notesapi::DBHANDLE h = 0;
    EXPECT_EQ(notesapi::OpenDatabase("Mail01/Acme!!mail\\jdoe.nsf", &h), notesapi::NOERROR);
    notesapi::CloseDatabase(h);
    EXPECT_EQ(notesapi::OpenDatabase("Mail01/Acme!!..\\..\\outside\\secret.nsf", &h), notesapi::ERR_DATABASE_OPEN);
    EXPECT_EQ(notesapi::OpenDatabase("Mail01/Acme!!mail\\link.nsf", &h), notesapi::ERR_DATABASE_OPEN);
    notesapi::TermProcess();
}

TEST_F(SiteTest, MissingOrBrokenSiteFile)
{
    // Unparseable JSON, a folder that leaves the site, and a missing file all give the same
    // LNERR_SITE_UNREADABLE.
    writeFile(site + "/site.json", "{ not json");
    LNText names;
    EXPECT_EQ(session.GetServerNames(&names), LNERR_SITE_UNREADABLE);
    writeFile(site + "/site.json", R"({"servers": [{"name": "X", "folder": "../outside"}]})");
    EXPECT_EQ(session.GetServerNames(&names), LNERR_SITE_UNREADABLE);
    QFile::remove(site + "/site.json");
    EXPECT_EQ(session.GetServerNames(&names), LNERR_SITE_UNREADABLE);
    // What another process of the user may put under the name is refused at
    // once, never waited for or read on and on.
    const QString outside = path("outside/site.json");
    // A valid site file outside the site, which the planted entries lead to, so a refusal cannot
    // come from its content.
    writeFile(outside, R"({"servers": [{"name": "CN=Mail01/O=Acme", "folder": "servers/mail01"}]})");
    for (const ferrytest::PlantedFile &planted : ferrytest::plantedFiles()) {
        SCOPED_TRACE(planted.name);
        QFile::remove(site + "/site.json");
        ASSERT_TRUE(planted.plant(site + "/site.json", outside));
        LNSTATUS status = LNNOERROR;
        // The check fails unless the lookup returns within 60 seconds.
        EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(60), {site + "/site.json"},
                                          [&] { status = session.GetServerNames(&names); }));
        EXPECT_EQ(status, LNERR_SITE_UNREADABLE);
    }
    // Local databases need no site.
    EXPECT_EQ(open(QString(), path("outside/secret.nsf")), LNNOERROR);
}
