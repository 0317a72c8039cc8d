/*
 * Builds a database with one document holding four attachments and one document holding none, then
 * reads them back through LNDocument::GetAttachments and LNAttachment::Detach. The attachments
 * cover a UTF-8 name, an empty file, a name with a parent-directory part, and a file of just over
 * 3 MiB. Detach is checked to write the exact bytes, to replace an existing file, and to leave no
 * file behind when writing or reading fails.
 */
#include "notes_test_support.h"

#include <QFile>

using namespace notesrt;

class AttachmentTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        // 3 * 1024 * 1024 + 17 = 3145745 bytes, filled with a pattern that varies with the index
        // so that shifted or cut bytes would not compare equal.
        big.resize(3 * 1024 * 1024 + 17);
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char((i * 131) >> 3);
        DatabaseBuilder b(path("att.nsf"));
        DocumentSpec doc;
        doc.attachments = {{"report.pdf", "%PDF-1.4"},
                           {"Gr\xc3\xbc\xc3\x9f" "e.txt", QByteArray()},
                           {"../evil.txt", "x"},
                           {"big.bin", big}};
        id = b.addDocument(doc);
        plainId = b.addDocument(DocumentSpec{});
        b.finish();
        db = openLocal(QStringLiteral("att.nsf"));
    }

    // Also checks the call order: a null output is refused, and a document that is not yet open is
    // refused before Open(0) succeeds. EXPECT is used so a list is still returned when a check
    // fails.
    LNAttachmentArray attachments(NOTEID note)
    {
        LNDocument doc;
        EXPECT_EQ(db.GetDocument(note, &doc), LNNOERROR);
        EXPECT_EQ(doc.GetAttachments(nullptr), LNERR_INVALID_ARGUMENT);
        LNAttachmentArray list;
        EXPECT_EQ(doc.GetAttachments(&list), LNERR_NOTE_NOT_OPEN);
        doc.Open(0);
        EXPECT_EQ(doc.GetAttachments(&list), LNNOERROR);
        return list;
    }

    static QByteArray readFile(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QByteArray big;
    NOTEID id = 0, plainId = 0;
    LNDatabase db;
};

TEST_F(AttachmentTest, NamesAsStoredSizesAndBytes)
{
    LNAttachmentArray list = attachments(id);
    ASSERT_EQ(list.GetCount(), 4);
    const QByteArray names[] = {"report.pdf", "Gr\xc3\xbc\xc3\x9f" "e.txt", "../evil.txt", "big.bin"};
    const QByteArray contents[] = {"%PDF-1.4", "", "x", big};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Names come back byte for byte as stored, "../evil.txt" included.
        EXPECT_EQ(list[i].GetAttachmentName().bytes(), names[i]);
        EXPECT_EQ(list[i].GetFileSize(), contents[i].size());
        // Each attachment is detached to outN, so none of the stored names is ever used as a path.
        const QString target = path(QStringLiteral("out%1").arg(i));
        ASSERT_EQ(list[i].Detach(ln(target)), LNNOERROR);
        EXPECT_EQ(readFile(target), contents[i]);
    }
    EXPECT_EQ(attachments(plainId).GetCount(), 0);
}

TEST_F(AttachmentTest, DetachReplacesAFileAndLeavesNothingOnFailure)
{
    LNAttachmentArray list = attachments(id);
    const QString target = path(QStringLiteral("report.pdf"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and longer content");
    old.close();
    ASSERT_EQ(list[0].Detach(ln(target)), LNNOERROR);
    EXPECT_EQ(readFile(target), QByteArray("%PDF-1.4"));

    // A target whose folder does not exist gives LNERR_FILE_WRITE.
    EXPECT_EQ(list[3].Detach(ln(path(QStringLiteral("no/such/folder/big.bin")))), LNERR_FILE_WRITE);
    // Injects a read failure into Detach for this note, so the next Detach to a writable path
    // fails with that status.
    faults::inject(QStringLiteral("LNAttachment::Detach"), LNERR_READ_FAILED, QString(), id);
    EXPECT_EQ(list[3].Detach(ln(path(QStringLiteral("big.bin")))), LNERR_READ_FAILED);
    // No partial file may be left behind after the failed detach.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("big.bin"))));
    // Index 4 is one past the end and gives a null attachment rather than an error.
    EXPECT_TRUE(list[4].IsNull());
}
