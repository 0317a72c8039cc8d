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

// A memo from Ann to Bo whose MIME stream is `body` under Ann's headers.
notesrt::DocumentSpec annsMemo(const QString &subject, const QByteArray &body)
{
    notesrt::DocumentSpec memo = ferrytest::Doc(
        {TextItem("Form", QStringLiteral("Memo")), TextItem("Subject", subject),
         TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")), TextItem("SendTo", QStringLiteral("bo@acme.example"))});
    memo.mimeStream = "From: ann@acme.example\r\nTo: bo@acme.example\r\nSubject: " + subject.toUtf8()
        + "\r\nDate: Mon, 03 May 2021 10:00:00 +0000\r\nMIME-Version: 1.0\r\n" + body;
    return memo;
}

// Ann's memo of a text part followed by `parts`.
notesrt::DocumentSpec annsMemoOfParts(const QString &subject, const QByteArray &parts)
{
    return annsMemo(subject, "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                             "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSee the files.\r\n"
                        + parts + "--b--\r\n");
}

// Ann's memo of one part only: the report, attached under `disposition`.
notesrt::DocumentSpec annsMemoOfOnePart(const QString &subject, const QByteArray &disposition)
{
    return annsMemo(subject, "Content-Type: application/pdf\r\nContent-Disposition: attachment; " + disposition
                        + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + kReport.toBase64() + "\r\n");
}

// A database at `dbPath` whose inbox holds `documents`.
void writeInbox(const QString &dbPath, const QList<notesrt::DocumentSpec> &documents)
{
    notesrt::DatabaseBuilder builder(dbPath);
    QList<notesrt::EntrySpec> entries;
    for (const notesrt::DocumentSpec &document : documents)
        entries << notesrt::EntrySpec::document(builder.addDocument(document));
    builder.addViewFolder(QStringLiteral("($Inbox)"), true, entries);
    builder.finish();
}

// Runs a mail job of saving mode `mode` over the inbox into the PST file `name`.
PstJobOutcome runInboxJob(const QString &dbPath, const QString &work, const QString &name, int mode)
{
    return RunPstJob(dbPath, work, name, mode, [](FrameProbe &frame) { frame.SetSaveMails(1); },
                     {QStringLiteral("($Inbox)\\")});
}

// A mail job over the inbox, the items pffexport reads back from its PST file
// and the lines of the one session log it wrote. A PST file of its own name
// gives each job a session log of its own, however quickly the jobs follow
// each other.
struct LoggedInboxJob {
    PstJobOutcome outcome;
    QString pst;
    QList<ExportedItem> items;
    QStringList logLines;
};

LoggedInboxJob runLoggedInboxJob(const QString &dbPath, const QString &work, const QString &name, int mode)
{
    const QSet<QString> logsBefore = sessionLogs();
    LoggedInboxJob run;
    run.outcome = runInboxJob(dbPath, work, name, mode);
    const QSet<QString> newLogs = sessionLogs() - logsBefore;
    EXPECT_EQ(newLogs.size(), 1);
    if (newLogs.size() == 1)
        run.logLines = sessionLogLines(*newLogs.cbegin());
    run.pst = work + u'/' + name + QStringLiteral(".pst");
    run.items = exportItems(run.pst, work);
    return run;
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
        writeInbox(dbPath, {note});
    }
    for (const int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        const bool whole = mode != 1; // the message imported whole
        const QString work = freshFolder(QStringLiteral("mime-names-%1").arg(mode));
        const PstJobOutcome job = runInboxJob(dbPath, work, QStringLiteral("NAMES"), mode);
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

// The names that the message's parts give their files name no charset either:
// a nested part's and an attached message's in every saving mode, and in the
// plain-text saving (mode 1), which detaches the parts itself, the file name of
// a message of one part too. Each is read as the message's headers are, UTF-8
// where it is UTF-8 and Windows-1252 elsewhere, never with control characters;
// each such name is a loss that says how it was read.
TEST(MimeNoteNames, EightBitNamesOfPartsArriveWithTheirLettersInEverySavingMode)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QByteArray inner = "From: bo@acme.example\r\nSubject: Inner \x93q\x94 Caf\xe9\r\n\r\nInner body\r\n";
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/mime-part-names.nsf");
    writeInbox(dbPath, {annsMemoOfParts(QStringLiteral("Nested names"),
                                        attachmentPart("filename=\"\x93q\x94.txt\"", kSums)
                                            + "--b\r\nContent-Type: message/rfc822\r\nContent-Disposition: attachment\r\n\r\n"
                                            + inner),
                        annsMemoOfOnePart(QStringLiteral("One part"), "filename=\"Gr\xc3\xbc\xc3\x9f"
                                                                      "e \x93x\x94.pdf\"")});
    const QString eightBit = QStringLiteral("The file name \"%1\" names no charset and is not UTF-8: it is read as Windows-1252.");
    for (const int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        const QString work = freshFolder(QStringLiteral("mime-part-names-%1").arg(mode));
        const LoggedInboxJob run = runLoggedInboxJob(dbPath, work, QStringLiteral("PARTS%1").arg(mode), mode);
        EXPECT_EQ(run.outcome.saved, 2);
        EXPECT_EQ(run.outcome.savedWithLoss, 2);

        const ExportedItem *nestedMail = itemWithSubject(run.items, QStringLiteral("Nested names"));
        ASSERT_NE(nestedMail, nullptr);
        EXPECT_EQ(nestedMail->attachments.keys(), (QStringList{QStringLiteral("Inner “q” Café.eml"), QStringLiteral("“q”.txt")}));
        EXPECT_EQ(nestedMail->attachments.value(QStringLiteral("“q”.txt")), kSums);
        // The attached message keeps its bytes as they came.
        EXPECT_TRUE(nestedMail->attachments.value(QStringLiteral("Inner “q” Café.eml")).contains("Subject: Inner \x93q\x94 Caf\xe9"));
        const ExportedItem *onePartMail = itemWithSubject(run.items, QStringLiteral("One part"));
        ASSERT_NE(onePartMail, nullptr);
        EXPECT_EQ(onePartMail->attachments, (QMultiMap<QString, QByteArray>{{QStringLiteral("Grüße “x”.pdf"), kReport}}));

        const auto logged = [&run](const QString &text) { return run.logLines.filter(QStringLiteral("saved with a loss: ") + text).size(); };
        EXPECT_EQ(logged(eightBit.arg(QStringLiteral("“q”.txt"))), 1);
        EXPECT_EQ(logged(eightBit.arg(QStringLiteral("Inner “q” Café.eml"))), 1);
        // The file name of a message of one part is one of its own headers where
        // the message is imported whole.
        EXPECT_EQ(logged(mode == 1 ? QStringLiteral("The file name \"Grüße “x”.pdf\" names no charset and is not UTF-8: its "
                                                    "UTF-8 letters are read as UTF-8, its other bytes as Windows-1252.")
                                   : QStringLiteral("The Content-Disposition header names no charset and is not UTF-8: its "
                                                    "UTF-8 letters are read as UTF-8, its other bytes as Windows-1252.")),
                  1);

        const QByteArray inbox = readpst(run.pst, work).filesEndingIn(QStringLiteral("Inbox/mbox"));
        EXPECT_FALSE(inbox.contains("\xc2\x93")) << inbox.toStdString(); // no U+0093 where a quote stands
        EXPECT_FALSE(inbox.contains("\xc3\x83")) << inbox.toStdString(); // no "Ã" of a misread letter
        EXPECT_TRUE(inbox.contains("\xe2\x80\x9cq\xe2\x80\x9d.txt")) << inbox.toStdString();
        EXPECT_TRUE(inbox.contains("Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x9cx\xe2\x80\x9d.pdf")) << inbox.toStdString();
    }
    EXPECT_TRUE(profiles().isEmpty());
}

// A name whose charset label names UTF-8 while its bytes are not (an RFC 2231
// name, an encoded word in a quoted name) is read as a name that names no
// charset, run by run, with its line; an encoded word in a quoted name is
// decoded as it is labelled. Each arrives alike in every saving mode, whether
// the wizard detaches the parts (mode 1) or the engine imports the message.
TEST(MimeNoteNames, NamesWhoseCharsetLabelIsWrongArriveAlikeInEverySavingMode)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/mime-mislabelled-names.nsf");
    writeInbox(dbPath, {annsMemoOfParts(QStringLiteral("Labelled names"),
                                        attachmentPart("filename*=UTF-8''Caf%E9%202231.txt", kSums)
                                            + attachmentPart("filename=\"=?utf-8?Q?Caf=E9?= 2047.txt\"", kReport)
                                            + attachmentPart("filename=\"=?iso-8859-1?Q?Men=FC?=.txt\"", kZero)),
                        annsMemoOfOnePart(QStringLiteral("One labelled part"), "filename*=utf-8''Gr%C3%BC%DFe.pdf")});
    const QString mislabelled = QStringLiteral("The file name \"%1\" is not in the charset it names: %2.");
    const QString eightBit = QStringLiteral("it is read as Windows-1252");
    const QString mixed = QStringLiteral("its UTF-8 letters are read as UTF-8, its other bytes as Windows-1252");
    for (const int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        const QString work = freshFolder(QStringLiteral("mime-mislabelled-%1").arg(mode));
        const LoggedInboxJob run = runLoggedInboxJob(dbPath, work, QStringLiteral("LABELS%1").arg(mode), mode);
        EXPECT_EQ(run.outcome.saved, 2);
        EXPECT_EQ(run.outcome.savedWithLoss, 2);

        const ExportedItem *nestedMail = itemWithSubject(run.items, QStringLiteral("Labelled names"));
        ASSERT_NE(nestedMail, nullptr);
        EXPECT_EQ(nestedMail->attachments, (QMultiMap<QString, QByteArray>{{QStringLiteral("Café 2231.txt"), kSums},
                                                                          {QStringLiteral("Café 2047.txt"), kReport},
                                                                          {QStringLiteral("Menü.txt"), kZero}}));
        const ExportedItem *onePartMail = itemWithSubject(run.items, QStringLiteral("One labelled part"));
        ASSERT_NE(onePartMail, nullptr);
        EXPECT_EQ(onePartMail->attachments, (QMultiMap<QString, QByteArray>{{QStringLiteral("Grüße.pdf"), kReport}}));

        const QStringList losses = run.logLines.filter(QStringLiteral("saved with a loss: "));
        const auto logged = [&losses](const QString &text) { return losses.filter(text).size(); };
        EXPECT_EQ(logged(mislabelled.arg(QStringLiteral("Café 2231.txt"), eightBit)), 1);
        EXPECT_EQ(logged(mislabelled.arg(QStringLiteral("Café 2047.txt"), eightBit)), 1);
        EXPECT_EQ(logged(mislabelled.arg(QStringLiteral("Grüße.pdf"), mixed)), 1);
        EXPECT_EQ(logged(QStringLiteral("Menü.txt")), 0);
        EXPECT_EQ(losses.size(), 3) << losses.join(u'\n').toStdString();

        const QByteArray inbox = readpst(run.pst, work).filesEndingIn(QStringLiteral("Inbox/mbox"));
        EXPECT_FALSE(inbox.contains("\xef\xbf\xbd")) << inbox.toStdString(); // no U+FFFD in place of a letter
        EXPECT_TRUE(inbox.contains("Caf\xc3\xa9 2231.txt")) << inbox.toStdString();
        EXPECT_TRUE(inbox.contains("Caf\xc3\xa9 2047.txt")) << inbox.toStdString();
    }
    EXPECT_TRUE(profiles().isEmpty());
}
