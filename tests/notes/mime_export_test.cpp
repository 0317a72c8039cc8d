/*
 * Tests that ExportMimeToEml copies a note's MIME stream into EmlFile.Eml in the given folder. It
 * returns 1 only after writing the file. Each test first builds a database with a builder, then
 * opens it through the Notes source. Exports that find no MIME, no note, or a failed read return 0
 * and delete any earlier file. Without an open database handle the file is left alone.
 */
#include "file_bytes.h"
#include "notes_fixture.h"
#include "test_site.h"

#include <QFile>

namespace {

// Builds a message of exactly size bytes: the headers, then letters chosen by position. The
// headers are 65 bytes long, so the first filler letter is 'a' + 65 % 26, which is 'n'.
QByteArray MimeMessage(int size)
{
    QByteArray message = "From: ann@corp.example\r\nSubject: Hi\r\nContent-Type: text/plain\r\n\r\n";
    while (message.size() < size)
        message += char('a' + message.size() % 26);
    // Cuts the text when size is smaller than the headers, so the result never exceeds size.
    message.truncate(size);
    return message;
}

} // namespace

class MimeExport : public NotesFixture
{
protected:
    // A database with one MIME note and one plain note, opened as the current one.
    void OpenDatabase(const QString &databasePath, const QString &server = QString(),
                      const QString &filePath = QString())
    {
        // The builder writes to filePath when one is given, but the source opens databasePath on
        // the server. This lets a server-relative path name a file placed elsewhere.
        notesrt::DatabaseBuilder builder(filePath.isEmpty() ? databasePath : filePath);
        notesrt::DocumentSpec mime;
        mime.mimeStream = message;
        mimeNote = builder.addDocument(mime);
        plainNote = builder.addDocument(Doc({TextItem("Subject", "plain")}));
        builder.finish();
        QStringList folders;
        ASSERT_EQ(source.OpenNsfAndListFolders(databasePath, server, folders, 1, 2), 1)
            << source.GetErrorText().toStdString();
        // ExportMimeToEml needs this handle; WithoutHandleNothingIsTouched checks the case where
        // it is missing.
        ASSERT_EQ(source.m_bDbHandleOpen, 1);
    }

    void SetUp() override
    {
        NotesFixture::SetUp();
        folder = ferrytest::sandboxFolder() + QStringLiteral("/work/");
        QDir().mkpath(folder);
        eml = folder + QStringLiteral("EmlFile.Eml");
    }

    // One fixed 1000-byte message for every test, compared byte for byte after export.
    const QByteArray message = MimeMessage(1000);
    NOTEID mimeNote = 0;
    NOTEID plainNote = 0;
    QString folder;
    QString eml;
};

TEST_F(MimeExport, WritesTheStreamByteForByte)
{
    // A name with non-ASCII letters checks that the database path survives the conversion to a
    // Notes string.
    OpenDatabase(NewDatabasePath(QStringLiteral("Zoë Ångström.nsf")));
    EXPECT_EQ(source.ExportMimeToEml(mimeNote, folder), 1);
    EXPECT_EQ(ReadFile(eml), message);
    EXPECT_EQ(source.ExportMimeToEml(mimeNote, QString()), 0); // no work folder: nothing written
}

TEST_F(MimeExport, NoMimeNoFileAndStaleFilesGo)
{
    OpenDatabase(NewDatabasePath());
    WriteFile(eml, "stale");
    EXPECT_EQ(source.ExportMimeToEml(plainNote, folder), 0);
    EXPECT_FALSE(QFile::exists(eml));

    WriteFile(eml, "stale");
    EXPECT_EQ(source.ExportMimeToEml(9999, folder), 0); // no such note
    EXPECT_FALSE(QFile::exists(eml));
}

TEST_F(MimeExport, FailedReadIsNoExport)
{
    OpenDatabase(NewDatabasePath());
    notesrt::faults::inject(QStringLiteral("ReadMimeStream"), 0x0241);
    EXPECT_EQ(source.ExportMimeToEml(mimeNote, folder), 0);
    EXPECT_FALSE(QFile::exists(eml));
}

TEST_F(MimeExport, WithoutHandleNothingIsTouched)
{
    WriteFile(eml, "kept");
    EXPECT_EQ(source.ExportMimeToEml(4, folder), 0);
    EXPECT_EQ(ReadFile(eml), QByteArray("kept"));
}

TEST_F(MimeExport, ServerDatabaseIsTheOneOfTheServer)
{
    const QString site = MakeTestSite(QStringLiteral("mime"));
    // A local file with the same relative path holds other content.
    QDir::setCurrent(ferrytest::sandboxFolder());
    QDir().mkpath(QStringLiteral("mail"));
    {
        notesrt::DatabaseBuilder other(QStringLiteral("mail/c.nsf"));
        notesrt::DocumentSpec spec;
        spec.mimeStream = "From: other\r\n\r\nother";
        other.addDocument(spec);
        other.finish();
    }
    OpenDatabase(QStringLiteral("mail\\c.nsf"), QStringLiteral("CN=Mail01/O=Acme"),
                 site + QStringLiteral("/mail01/mail/c.nsf"));
    EXPECT_EQ(source.ExportMimeToEml(mimeNote, folder), 1);
    // Matching message, not the decoy's text, proves the server's copy was read.
    EXPECT_EQ(ReadFile(eml), message);
}
