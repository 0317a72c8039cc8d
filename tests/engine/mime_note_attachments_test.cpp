// A MIME note keeps every attachment of its attachment table and of its MIME
// stream: one that only one of them carries arrives in every saving mode, byte
// for byte, and one that both carry arrives once, as pffexport and readpst read
// the PST file back.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "pst_job_frame.h"
#include "pst_readback.h"

#include "notes_document_specs.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace enginetest;
using ferrytest::TextItem;

namespace {

// kStreamOnly is built with QByteArrayLiteral so that its embedded NUL stays in the bytes; the
// constructor from a plain C string used for the other two would stop at the NUL.
const QByteArray kTableOnly = "only in the attachment table\r\n\x01\x02\xff";
const QByteArray kBoth = "%PDF-1.4\n% in the stream and the table\n%%EOF\n";
const QByteArray kStreamOnly = QByteArrayLiteral("only in the MIME stream\r\n\x00\x80\xff");

// Builds a Memo whose table attachments are `table` and whose MIME stream is fixed headers
// followed directly by `stream`, so `stream` must begin with its own Content-Type header and blank
// line.
notesrt::DocumentSpec mimeNote(const QString &subject, const QByteArray &stream, const QList<notesrt::AttachmentSpec> &table)
{
    notesrt::DocumentSpec note = ferrytest::Doc(
        {TextItem("Form", QStringLiteral("Memo")), TextItem("Subject", subject),
         TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")), TextItem("INetFrom", QStringLiteral("ann@acme.example")),
         TextItem("SendTo", QStringLiteral("bo@acme.example"))},
        table);
    note.mimeStream = "From: Ann Lee <ann@acme.example>\r\nTo: bo@acme.example\r\nSubject: " + subject.toUtf8()
        + "\r\nDate: Mon, 03 May 2021 10:00:00 +0000\r\nMIME-Version: 1.0\r\n" + stream;
    return note;
}

} // namespace

TEST(MimeNoteAttachments, EveryAttachmentOfTheTableAndTheStreamArrivesOnceInEverySavingMode)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/mime-attachments.nsf");
    {
        notesrt::DatabaseBuilder builder(dbPath);
        // The stream is one text/plain part, so table-only.txt exists only in the attachment
        // table.
        const NOTEID tableOnly = builder.addDocument(
            mimeNote(QStringLiteral("Table only"), "Content-Type: text/plain; charset=utf-8\r\n\r\nSee the file.\r\n",
                     {{"table-only.txt", kTableOnly}}));
        // both.pdf is both a base64 part of the stream and an entry of the table, and the table
        // also holds table-only.txt; the check below expects each file once.
        const NOTEID both = builder.addDocument(mimeNote(
            QStringLiteral("Stream and table"),
            "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
            "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSee the files.\r\n"
            "--b\r\nContent-Type: application/pdf; name=\"both.pdf\"\r\n"
            "Content-Disposition: attachment; filename=\"both.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                + kBoth.toBase64() + "\r\n--b--\r\n",
            {{"both.pdf", kBoth}, {"table-only.txt", kTableOnly}}));
        // The table is empty, so stream-only.bin, with its NUL and high bytes, can only come from
        // decoding the base64 part.
        const NOTEID streamOnly = builder.addDocument(mimeNote(
            QStringLiteral("Stream only"),
            "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
            "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSee the file.\r\n"
            "--b\r\nContent-Type: application/octet-stream; name=\"stream-only.bin\"\r\n"
            "Content-Disposition: attachment; filename=\"stream-only.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                + kStreamOnly.toBase64() + "\r\n--b--\r\n",
            {}));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {notesrt::EntrySpec::document(tableOnly), notesrt::EntrySpec::document(both),
                               notesrt::EntrySpec::document(streamOnly)});
        // The database is finished inside its own scope, before any job opens dbPath.
        builder.finish();
    }
    // Each saving mode gets a folder of its own, and SCOPED_TRACE tags every failure below with
    // the mode that produced it.
    for (const int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        const QString work = freshFolder(QStringLiteral("mime-attachments-%1").arg(mode));
        // Only the inbox is selected, and only mails are saved; the PST file takes the name
        // "MIME", hence MIME.pst below.
        const PstJobOutcome job =
            RunPstJob(dbPath, work, QStringLiteral("MIME"), mode, [](FrameProbe &frame) { frame.SetSaveMails(1); },
                      {QStringLiteral("($Inbox)\\")});
        EXPECT_EQ(job.saved, 3);
        EXPECT_EQ(job.savedWithLoss, 0);

        const QString pst = work + QStringLiteral("/MIME.pst");
        // These are the items as pffexport reads them back from the PST file.
        const QList<ExportedItem> items = exportItems(pst, work);
        const ExportedItem *tableOnly = itemWithSubject(items, QStringLiteral("Table only"));
        ASSERT_NE(tableOnly, nullptr);
        // QMultiMap equality compares names and bytes exactly, so an attachment written twice
        // shows up as a second entry and fails the check.
        EXPECT_EQ(tableOnly->attachments, (QMultiMap<QString, QByteArray>{{"table-only.txt", kTableOnly}}));
        const ExportedItem *both = itemWithSubject(items, QStringLiteral("Stream and table"));
        ASSERT_NE(both, nullptr);
        EXPECT_EQ(both->attachments, (QMultiMap<QString, QByteArray>{{"both.pdf", kBoth}, {"table-only.txt", kTableOnly}}));
        const ExportedItem *streamOnly = itemWithSubject(items, QStringLiteral("Stream only"));
        ASSERT_NE(streamOnly, nullptr);
        EXPECT_EQ(streamOnly->attachments, (QMultiMap<QString, QByteArray>{{"stream-only.bin", kStreamOnly}}));

        // readpst names each attachment once in its mail; none is there twice.
        const QByteArray inbox = readpst(pst, work).filesEndingIn(QStringLiteral("Inbox/mbox"));
        // The count is 2 because table-only.txt belongs to two mails, "Table only" and "Stream and
        // table", once in each.
        EXPECT_EQ(inbox.count("filename=\"table-only.txt\""), 2) << inbox.toStdString();
        EXPECT_EQ(inbox.count("filename=\"both.pdf\""), 1) << inbox.toStdString();
        EXPECT_EQ(inbox.count("filename=\"stream-only.bin\""), 1) << inbox.toStdString();
    }
    // Checked once after the loop, so anything left in profiles() by any of the three jobs fails
    // the test.
    EXPECT_TRUE(profiles().isEmpty());
}
