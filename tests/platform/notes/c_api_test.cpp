/*
 * Drives the C-style interface over a small database built in SetUp: one note holding a 1000-byte
 * MIME stream and one plain note with only a Subject. SetUp initialises the process before opening
 * the database, and TearDown closes it before terminating, so every test runs between those two
 * calls. The tests read the stream in 256-byte pieces, check that handles are set to 0 when an
 * open fails, that each kind of database open failure gives the same status with its own text, and
 * that faults injected by call name come back as errors.
 */
#include "notes_test_support.h"

#include "platform/notes/notes_c_api.h"

#include <cstring>

using namespace notesrt;
using namespace notesapi;

namespace {

// Returns exactly size bytes when size exceeds the header, padding the body with a repeating
// a-to-z run; a size at or below the header length returns the header alone.
QByteArray mimeOfSize(int size)
{
    QByteArray head = "From: a@example.com\r\nSubject: s\r\nContent-Type: text/plain\r\n\r\n";
    QByteArray body;
    while (head.size() + body.size() < size)
        body += char('a' + body.size() % 26);
    return head + body;
}

} // namespace

class CApiTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        ASSERT_EQ(InitProcess(0, nullptr), NOERROR);
        mime = mimeOfSize(1000);
        DatabaseBuilder b(path("c.nsf"));
        DocumentSpec doc;
        doc.mimeStream = mime;
        mimeId = b.addDocument(doc);
        plainId = b.addDocument(DocumentSpec{{ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("x"))}, {}, {}, {}, {}});
        b.finish();
        ASSERT_EQ(OpenDatabase(path("c.nsf").toUtf8().constData(), &db), NOERROR);
        ASSERT_NE(db, 0u);
    }
    void TearDown() override
    {
        CloseDatabase(db);
        TermProcess();
        NotesTest::TearDown();
    }

    // The note's stream read as a caller does: pieces of at most 256 bytes.
    QList<int> readStream(NOTEID id, QByteArray *bytes, std::uint32_t flags = 0x31)
    {
        NOTEHANDLE note = 0;
        EXPECT_EQ(OpenNote(db, id, OPEN_RAW_MIME, &note), NOERROR);
        MIMEHANDLE stream = 0;
        // The stream handle stays 0 when this open fails, so the read loop is skipped and only the
        // note is closed.
        OpenMimeStream(note, nullptr, 260, flags, &stream);
        QList<int> pieces;
        if (stream) {
            char buffer[256];
            std::uint32_t length = 0;
            // Reading stops at the first error or at an empty read, so a fault on the first read
            // yields an empty list of pieces.
            while (ReadMimeStream(buffer, &length, 256, stream) == NOERROR && length > 0) {
                pieces << int(length);
                bytes->append(buffer, length);
            }
            CloseMimeStream(stream);
        }
        CloseNote(note);
        return pieces;
    }

    QByteArray mime;
    NOTEID mimeId = 0, plainId = 0;
    DBHANDLE db = 0;
};

TEST_F(CApiTest, MimeStreamInPiecesOf256Bytes)
{
    QByteArray bytes;
    // 1000 bytes in pieces of at most 256: 3 × 256 = 768, leaving 232 for the last read.
    EXPECT_EQ(readStream(mimeId, &bytes), (QList<int>{256, 256, 256, 232}));
    EXPECT_EQ(bytes, mime);
    QByteArray body;
    readStream(mimeId, &body, MIME_STREAM_OPEN_READ);  // without the header
    EXPECT_EQ(body, mime.mid(mime.indexOf("\r\n\r\n") + 4));
}

TEST_F(CApiTest, MimeTests)
{
    NOTEHANDLE note = 0;
    ASSERT_EQ(OpenNote(db, mimeId, OPEN_RAW_MIME, &note), NOERROR);
    EXPECT_TRUE(NoteHasMime(note));
    EXPECT_TRUE(NoteHasMimePart(note));
    CloseNote(note);
    ASSERT_EQ(OpenNote(db, plainId, OPEN_RAW_MIME, &note), NOERROR);
    EXPECT_FALSE(NoteHasMime(note));
    // Preset to a nonzero value to prove that the failed open writes 0 back.
    MIMEHANDLE stream = 99;
    EXPECT_EQ(OpenMimeStream(note, nullptr, 260, 0x31, &stream), ERR_NO_MIME);
    EXPECT_EQ(stream, 0u);
    CloseNote(note);
    EXPECT_EQ(OpenNote(db, 4444, 0, &note), ERR_NOTE_NOT_FOUND);
    EXPECT_EQ(note, 0u);
    EXPECT_EQ(OpenNote(12345, mimeId, 0, &note), ERR_INVALID_HANDLE);
    EXPECT_EQ(CloseNote(note), ERR_INVALID_HANDLE);
}

TEST_F(CApiTest, EveryOpenFailureIs535WithAText)
{
    QFile junk(path("junk.nsf"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    for (const QString &p : {path("missing.nsf"), path("junk.nsf"), QStringLiteral("NoSuchServer!!mail\\a.nsf"),
                             QString()}) {
        // Preset to 7 for the same reason: each failing open must reset the handle to 0.
        DBHANDLE h = 7;
        EXPECT_EQ(OpenDatabase(p.toUtf8().constData(), &h), ERR_DATABASE_OPEN) << p.toStdString();
        EXPECT_EQ(h, 0u);
    }
    char text[200];
    EXPECT_GT(GetErrorText(ERR_DATABASE_OPEN, text, 200), 20);
    for (STATUS s : {ERR_NOT_INITIALIZED, ERR_INVALID_HANDLE, ERR_INVALID_ARGUMENT, ERR_NOTE_NOT_FOUND, ERR_NOTE_READ,
                     ERR_NO_MIME, ERR_MIME_READ})
        EXPECT_NE(std::string(text, GetErrorText(s, text, 200)).rfind("Notes error", 0), 0u) << s;
}

TEST_F(CApiTest, InjectedFaults)
{
    faults::inject(QStringLiteral("ReadMimeStream"), 0x0241, QString(), mimeId);
    QByteArray bytes;
    // The fault is keyed to mimeId, so the very first read fails and no piece is collected.
    EXPECT_TRUE(readStream(mimeId, &bytes).isEmpty());
    faults::clear();
    faults::inject(QStringLiteral("OpenDatabase"), ERR_DATABASE_OPEN, path("c.nsf"));
    DBHANDLE h = 0;
    EXPECT_EQ(OpenDatabase(path("c.nsf").toUtf8().constData(), &h), ERR_DATABASE_OPEN);
}
