/*
 * Tests how opening and reading a database report damaged, foreign, locked and faulted files.
 * goodDatabase builds good.nsf with 200 documents and an inbox folder and returns its bytes. The
 * other cases copy those bytes, cut them, overwrite them or change them with SQL through
 * RunSqlOnNsf. openStatus calls GetDatabase and then Open and returns the first nonzero status.
 * Further tests hold a write lock through sqlite3, inject faults keyed by call name, file and
 * note, and read the shared handle from a worker thread that has its own thread session.
 */
#include "notes_test_support.h"
#include "nsf_sql.h"

#include <QFile>

#include <sqlite3.h>

#include <thread>

using namespace notesrt;

class BadFileTest : public NotesTest {
protected:
    // A failed ASSERT here returns only from this helper, not from the test.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope.
        f.write(bytes);
    }
    QByteArray goodDatabase()
    {
        DatabaseBuilder b(path("good.nsf"));
        for (int i = 0; i < 200; ++i)
            b.addDocument(DocumentSpec{{ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("x").repeated(500))}, {}, {}, {}, {}});
        b.addViewFolder(QStringLiteral("($Inbox)"), true);
        b.finish();
        QFile f(path("good.nsf"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    LNSTATUS openStatus(const QString &name)
    {
        LNDatabase db;
        const LNSTATUS status = session.GetDatabase(ln(path(name)), &db);
        // A GetDatabase failure is returned as it is; Open runs only after a successful
        // GetDatabase.
        return status ? status : db.Open();
    }
    void sql(const QString &name, const char *statement) { ferrytest::RunSqlOnNsf(path(name), statement); }
};

TEST_F(BadFileTest, EachBadFileGivesItsStatus)
{
    const QByteArray good = goodDatabase();
    write("empty.nsf", QByteArray());
    write("text.nsf", "This is a plain text file and no database at all, long enough to have a header.");
    // Keeps the first third of the bytes.
    write("truncated.nsf", good.left(good.size() / 3));
    QByteArray damaged = good;
    // Overwrites bytes 100 through 16383, stopping early if the file is shorter.
    for (qsizetype i = 100; i < 16384 && i < damaged.size(); ++i)
        damaged[i] = char(0xA5);
    write("damaged.nsf", damaged);
    write("other.nsf", QByteArray());
    // The empty file becomes an SQLite file with one table and none of the format's tables.
    sql("other.nsf", "CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    write("newer.nsf", good);
    // A version value of '99' must give LNERR_DATABASE_VERSION.
    sql("newer.nsf", "UPDATE nsf_info SET value = '99' WHERE key = 'version';");

    struct Case {
        const char *name;
        LNSTATUS status;
    } cases[] = {
        {"missing.nsf", LNERR_FILE_NOT_FOUND},   {"empty.nsf", LNERR_NOT_A_DATABASE},
        {"text.nsf", LNERR_NOT_A_DATABASE},      {"truncated.nsf", LNERR_DATABASE_DAMAGED},
        {"damaged.nsf", LNERR_DATABASE_DAMAGED}, {"other.nsf", LNERR_NOT_A_DATABASE},
        {"newer.nsf", LNERR_DATABASE_VERSION},   {"good.nsf", LNNOERROR},
    };
    for (const Case &c : cases)
        EXPECT_EQ(openStatus(QString::fromLatin1(c.name)), c.status) << c.name;

    // With throwing switched on, Open raises LNStatusError, and the status it carries is turned
    // into text to check its message.
    LNSetThrowAllErrorsGlobal(true);
    LNDatabase db;
    session.GetDatabase(ln(path("text.nsf")), &db);
    try {
        db.Open();
        ADD_FAILURE() << "no exception";
    } catch (const LNStatusError &e) {
        char text[512];
        LNGetErrorMessageText(e.GetStatus(), text, 512, nullptr);
        EXPECT_STREQ(text, "File is not a Notes database");
    }
}

TEST_F(BadFileTest, FileWithoutATableOrColumnOfTheFormatIsRefusedAtOpen)
{
    const QByteArray good = goodDatabase();
    const char *const changes[] = {
        "DROP TABLE notes;",
        "DROP TABLE items;",
        "DROP TABLE attachments;",
        "DROP TABLE attachment_data;",
        "DROP TABLE entries;",
        "DROP TABLE mime_streams;",
        "ALTER TABLE attachments RENAME COLUMN size TO bytes;",
        "ALTER TABLE entries RENAME COLUMN category TO text;",
    };
    for (const char *change : changes) {
        // Rewriting from the good bytes on each pass undoes the previous change, so every case
        // lacks exactly one table or column.
        write("lacking.nsf", good);
        sql("lacking.nsf", change);
        EXPECT_EQ(openStatus(QStringLiteral("lacking.nsf")), LNERR_NOT_A_DATABASE) << change;
    }
}

TEST_F(BadFileTest, TruncatedFileFoundWhileReadingGivesAStatus)
{
    const QByteArray good = goodDatabase();
    // Cut off the last pages only: the file opens, the documents at its end are gone.
    write("cut.nsf", good.left(good.size() - 8192 * 3));
    LNDatabase db;
    ASSERT_EQ(session.GetDatabase(ln(path("cut.nsf")), &db), LNNOERROR);
    LNSTATUS status = db.Open();
    // When Open succeeds, the damage must show up while reading documents; the loop keeps the last
    // nonzero status it meets.
    if (status == LNNOERROR) {
        LNSTATUS worst = LNNOERROR;
        // Ids 4, 8, …, 800 are 200 ids, one step for each document built.
        for (NOTEID id = 4; id <= 800; id += 4) {
            LNDocument doc;
            LNSTATUS s = db.GetDocument(id, &doc);
            if (s == LNNOERROR)
                s = doc.Open(0);
            if (s)
                worst = s;
        }
        status = worst;
    }
    // Either status is accepted, depending on where the cut lands.
    EXPECT_TRUE(status == LNERR_DATABASE_DAMAGED || status == LNERR_NOTE_NOT_FOUND) << std::hex << status;
}

TEST_F(BadFileTest, FileLockedByAWriter)
{
    goodDatabase();
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(path("good.nsf").toUtf8().constData(), &writer), SQLITE_OK);
    // The exclusive transaction holds the write lock until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE; UPDATE notes SET size = size + 1;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(openStatus(QStringLiteral("good.nsf")), LNERR_DATABASE_LOCKED);
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    // Once the lock is released, the same file opens normally.
    EXPECT_EQ(openStatus(QStringLiteral("good.nsf")), LNNOERROR);
}

TEST_F(BadFileTest, InjectedFaultsPerCallDatabaseAndNote)
{
    goodDatabase();
    LNDatabase db = openLocal(QStringLiteral("good.nsf"));
    // This fault applies only to Open of note 8 in good.nsf, so note 4 still opens.
    faults::inject(QStringLiteral("LNDocument::Open"), 0xC0DE0001, path("good.nsf"), 8);
    LNDocument a, b;
    ASSERT_EQ(db.GetDocument(4, &a), LNNOERROR);
    ASSERT_EQ(db.GetDocument(8, &b), LNNOERROR);
    EXPECT_EQ(a.Open(0), LNNOERROR);
    EXPECT_EQ(b.Open(0), 0xC0DE0001u);
    // Given with no file or note, this fault applies to the call on any database.
    faults::inject(QStringLiteral("LNDatabase::GetViewFolders"), LNERR_READ_FAILED);
    LNViewFolderArray folders;
    EXPECT_EQ(db.GetViewFolders(&folders), LNERR_READ_FAILED);
    // Keyed to other.nsf, so opening good.nsf is not affected.
    faults::inject(QStringLiteral("LNDatabase::Open"), LNERR_DATABASE_LOCKED, path("other.nsf"));
    EXPECT_EQ(openStatus(QStringLiteral("good.nsf")), LNNOERROR);
    LNSetThrowAllErrorsGlobal(true);
    // The note-8 fault is still in place, and with throwing on it is raised as an exception.
    EXPECT_THROW(b.Open(0), LNStatusError);
    // Clears every injected fault, so note 8 then opens.
    faults::clear();
    EXPECT_EQ(b.Open(0), LNNOERROR);
}

TEST_F(BadFileTest, WorkerThreadsReadTheSharedDatabaseInTurn)
{
    goodDatabase();
    LNDatabase db = openLocal(QStringLiteral("good.nsf"));
    int read = 0;
    LNSTATUS initStatus = 1, termStatus = 1;
    std::thread worker([&] {
        // The worker sets up its own thread session with InitThread before it uses the shared db,
        // and ends it with TermThread.
        LNNotesSession threadSession;
        initStatus = threadSession.InitThread();
        for (NOTEID id = 4; id <= 800; id += 4) {
            LNDocument doc;
            if (db.GetDocument(id, &doc) == LNNOERROR && doc.Open(0) == LNNOERROR && doc.HasItem("Subject"))
                ++read;
        }
        termStatus = threadSession.TermThread();
    });
    worker.join();
    EXPECT_EQ(initStatus, LNNOERROR);
    EXPECT_EQ(termStatus, LNNOERROR);
    // All 200 documents must be read, each with its Subject item.
    EXPECT_EQ(read, 200);
    LNNotesSession unused;
    // TermThread on a session that never called InitThread is refused.
    EXPECT_EQ(unused.TermThread(), LNERR_THREAD_NOT_INITIALIZED);
}
