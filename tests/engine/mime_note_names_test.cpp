// The names of a MIME note arrive with their letters in every saving mode, as
// pffexport and readpst read the PST file back: 8-bit header text that names no
// charset and is not UTF-8 is read as Windows-1252 (its typographic quotes and
// euro sign, not control characters) where the message is imported whole
// (saving modes 2 and 3), each such header a loss naming it; and an attachment
// of the table whose name differs from its MIME part's only in letter case or
// Unicode normalisation, or whose part's name GMime cut at an encoded NUL,
// arrives once, the cut name giving way to the table's.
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

const QByteArray kReport = "%PDF-1.4\n% report\n%%EOF\n";
const QByteArray kSums = "sums\r\n1;2;3\r\n";
const QByteArray kZero = QByteArrayLiteral("cut at\0 a NUL");
const QString kNfd = QStringLiteral("U\u0308bersicht.txt");

QByteArray attachmentPart(const QByteArray &disposition, const QByteArray &bytes)
{
    return "--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; " + disposition
        + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + bytes.toBase64() + "\r\n";
}

} // namespace

TEST(MimeNoteNames, HeaderTextAndAttachmentNamesArriveWithTheirLettersInEverySavingMode)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/mime-names.nsf");
    {
        notesrt::DocumentSpec note = ferrytest::Doc(
            {TextItem("Form", QStringLiteral("Memo")), TextItem("Subject", QStringLiteral("Preis 100 € für Grüße")),
             TextItem("From", QStringLiteral("CN=Jürgen Müller/O=Acme")),
             TextItem("INetFrom", QStringLiteral("juergen@acme.example")), TextItem("SendTo", QStringLiteral("bo@acme.example"))},
            {{"report.pdf", kReport}, {"\xc3\x9c" "bersicht.txt", kSums}, {QByteArray("ab\0cd.txt", 9), kZero}});
        note.mimeStream = "From: J\xfcrgen \x93Jay\x94 M\xfcller <juergen@acme.example>\r\nTo: bo@acme.example\r\n"
                          "Subject: Preis 100 \x80 f\xfcr Gr\xfc\xdf" "e\r\nDate: Mon, 03 May 2021 10:00:00 +0000\r\n"
                          "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                          "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSee the files.\r\n"
            + attachmentPart("filename=\"Report.PDF\"", kReport) + attachmentPart("filename=\"" + kNfd.toUtf8() + "\"", kSums)
            + attachmentPart("filename*=utf-8''ab%00cd.txt", kZero) + "--b--\r\n";
        notesrt::DatabaseBuilder builder(dbPath);
        const NOTEID id = builder.addDocument(note);
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, {notesrt::EntrySpec::document(id)});
        builder.finish();
    }
    for (const int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        const bool whole = mode != 1; // the message imported whole
        const QString work = freshFolder(QStringLiteral("mime-names-%1").arg(mode));
        const PstJobOutcome job =
            RunPstJob(dbPath, work, QStringLiteral("NAMES"), mode, [](FrameProbe &frame) { frame.SetSaveMails(1); },
                      {QStringLiteral("($Inbox)\\")});
        EXPECT_EQ(job.saved, 1);
        EXPECT_EQ(job.savedWithLoss, whole ? 1 : 0);

        const QString pst = work + QStringLiteral("/NAMES.pst");
        const QList<ExportedItem> items = exportItems(pst, work);
        const ExportedItem *mail = itemWithSubject(items, QStringLiteral("Preis 100 € für Grüße"));
        ASSERT_NE(mail, nullptr);
        // Each file once: the message's name where the names are alike, the
        // table's where the message's was cut.
        EXPECT_EQ(mail->attachments, (QMultiMap<QString, QByteArray>{{whole ? QStringLiteral("Report.PDF") : QStringLiteral("report.pdf"), kReport},
                                                                    {whole ? kNfd : QStringLiteral("Übersicht.txt"), kSums},
                                                                    {QStringLiteral("abcd.txt"), kZero}}));
        if (whole) {
            EXPECT_EQ(mail->field(QStringLiteral("Sender name")), QStringLiteral("Jürgen “Jay” Müller"));
            const QString headers = mail->values.text(0x007D001F).value_or(QString());
            EXPECT_TRUE(headers.contains(QStringLiteral("Subject: Preis 100 € für Grüße"))) << headers.toStdString();
            EXPECT_TRUE(headers.contains(QStringLiteral("From: Jürgen “Jay” Müller"))) << headers.toStdString();
        }
        const QByteArray inbox = readpst(pst, work).filesEndingIn(QStringLiteral("Inbox/mbox"));
        EXPECT_EQ(inbox.count("filename="), 3) << inbox.toStdString();
        EXPECT_FALSE(inbox.contains("\xc2\x93")) << inbox.toStdString(); // no U+0093 where a quote stands
        if (whole) {
            EXPECT_TRUE(inbox.contains("Subject: Preis 100 \xe2\x82\xac f\xc3\xbcr Gr\xc3\xbc\xc3\x9f" "e")) << inbox.toStdString();
        }
    }
    EXPECT_TRUE(profiles().isEmpty());
}
