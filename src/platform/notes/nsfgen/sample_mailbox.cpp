/*
 * Generates sample mail databases through notesrt::DatabaseBuilder, and a site folder that holds
 * three of them plus a site.json describing the layout. writeMailbox drives an internal Writer in
 * a fixed order. Each content method builds DocumentSpec values and passes them to add, which
 * stores the document and records its note ID in one or more per-folder lists. folders() then
 * turns those lists into view folders, and the builder is finished. Generated bytes and the extra
 * mails come from generators seeded with MailboxOptions::seed or a mail index, and the edge-case
 * and lossy mails are only written when their options are set.
 */
#include "platform/notes/nsfgen/sample_mailbox.h"

#include "platform/notes/nsfgen/demo_directory.h"
#include "platform/notes/database_builder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include <stdexcept>

namespace nsfgen {
namespace {

using notesrt::AttachmentSpec;
using notesrt::DocumentSpec;
using notesrt::EntrySpec;
using notesrt::ItemSpec;

// Image bytes shared by the pictures in the sample: the inline image run, the MIME image parts,
// the full contact's photo and the dot.png attachment.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// Builds an LNDatetime from parts. A negative hour (the default) gives a value with a date and no
// time, and zoneMinutes is the zone offset in minutes. For example at(2021, 5, 13) is date-only,
// while at(2021, 7, 1, 17, 0, 540) is 17:00 at +09:00.
LNDatetime at(int year, int month, int day, int hour = -1, int minute = 0, int zoneMinutes = 0)
{
    // The QTime is only built when an hour is given, so minute is ignored for date-only values.
    return LNDatetime::fromParts(QDate(year, month, day),
                                 hour < 0 ? std::nullopt : std::optional<QTime>(QTime(hour, minute)), zoneMinutes);
}

// Gives every sample person the same hierarchical form: a common name X becomes
// CN=X/OU=Sales/O=Acme.
QString canonical(const QString &commonName)
{
    return QStringLiteral("CN=%1/OU=Sales/O=Acme").arg(commonName);
}

// Wraps text in a left-aligned paragraph of a single run in the given style; the default style is
// a default-constructed TextStyle.
richtext::Paragraph para(const QString &text, richtext::TextStyle style = {})
{
    return richtext::Paragraph{{richtext::TextRun{text, style}}, richtext::Alignment::Left};
}

// Makes a rich-text document of one plain paragraph per line. An empty string in lines gives an
// empty paragraph, which the first sample mail uses as a blank line.
richtext::Document plainBody(const QStringList &lines)
{
    richtext::Document doc;
    for (const QString &line : lines)
        doc.blocks.append(para(line));
    return doc;
}

// Returns size pseudo-random bytes that depend only on size and seed, so each generated attachment
// comes out the same on every run.
QByteArray bytesOf(qint64 size, quint32 seed)
{
    // QRandomGenerator fills whole 32-bit words, so the buffer is first rounded up to a multiple
    // of four. Size 4097 gives 4100 bytes, filled as 1025 words and then truncated back to 4097. A
    // size of zero gives an empty array.
    QByteArray data((size + 3) / 4 * 4, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    data.truncate(size);
    return data;
}

// Collects one mailbox's documents. The content methods store documents through add, which records
// each note ID in the folder lists passed to it and in all. folders() only reads those lists, so
// it must run after every content method. Writer holds references to the builder and the options,
// so both must outlive it.
struct Writer {
    notesrt::DatabaseBuilder &builder;
    const MailboxOptions &options;
    // Note IDs per folder, in the order the documents were added; folders() passes them to the
    // view folders in that order.
    QList<NOTEID> inbox, sent, drafts, trash, all, calendar, todo, journal, people, followUp, junk, alarms;
    // Lists for the user folders; projects2019 and projectsQ1 feed the folders nested below
    // Projects.
    QList<NOTEID> projects, projects2019, projectsQ1, personal;

    // The owner's name in canonical form, used in From, SendTo and ListOwner items.
    QString owner() const { return canonical(options.owner); }

    // The first header lines of a MIME message to the owner, up to its Content-Type.
    QByteArray mimeHead(const QByteArray &from, const QByteArray &subject, const QByteArray &date) const
    {
        // Ends after MIME-Version with no blank line, so each caller appends its own Content-Type
        // header and the blank line that closes the header block. To is always the owner's address
        // as UTF-8.
        return "From: " + from + "\r\nTo: " + options.ownerAddress.toUtf8() + "\r\nSubject: " + subject + "\r\nDate: "
            + date + "\r\nMIME-Version: 1.0\r\n";
    }

    // Builds the items common to a received or sent memo. PostedDate and DeliveredDate both take
    // posted. $MessageID is the subject's hash in hex, so two mails with the same subject get the
    // same ID. INetFrom is only added for a non-empty fromAddress, and InetSendTo only for a
    // non-empty inetTo. The memo without an internet sender relies on this.
    QList<ItemSpec> mailHead(const QString &subject, const QString &fromName, const QString &fromAddress,
                             const QStringList &to, const QStringList &inetTo, const LNDatetime &posted)
    {
        QList<ItemSpec> items{
            ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Memo")),
            ItemSpec::text(QStringLiteral("Subject"), subject),
            ItemSpec::text(QStringLiteral("From"), canonical(fromName)),
            ItemSpec::text(QStringLiteral("Principal"), canonical(fromName)),
            ItemSpec::text(QStringLiteral("SendTo"), to),
            ItemSpec::datetimes(QStringLiteral("PostedDate"), {posted}),
            ItemSpec::datetimes(QStringLiteral("DeliveredDate"), {posted}),
            ItemSpec::text(QStringLiteral("$MessageID"),
                           QStringLiteral("<%1@acme.example>").arg(QString::number(qHash(subject), 16))),
            ItemSpec::text(QStringLiteral("Importance"), QStringLiteral("2")),
        };
        if (!fromAddress.isEmpty())
            items << ItemSpec::text(QStringLiteral("INetFrom"), fromAddress);
        if (!inetTo.isEmpty())
            items << ItemSpec::text(QStringLiteral("InetSendTo"), inetTo);
        return items;
    }

    // Stores doc and files it. doc is taken by value, so the default creation time set here (1
    // March 2021, 09:00) only changes this copy. Specs that set created themselves, such as the
    // extra mails and the entry created in 9999, keep their own value. Every document is also
    // appended to all, besides the folders listed.
    NOTEID add(DocumentSpec doc, std::initializer_list<QList<NOTEID> *> folders)
    {
        if (!doc.created.IsDateSet())
            doc.created = at(2021, 3, 1, 9, 0);
        const NOTEID id = builder.addDocument(doc);
        for (QList<NOTEID> *f : folders)
            f->append(id);
        all.append(id);
        return id;
    }

    // Writes the fixed sample mails: plain and formatted rich text, a full MIME message, non-ASCII
    // texts, a memo with Notes names only, an HTML body, a text-list body, a large attachment, and
    // a draft, a junk mail and a trash mail. Each goes to inbox or another system folder, and some
    // also go to a user folder.
    void mails()
    {
        const QString me = options.owner;
        // Plain rich text.
        DocumentSpec plain;
        plain.items = mailHead(QStringLiteral("Quarterly figures"), QStringLiteral("Ann Lee"),
                               QStringLiteral("ann.lee@acme.example"), {owner()}, {options.ownerAddress},
                               at(2021, 3, 2, 9, 15));
        plain.items << ItemSpec::richText(QStringLiteral("Body"),
                                          plainBody({QStringLiteral("Hello %1,").arg(me), QString(),
                                                     QStringLiteral("the quarterly figures are ready."),
                                                     QStringLiteral("Regards, Ann")}));
        // The first mail is also flagged for follow-up by being filed in followUp.
        add(plain, {&inbox, &followUp});

        // Formatted rich text with a table, an inline image and two attachments.
        richtext::TextStyle bold, red;
        // bold serves the heading and the table's header cells; red serves the second run of the
        // note paragraph.
        bold.bold = true;
        bold.fontFace = QStringLiteral("Arial");
        bold.pointSize = 14;
        red.italic = true;
        red.colour = 0xCC0000;
        richtext::Table table;
        // Three rows of two cells; the first row holds bold headers, and one cell holds a
        // non-ASCII region name.
        table.rows = {{richtext::TableCell{{para(QStringLiteral("Region"), bold)}},
                       richtext::TableCell{{para(QStringLiteral("Revenue"), bold)}}},
                      {richtext::TableCell{{para(QStringLiteral("North"))}},
                       richtext::TableCell{{para(QStringLiteral("1,204"))}}},
                      {richtext::TableCell{{para(QStringLiteral("Süd"))}},
                       richtext::TableCell{{para(QStringLiteral("987"))}}}};
        richtext::Document rich{{para(QStringLiteral("Sales report"), bold),
                                 richtext::Paragraph{{richtext::TextRun{QStringLiteral("Please note: "), {}},
                                                      richtext::TextRun{QStringLiteral("figures are provisional."), red}},
                                                     richtext::Alignment::Left},
                                 table,
                                 richtext::Paragraph{{richtext::ImageRun{QStringLiteral("png"), kPng, 1, 1}},
                                                     richtext::Alignment::Centre},
                                 richtext::Paragraph{{richtext::AttachmentRun{QStringLiteral("report.pdf")},
                                                      richtext::AttachmentRun{QStringLiteral("data.xlsx")}},
                                                     richtext::Alignment::Left}}};
        DocumentSpec formatted;
        formatted.items = mailHead(QStringLiteral("Sales report with table"), QStringLiteral("Bob Smith"),
                                   QStringLiteral("bob.smith@acme.example"), {owner(), canonical(QStringLiteral("Ann Lee"))},
                                   {options.ownerAddress, QStringLiteral("ann.lee@acme.example")}, at(2021, 3, 3, 14, 30));
        formatted.items << ItemSpec::text(QStringLiteral("CopyTo"), canonical(QStringLiteral("Carl Jones")))
                        << ItemSpec::text(QStringLiteral("InetCopyTo"), QStringLiteral("carl.jones@acme.example"))
                        << ItemSpec::richText(QStringLiteral("Body"), rich);
        // The PDF is a short literal. The spreadsheet is 12 KiB of bytes seeded with seed + 1, so
        // it differs from the other generated files of the mailbox.
        formatted.attachments = {{"report.pdf", "%PDF-1.4\n% sample report\n%%EOF\n"},
                                 {"data.xlsx", bytesOf(12 * 1024, options.seed + 1)}};
        add(formatted, {&inbox, &projectsQ1});

        // MIME mail with HTML, an inline image and an attachment, posted at 07:00
        // at +01:00 as its Date header says.
        DocumentSpec mime;
        mime.items = mailHead(QStringLiteral("Newsletter März"), QStringLiteral("News Desk"),
                              QStringLiteral("news@example.org"), {owner()}, {options.ownerAddress}, at(2021, 3, 4, 7, 0, 60));
        // The raw message nests multipart/related inside multipart/mixed. Related holds an
        // alternative of plain and HTML text, plus the image the HTML refers to by its Content-ID,
        // and the PDF follows as an attachment. The subject is an RFC 2047 encoded word, and both
        // text parts are quoted-printable.
        mime.mimeStream =
            "From: News Desk <news@example.org>\r\n"
            "To: " + options.ownerAddress.toUtf8() + "\r\n"
            "Subject: =?utf-8?q?Newsletter_M=C3=A4rz?=\r\n"
            "Date: Thu, 04 Mar 2021 07:00:00 +0100\r\n"
            "Message-ID: <news-0321@example.org>\r\n"
            "MIME-Version: 1.0\r\n"
            "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
            "--outer\r\nContent-Type: multipart/related; boundary=\"rel\"\r\n\r\n"
            "--rel\r\nContent-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
            "--alt\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
            "Neuigkeiten im M=C3=A4rz\r\nSee the picture below.\r\n"
            "--alt\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
            "<html><body><h1>Neuigkeiten im M=C3=A4rz</h1><p>See the picture below.</p>"
            "<img src=3D\"cid:logo@example.org\"></body></html>\r\n"
            "--alt--\r\n"
            "--rel\r\nContent-Type: image/png\r\nContent-ID: <logo@example.org>\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            + kPng.toBase64() + "\r\n--rel--\r\n"
            "--outer\r\nContent-Type: application/pdf; name=\"Programm.pdf\"\r\n"
            "Content-Disposition: attachment; filename=\"Programm.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            + QByteArray("%PDF-1.4\n% programme\n%%EOF\n").toBase64() + "\r\n--outer--\r\n";
        // The attachment table repeats the PDF with the same bytes as the base64 part in the
        // stream, so the two agree.
        mime.attachments = {{"Programm.pdf", "%PDF-1.4\n% programme\n%%EOF\n"}};
        add(mime, {&inbox});

        // Non-ASCII subject, sender and file name.
        DocumentSpec intl;
        // Subject, sender and body mix accented Latin, CJK, Cyrillic and an emoji outside the
        // Basic Multilingual Plane. The texts therefore need more than Latin-1, and the emoji
        // takes a surrogate pair in QString.
        intl.items = mailHead(QStringLiteral("Überblick: Grüße aus Zürich – 東京"), QStringLiteral("Jürgen Müller"),
                              QStringLiteral("juergen.mueller@acme.example"), {owner()}, {options.ownerAddress},
                              at(2021, 3, 5, 16, 45));
        intl.items << ItemSpec::richText(QStringLiteral("Body"),
                                         plainBody({QStringLiteral("Grüße, こんにちは, Привет 😀")}));
        // The file name, which holds a euro sign, is stored as UTF-8 bytes; the content ends in
        // CRLF.
        intl.attachments = {{QStringLiteral("Überblick_€.txt").toUtf8(), QStringLiteral("Inhalt äöü\r\n").toUtf8()}};
        add(intl, {&inbox, &personal});

        // Notes names only, "." placeholders in the internet items.
        DocumentSpec names;
        // The empty fromAddress leaves out INetFrom. Each recipient name has a "." at the same
        // position in the internet list.
        names.items = mailHead(QStringLiteral("Internal memo"), QStringLiteral("Carl Jones"), QString(),
                               {owner(), canonical(QStringLiteral("Dora Black"))}, {QStringLiteral("."), QStringLiteral(".")},
                               at(2021, 3, 6, 11, 0));
        names.items << ItemSpec::text(QStringLiteral("CopyTo"), QStringLiteral("."))
                    << ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("Internal only.")}));
        add(names, {&inbox, &projects});

        // HTML body item.
        DocumentSpec html;
        html.items = mailHead(QStringLiteral("HTML body item"), QStringLiteral("Web Form"), QStringLiteral("forms@acme.example"),
                              {owner()}, {options.ownerAddress}, at(2021, 3, 7, 8, 5));
        html.items << ItemSpec::html(QStringLiteral("Body"),
                                     QStringLiteral("<html><body><p>Form <b>submitted</b> – café</p></body></html>"));
        add(html, {&inbox});

        // Plain text-list body, sent by the owner.
        DocumentSpec textBody;
        // Sent by the owner to one person, so it is filed in sent and not in inbox.
        textBody.items = mailHead(QStringLiteral("Re: lunch"), options.owner, options.ownerAddress,
                                  {canonical(QStringLiteral("Ann Lee"))}, {QStringLiteral("ann.lee@acme.example")},
                                  at(2021, 3, 8, 12, 10));
        // Body is a text list of two values rather than rich text.
        textBody.items << ItemSpec::text(QStringLiteral("Body"), QStringList{QStringLiteral("Yes"), QStringLiteral("12:30 is fine")});
        add(textBody, {&sent});

        // Large attachment.
        DocumentSpec large;
        large.items = mailHead(QStringLiteral("Scan of the contract"), QStringLiteral("Ann Lee"),
                               QStringLiteral("ann.lee@acme.example"), {owner()}, {options.ownerAddress},
                               at(2021, 3, 9, 10, 0));
        large.items << ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("The scan is attached.")}));
        // 2 MiB of bytes seeded with seed + 2.
        large.attachments = {{"contract-scan.tif", bytesOf(2 * 1024 * 1024, options.seed + 2)}};
        add(large, {&inbox, &projects2019});

        // Draft, junk, trash, alarm.
        DocumentSpec draft;
        // The draft skips mailHead, so it has no dates, recipients or message ID, and add gives it
        // the default creation time.
        draft.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Memo")),
                       ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Unfinished draft")),
                       ItemSpec::text(QStringLiteral("From"), owner()),
                       ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("To be continued")}))};
        add(draft, {&drafts});
        DocumentSpec spam;
        spam.items = mailHead(QStringLiteral("You have won!"), QStringLiteral("Prize"), QStringLiteral("win@spam.example"),
                              {owner()}, {options.ownerAddress}, at(2021, 3, 10, 3, 33));
        spam.items << ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("Click here")}));
        add(spam, {&junk});
        DocumentSpec old;
        old.items = mailHead(QStringLiteral("Old notice"), QStringLiteral("Ann Lee"), QStringLiteral("ann.lee@acme.example"),
                             {owner()}, {options.ownerAddress}, at(2020, 12, 1, 9, 0));
        old.items << ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("Obsolete")}));
        add(old, {&trash});
    }

    // Mails whose attachments look alike and whose name lists and internet lists
    // differ in length, and a MIME mail of two inline text parts.
    void lookAlikesAndUnequalLists()
    {
        // The attachment table holds a file of the name and size of one of the
        // message's parts but other bytes, and two files of one name and size of
        // which the message holds the second.
        const QByteArray streamMinutes = "Minutes, version 1\r\n";
        // Both minutes texts are 20 bytes long, so the table's minutes.txt matches the stream part
        // by name and size but not by bytes.
        const QByteArray tableMinutes = "Minutes, version 2\r\n";
        // Two 4 KiB files of equal size with different seeds, so only their bytes tell them apart.
        const QByteArray firstData = bytesOf(4096, options.seed + 3);
        const QByteArray secondData = bytesOf(4096, options.seed + 4);
        // Builds one attachment part for the "mix" boundary with the data in base64; the name goes
        // into both Content-Type and Content-Disposition.
        const auto filePart = [](const QByteArray &name, const QByteArray &data) {
            return "--mix\r\nContent-Type: application/octet-stream; name=\"" + name
                + "\"\r\nContent-Disposition: attachment; filename=\"" + name
                + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + data.toBase64() + "\r\n";
        };
        DocumentSpec lookAlikes;
        lookAlikes.items = mailHead(QStringLiteral("Look-alike attachments"), QStringLiteral("Ann Lee"),
                                    QStringLiteral("ann.lee@acme.example"), {owner()}, {options.ownerAddress},
                                    at(2021, 3, 11, 9, 40));
        // The stream holds a text part, version 1 of the minutes and the second data file.
        lookAlikes.mimeStream = mimeHead("Ann Lee <ann.lee@acme.example>", "Look-alike attachments",
                                         "Thu, 11 Mar 2021 09:40:00 +0000")
                                + "Content-Type: multipart/mixed; boundary=\"mix\"\r\n\r\n"
                                "--mix\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe minutes and the data.\r\n"
            + filePart("minutes.txt", streamMinutes) + filePart("data.bin", secondData) + "--mix--\r\n";
        // Order matters: the data.bin that equals the stream's part is the later of the two table
        // entries.
        lookAlikes.attachments = {{"minutes.txt", tableMinutes}, {"data.bin", firstData}, {"data.bin", secondData}};
        add(lookAlikes, {&inbox});

        // Three Notes names beside two internet entries, two beside one address,
        // and two beside a shorter list of ".".
        DocumentSpec unequal;
        // Taken position by position, the third SendTo name, the second CopyTo name and the second
        // BlindCopyTo name have no internet entry beside them.
        unequal.items = mailHead(QStringLiteral("Names and addresses of unequal length"), QStringLiteral("Ann Lee"),
                                 QStringLiteral("ann.lee@acme.example"),
                                 {canonical(QStringLiteral("Bea Hart")), canonical(QStringLiteral("Bo Two")), canonical(QStringLiteral("Cy Wu"))},
                                 {QStringLiteral("."), QStringLiteral("b.two@acme.example")}, at(2021, 3, 12, 15, 20));
        unequal.items << ItemSpec::text(QStringLiteral("CopyTo"),
                                        {canonical(QStringLiteral("Dora Black")), canonical(QStringLiteral("Ed Ma"))})
                      << ItemSpec::text(QStringLiteral("InetCopyTo"), QStringLiteral("dora.black@acme.example"))
                      << ItemSpec::text(QStringLiteral("BlindCopyTo"),
                                        {canonical(QStringLiteral("Gus Holm")), canonical(QStringLiteral("Hal Berg"))})
                      << ItemSpec::text(QStringLiteral("InetBlindCopyTo"), QStringLiteral("."))
                      << ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("To all of you.")}));
        add(unequal, {&inbox});

        // A second inline text part after an image.
        DocumentSpec twoParts;
        twoParts.items = mailHead(QStringLiteral("Two text parts"), QStringLiteral("News Desk"),
                                  QStringLiteral("news@example.org"), {owner()}, {options.ownerAddress},
                                  at(2021, 3, 13, 8, 0));
        // The image part sits between the two text parts. The second text is ISO-8859-1 with a raw
        // 8-bit byte for the é, so it is not valid UTF-8.
        twoParts.mimeStream = mimeHead("News Desk <news@example.org>", "Two text parts",
                                       "Sat, 13 Mar 2021 08:00:00 +0000")
                              + "Content-Type: multipart/mixed; boundary=\"two\"\r\n\r\n"
                              "--two\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe first part.\r\n"
                              "--two\r\nContent-Type: image/png; name=\"dot.png\"\r\n"
                              "Content-Disposition: inline; filename=\"dot.png\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            + kPng.toBase64() + "\r\n"
                              "--two\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                              "The second part, caf\xe9.\r\n--two--\r\n";
        // Only the image has an attachment table entry; neither text part has one.
        twoParts.attachments = {{"dot.png", kPng}};
        add(twoParts, {&inbox});
        // The remaining mails of this method are only written when options.withLosses is set.
        if (!options.withLosses)
            return;

        // An internet list longer than its Notes names: the "." at its end names
        // nobody the mail can be given to.
        DocumentSpec unplaced;
        // One name beside two internet entries: the trailing "." has no Notes name at its
        // position.
        unplaced.items = mailHead(QStringLiteral("More addresses than names"), QStringLiteral("Ann Lee"),
                                  QStringLiteral("ann.lee@acme.example"), {canonical(QStringLiteral("Bea Hart"))},
                                  {QStringLiteral("bea.hart@acme.example"), QStringLiteral(".")}, at(2021, 3, 14, 10, 0));
        unplaced.items << ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("Who else?")}));
        add(unplaced, {&inbox});

        // The second inline text part in a charset that is not known.
        DocumentSpec unknownCharset;
        unknownCharset.items = mailHead(QStringLiteral("Second part in an unknown charset"), QStringLiteral("News Desk"),
                                        QStringLiteral("news@example.org"), {owner()}, {options.ownerAddress},
                                        at(2021, 3, 15, 8, 0));
        // The second part names the charset x-custom and carries raw 8-bit bytes, so its text
        // cannot be converted by looking up the charset name.
        unknownCharset.mimeStream = mimeHead("News Desk <news@example.org>", "Second part in an unknown charset",
                                             "Mon, 15 Mar 2021 08:00:00 +0000")
                                    + "Content-Type: multipart/mixed; boundary=\"two\"\r\n\r\n"
                                    "--two\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe first part.\r\n"
                                    "--two\r\nContent-Type: text/plain; charset=x-custom\r\n"
                                    "Content-Transfer-Encoding: 8bit\r\n\r\n"
                                    "The second part, caf\xe9 \x80 5.\r\n--two--\r\n";
        // There is no attachment table, so the stream is the only copy of both parts.
        add(unknownCharset, {&inbox});

        // Texts in a charset that is not known where only some readers take them:
        // an HTML alternative, which the text saving leaves for the plain one and
        // the import reads, and an inline text that names a file, which the text
        // saving reads and the import keeps as a file of its own bytes.
        DocumentSpec someReaders;
        someReaders.items = mailHead(QStringLiteral("Alternatives and a named text"), QStringLiteral("News Desk"),
                                     QStringLiteral("news@example.org"), {owner()}, {options.ownerAddress},
                                     at(2021, 3, 16, 8, 0));
        // The plain alternative is valid UTF-8, while the HTML alternative repeats it in x-custom.
        // The named inline text is a separate part of the outer mixed body.
        someReaders.mimeStream = mimeHead("News Desk <news@example.org>", "Alternatives and a named text",
                                          "Tue, 16 Mar 2021 08:00:00 +0000")
                                 + "Content-Type: multipart/mixed; boundary=\"mix\"\r\n\r\n"
                                 "--mix\r\nContent-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
                                 "--alt\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe agenda, caf\xc3\xa9.\r\n"
                                 "--alt\r\nContent-Type: text/html; charset=x-custom\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                                 "<p>The agenda, caf\xe9.</p>\r\n--alt--\r\n"
                                 "--mix\r\nContent-Type: text/plain; charset=x-custom\r\n"
                                 "Content-Disposition: inline; filename=\"notes.txt\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                                 "Notes on the agenda, cr\xe8me.\r\n--mix--\r\n";
        add(someReaders, {&inbox});
    }

    // Texts and dates at the edges, each of which a migration keeps whole or names
    // as a loss: a NUL inside the text of a text-list, an HTML and a MIME body and
    // an attached message, a subject whose stored length ends inside a character,
    // a MIME text that names no charset and is not UTF-8, the last minute of the
    // year 9999 as a sent date and as the creation date of a mail without one, a
    // follow-up date and time that are no one date, and a meeting before 1601.
    void edgeCases()
    {
        // The NUL is a QChar concatenated between literals, so it is part of the QString instead
        // of ending it.
        const QChar nul(u'\0');
        // Every edge mail shares its sender and recipients; only subject and posting time vary.
        const auto edgeMail = [&](const QString &subject, const LNDatetime &posted) {
            return mailHead(subject, QStringLiteral("Edge Cases"), QStringLiteral("edge@acme.example"), {owner()},
                            {options.ownerAddress}, posted);
        };
        DocumentSpec textList;
        textList.items = edgeMail(QStringLiteral("Text body with a NUL"), at(2021, 3, 11, 9, 0));
        // The NUL sits in the first of the list's two values.
        textList.items << ItemSpec::text(QStringLiteral("Body"), QStringList{QStringLiteral("Words before") + nul
                                                                                 + QStringLiteral(" and words after the NUL"),
                                                                             QStringLiteral("second value")});
        add(textList, {&inbox});

        DocumentSpec html;
        html.items = edgeMail(QStringLiteral("HTML body with a NUL"), at(2021, 3, 11, 9, 5));
        html.items << ItemSpec::html(QStringLiteral("Body"), QStringLiteral("<html><body><p>Markup before") + nul
                                                                 + QStringLiteral(" and markup after the NUL</p></body></html>"));
        add(html, {&inbox});

        DocumentSpec mime;
        mime.items = edgeMail(QStringLiteral("MIME parts with a NUL"), at(2021, 3, 11, 9, 10));
        // Both alternatives carry the NUL as quoted-printable =00, once in UTF-8 and once in
        // ISO-8859-1, where =E9 encodes é.
        mime.mimeStream = mimeHead("Edge Cases <edge@acme.example>", "MIME parts with a NUL",
                                   "Thu, 11 Mar 2021 09:10:00 +0000")
                          + "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
                          "--alt\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                          "Caf=C3=A9 before=00 and caf=C3=A9 after the NUL\r\n"
                          "--alt\r\nContent-Type: text/html; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                          "<html><body><p>Caf=E9 before=00 and caf=E9 after the NUL</p></body></html>\r\n"
                          "--alt--\r\n";
        add(mime, {&inbox});

        // A message attached whole, which the note lists among its attachments too.
        const QByteArray minutes = QByteArrayLiteral("From: Edge Cases <edge@acme.example>\n"
                                                     "Subject: Minutes with a NUL\n"
                                                     "MIME-Version: 1.0\n"
                                                     "Content-Type: text/plain; charset=utf-8\n\n"
                                                     "Minutes before\0 and minutes after the NUL\n");
        // minutes is built with QByteArrayLiteral, which keeps the literal's full length, so the
        // NUL in its body stays in the array. Inside the CRLF message it uses bare LF line ends.
        DocumentSpec attached;
        attached.items = edgeMail(QStringLiteral("Attached message with a NUL"), at(2021, 3, 11, 9, 12));
        // The message/rfc822 part is embedded as is, NUL included, with no transfer encoding.
        attached.mimeStream = mimeHead("Edge Cases <edge@acme.example>", "Attached message with a NUL",
                                       "Thu, 11 Mar 2021 09:12:00 +0000")
                              + "Content-Type: multipart/mixed; boundary=\"mixed\"\r\n\r\n"
                              "--mixed\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe minutes are attached.\r\n"
                              "--mixed\r\nContent-Type: message/rfc822\r\n"
                              "Content-Disposition: attachment; filename=\"Minutes with a NUL.eml\"\r\n\r\n"
            + minutes + "\r\n--mixed--\r\n";
        // The same bytes go into the attachment table under the file name from the part's
        // Content-Disposition.
        attached.attachments = {{"Minutes with a NUL.eml", minutes}};
        add(attached, {&inbox});

        DocumentSpec noCharset;
        noCharset.items = edgeMail(QStringLiteral("MIME text without a charset"), at(2021, 3, 11, 9, 15));
        // Content-Type has no charset parameter, and the body holds single Latin-1 bytes for the
        // accents, so the bytes do not form valid UTF-8. The literal is split after \xe9 because
        // otherwise the hex escape would also take the "e" that follows.
        noCharset.mimeStream = mimeHead("Edge Cases <edge@acme.example>", "MIME text without a charset",
                                        "Thu, 11 Mar 2021 09:15:00 +0000")
                               + "Content-Type: text/plain\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                               "Cr\xe8me br\xfbl\xe9" "e in eight bits\r\n";
        add(noCharset, {&inbox});

        // The value's length, 12 bytes, ends inside the "é" of "Grüße Café".
        DocumentSpec cut;
        // Starts from an edge mail with an empty subject and drops its Subject item, so the
        // hand-built one below is the only Subject.
        cut.items = edgeMail(QString(), at(2021, 3, 11, 9, 20));
        cut.items.removeIf([](const ItemSpec &item) { return item.name == "Subject"; });
        // Built directly as a text item from raw bytes instead of through ItemSpec::text. The
        // QByteArray constructor is given the length 8 because the bytes contain NULs, which would
        // end a conversion from a plain C string.
        cut.items << ItemSpec{"Subject", LNITEMTYPE_TEXT,
                              QByteArray("\x01\x00\x00\x00\x0c\x00\x00\x00", 8) + QStringLiteral("Grüße Café").toUtf8()}
                  << ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("The subject is cut inside a letter.")}));
        add(cut, {&inbox});

        DocumentSpec lastMinute;
        // 31 December 9999, 23:59 becomes both the posted and the delivered date.
        lastMinute.items = edgeMail(QStringLiteral("The last minute of 9999"), at(9999, 12, 31, 23, 59));
        lastMinute.items << ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("Sent at the end of time.")}));
        add(lastMinute, {&inbox});

        DocumentSpec createdLast;
        createdLast.items = edgeMail(QStringLiteral("Created in the last minute of 9999"), at(9999, 12, 31, 23, 59));
        // With both mail dates removed, the creation date set below is the only date on the
        // document.
        createdLast.items.removeIf([](const ItemSpec &item) { return item.name == "PostedDate" || item.name == "DeliveredDate"; });
        createdLast.items << ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("Never sent.")}));
        // Set on the spec so that add keeps it instead of applying its default.
        createdLast.created = at(9999, 12, 31, 23, 59);
        add(createdLast, {&inbox});

        DocumentSpec flagged;
        flagged.items = edgeMail(QStringLiteral("Follow-up date and time apart"), at(2021, 3, 11, 9, 25));
        // FollowUpDate holds a date with 10:00, while FollowUpTime holds 11:00 and no date, so the
        // two items disagree on the time.
        flagged.items << ItemSpec::text(QStringLiteral("FollowUpStatus"), QStringLiteral("2"))
                      << ItemSpec::datetimes(QStringLiteral("FollowUpDate"), {at(2021, 3, 18, 10, 0)})
                      << ItemSpec::datetimes(QStringLiteral("FollowUpTime"), {LNDatetime::fromParts(std::nullopt, QTime(11, 0))})
                      << ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("Please follow up.")}));
        add(flagged, {&inbox, &followUp});

        DocumentSpec early;
        early.items = appointment(QStringLiteral("Council of 1500"), at(1500, 6, 1, 10, 0), at(1500, 6, 1, 11, 0),
                                  QStringLiteral("0"));
        // edgeCases runs after calendarEntries, so this entry is appended after the other calendar
        // documents.
        add(early, {&calendar});
    }

    // Builds the items shared by the calendar entries: form, subject, the owner as From, the given
    // type, a fixed location and category, and the start in four items. StartDate keeps only the
    // start's date; STARTDATETIME, StartTime and CalendarDateTime keep the full start.
    QList<ItemSpec> appointment(const QString &subject, const LNDatetime &start, const LNDatetime &end, const QString &type)
    {
        return {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Appointment")),
                ItemSpec::text(QStringLiteral("Subject"), subject),
                ItemSpec::text(QStringLiteral("From"), owner()),
                ItemSpec::text(QStringLiteral("AppointmentType"), type),
                ItemSpec::text(QStringLiteral("Location"), QStringLiteral("Room 4.12")),
                ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {start}),
                ItemSpec::datetimes(QStringLiteral("StartDate"), {LNDatetime::fromParts(start.date(), std::nullopt)}),
                // As a Notes calendar entry keeps it: the start's date, time and zone,
                // of which the form shows the time.
                ItemSpec::datetimes(QStringLiteral("StartTime"), {start}),
                ItemSpec::datetimes(QStringLiteral("EndDateTime"), {end}),
                ItemSpec::datetimes(QStringLiteral("CalendarDateTime"), {start}),
                ItemSpec::text(QStringLiteral("Categories"), QStringLiteral("Work"))};
    }

    // Adds a repeating appointment with one instance per entry in dates. dates must not be empty,
    // because first() and last() are read. The entry ends at 10:00 on the first date, so with the
    // 09:00 starts used here it lasts an hour. RepeatFor is the count, e.g. "5", and $NoPurge
    // holds the last date.
    void repeating(const QString &subject, const QString &unit, const QList<LNDatetime> &dates, const QString &adjust)
    {
        DocumentSpec doc;
        doc.items = appointment(subject, dates.first(), LNDatetime::fromParts(dates.first().date(), QTime(10, 0)),
                                QStringLiteral("3"));
        doc.items << ItemSpec::datetimes(QStringLiteral("RepeatDates"), dates)
                  << ItemSpec::datetimes(QStringLiteral("RepeatInstanceDates"), dates)
                  << ItemSpec::datetimes(QStringLiteral("RepeatStartDate"), {dates.first()})
                  << ItemSpec::datetimes(QStringLiteral("$NoPurge"), {dates.last()})
                  << ItemSpec::text(QStringLiteral("RepeatUnit"), unit)
                  << ItemSpec::text(QStringLiteral("RepeatInterval"), QStringLiteral("1"))
                  << ItemSpec::text(QStringLiteral("RepeatFor"), QString::number(dates.size()))
                  << ItemSpec::text(QStringLiteral("RepeatForUnit"), unit)
                  << ItemSpec::text(QStringLiteral("RepeatAdjust"), adjust)
                  << ItemSpec::text(QStringLiteral("dispRepeatAdjust"), adjust)
                  << ItemSpec::text(QStringLiteral("OrgRepeat"), QStringLiteral("1"))
                  << ItemSpec::text(QStringLiteral("SendTo"), {canonical(QStringLiteral("Ann Lee")), owner()})
                  << ItemSpec::text(QStringLiteral("InetSendTo"), {QStringLiteral("ann.lee@acme.example"), options.ownerAddress});
        add(doc, {&calendar});
    }

    // Writes the calendar entries: a single appointment with an alarm, an all-day entry, four
    // repeating series, an entry in another time zone and one with unequal attendee lists.
    void calendarEntries()
    {
        DocumentSpec single;
        single.items = appointment(QStringLiteral("Dentist"), at(2021, 4, 12, 8, 30), at(2021, 4, 12, 9, 15), QStringLiteral("0"));
        single.items << ItemSpec::datetimes(QStringLiteral("$Alarm"), {at(2021, 4, 12, 8, 0)});
        const NOTEID dentist = add(single, {&calendar});
        // Only this entry goes into alarms.
        alarms.append(dentist);

        DocumentSpec allDay;
        // Start and end are dates without a time, and the end is the following day.
        allDay.items = appointment(QStringLiteral("Company holiday"), at(2021, 5, 13), at(2021, 5, 14), QStringLiteral("2"));
        add(allDay, {&calendar});

        QList<LNDatetime> daily, weekly, monthly, yearly;
        // Five dates per series, all at 09:00: daily from 1 to 5 June, weekly on Mondays, monthly
        // on the 15th from January to May, and yearly on 14 February from 2021 to 2025.
        for (int i = 0; i < 5; ++i) {
            daily << at(2021, 6, 1 + i, 9, 0);
            const QDate monday = QDate(2021, 6, 7).addDays(7 * i); // to 5 July
            weekly << at(monday.year(), monday.month(), monday.day(), 9, 0);
            monthly << at(2021, 1 + i, 15, 9, 0);
            yearly << at(2021 + i, 2, 14, 9, 0);
        }
        repeating(QStringLiteral("Daily stand-up"), QStringLiteral("D"), daily, QString());
        // The adjust value goes into both RepeatAdjust and dispRepeatAdjust; the daily and yearly
        // series leave it empty.
        repeating(QStringLiteral("Weekly review"), QStringLiteral("W"), weekly, QStringLiteral("1"));
        repeating(QStringLiteral("Monthly report"), QStringLiteral("M"), monthly, QStringLiteral("15"));
        repeating(QStringLiteral("Anniversary"), QStringLiteral("Y"), yearly, QString());

        DocumentSpec zoned;
        // 540 minutes is +09:00, so the entry runs from 17:00 to 18:00 local time there.
        zoned.items = appointment(QStringLiteral("Call with Tokyo"), at(2021, 7, 1, 17, 0, 540), at(2021, 7, 1, 18, 0, 540),
                                  QStringLiteral("3"));
        // SendTo and InetSendTo are appended here because appointment adds neither.
        zoned.items << ItemSpec::text(QStringLiteral("Type"), QStringLiteral("2"))
                    << ItemSpec::datetimes(QStringLiteral("OriginalStartDate"), {at(2021, 7, 1, 17, 0, 540)})
                    << ItemSpec::datetimes(QStringLiteral("tmpStartDateTZText"), {at(2021, 7, 1, 10, 0, 60)})
                    << ItemSpec::text(QStringLiteral("StartTimeZone"),
                                      QStringLiteral("Z=-9 DO=0 ZX=35 ZN=Tokyo Standard Time"))
                    << ItemSpec::text(QStringLiteral("SendTo"), canonical(QStringLiteral("Kenji Sato")))
                    << ItemSpec::text(QStringLiteral("InetSendTo"), QStringLiteral("kenji.sato@acme.example"));
        add(zoned, {&calendar});

        // Three required attendees beside two internet entries, two optional ones
        // beside one address and an FYI attendee with a Notes address only.
        DocumentSpec unequal;
        unequal.items = appointment(QStringLiteral("Planning with three"), at(2021, 7, 2, 14, 0), at(2021, 7, 2, 15, 0),
                                    QStringLiteral("3"));
        unequal.items << ItemSpec::text(QStringLiteral("SendTo"), {canonical(QStringLiteral("Bea Hart")),
                                                                   canonical(QStringLiteral("Bo Two")),
                                                                   canonical(QStringLiteral("Cy Wu"))})
                      << ItemSpec::text(QStringLiteral("InetSendTo"),
                                        {QStringLiteral("."), QStringLiteral("b.two@acme.example")})
                      << ItemSpec::text(QStringLiteral("CopyTo"),
                                        {canonical(QStringLiteral("Dora Black")), canonical(QStringLiteral("Ed Ma"))})
                      << ItemSpec::text(QStringLiteral("InetCopyTo"), QStringLiteral("dora.black@acme.example"))
                      << ItemSpec::text(QStringLiteral("BlindCopyTo"), canonical(QStringLiteral("Gus Holm")))
                      << ItemSpec::text(QStringLiteral("InetBlindCopyTo"), QStringLiteral("."));
        add(unequal, {&calendar});
    }

    // Writes one contact that fills every field in the table, plus categories, a group, two dates
    // and a photo, and a small contact of four items with non-ASCII names.
    void contacts()
    {
        // Pairs of item name and value, in the order the items are written.
        const QList<QPair<QString, QString>> fields = {
            {"FullNameInput", "Ann Lee"}, {"NameHelperInput", "Ann"}, {"CompanyName", "Acme Ltd"},
            {"JobTitle", "Sales Manager"}, {"AltFullName", "アン・リー"}, {"FirstName", "Ann"}, {"MiddleInitial", "B"},
            {"LastName", "Lee"}, {"Title", "Dr."}, {"Suffix", "PhD"}, {"MailAddress", "ann.lee@acme.example"},
            {"InternetAddress", "ann.lee@acme.example"}, {"primaryPhoneNumber", "+1 555 0100"},
            {"primaryAddress", "1 Main Street, Springfield"}, {"email_1", "ann@home.example"},
            {"dspEmail1", "Ann (home)"}, {"MiscPhone1", "+1 555 0101"}, {"MiscPhone2", "+1 555 0102"},
            {"MiscPhone3", "+1 555 0103"}, {"email_5", "ann@club.example"}, {"OfficePhoneNumber", "+1 555 0110"},
            {"PhoneNumber", "+1 555 0120"}, {"CellPhoneNumber", "+1 555 0130"}, {"OfficeFAXPhoneNumber", "+1 555 0140"},
            {"PhoneNumber_6", "+1 555 0106"}, {"PhoneNumber_8", "+1 555 0108"}, {"HomeFAXPhoneNumber", "+1 555 0150"},
            {"PhoneNumber_9", "+1 555 0109"}, {"PhoneNumber_10", "+1 555 0199"}, {"SametimeLogin", "alee"},
            {"Department", "Sales"}, {"Location", "Building 4"}, {"Manager", "Bob Smith"}, {"Assistant", "Carl Jones"},
            {"WebSite", "https://acme.example/alee"}, {"Blogsite", "https://blog.example/ann"}, {"Spouse", "Sam Lee"},
            {"Children", "Mia;Tom"}, {"OfficeStreetAddress", "4 Works Road"}, {"OfficeCity", "Springfield"},
            {"OfficeState", "IL"}, {"OfficeZIP", "62701"}, {"OfficeCountry", "USA"}, {"StreetAddress", "1 Main Street"},
            {"City", "Springfield"}, {"State", "IL"}, {"Zip", "62702"}, {"country", "USA"},
            {"OtherStreetAddress", "9 Lake View"}, {"OtherCity", "Chicago"}, {"OtherState", "IL"}, {"OtherZip", "60601"},
            {"OtherCountry", "USA"}, {"FullName", "Ann Lee/Acme"}, {"ShortName", "alee"}, {"AltFullNameSort", "Lee, Ann"},
            {"MailDomain", "Acme"}, {"MailSystem", "1"}, {"Type", "Person"}, {"InternetAddress1", "a.lee@acme.example"},
            {"HomeAddress", "1 Main Street"}, {"BusinessAddress", "4 Works Road"}, {"Photo", "photo.png"},
        };
        DocumentSpec full;
        full.items << ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Person"))
                   << ItemSpec::text(QStringLiteral("From"), owner());
        // Each value is split on ';', so "Mia;Tom" becomes a list of two and every other value a
        // list of one.
        for (const auto &f : fields)
            full.items << ItemSpec::text(f.first, f.second.split(QLatin1Char(';')));
        full.items << ItemSpec::text(QStringLiteral("Categories"), QStringList{QStringLiteral("Work"), QStringLiteral("Golf")})
                   << ItemSpec::text(QStringLiteral("Groups"), QStringLiteral("Sales Team"))
                   << ItemSpec::datetimes(QStringLiteral("Birthday"), {at(1980, 7, 4)})
                   << ItemSpec::datetimes(QStringLiteral("Anniversary"), {at(2005, 9, 17)});
        // The Photo field names this attachment.
        full.attachments = {{"photo.png", kPng}};
        // The full contact is the first ID in people, which folders() uses for ($Users).
        add(full, {&people});

        DocumentSpec small;
        small.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Person")),
                       ItemSpec::text(QStringLiteral("FirstName"), QStringLiteral("Zoë")),
                       ItemSpec::text(QStringLiteral("LastName"), QStringLiteral("Ångström")),
                       ItemSpec::text(QStringLiteral("MailAddress"), QStringLiteral("zoe@example.se"))};
        add(small, {&people});
    }

    // Writes a task, a journal entry and two groups; the groups are filed in people alongside the
    // contacts.
    void tasksJournalGroups()
    {
        DocumentSpec task;
        task.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Task")),
                      ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Prepare budget")),
                      ItemSpec::text(QStringLiteral("From"), owner()),
                      ItemSpec::text(QStringLiteral("SendTo"), canonical(QStringLiteral("Ann Lee"))),
                      ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {at(2021, 4, 1)}),
                      ItemSpec::datetimes(QStringLiteral("DueDate"), {at(2021, 4, 30)}),
                      ItemSpec::text(QStringLiteral("Importance"), QStringLiteral("1")),
                      ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("Budget for 2022")}))};
        add(task, {&todo});

        DocumentSpec entry;
        entry.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("JournalEntry")),
                       ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Trade fair notes")),
                       ItemSpec::datetimes(QStringLiteral("DiaryDate"), {at(2021, 3, 20)}),
                       ItemSpec::datetimes(QStringLiteral("TimeCreated"), {at(2021, 3, 20, 18, 0)}),
                       ItemSpec::text(QStringLiteral("Categories"), QStringLiteral("Travel")),
                       ItemSpec::richText(QStringLiteral("Body"), plainBody({QStringLiteral("Met three suppliers.")}))};
        add(entry, {&journal});

        DocumentSpec smallGroup;
        smallGroup.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Group")),
                            ItemSpec::text(QStringLiteral("ListName"), QStringLiteral("Sales Team")),
                            ItemSpec::text(QStringLiteral("ListOwner"), owner()),
                            ItemSpec::text(QStringLiteral("ListDescription"), QStringLiteral("Everyone in sales")),
                            ItemSpec::text(QStringLiteral("Members"),
                                           {canonical(QStringLiteral("Ann Lee")), QStringLiteral("bob.smith@acme.example"),
                                            canonical(QStringLiteral("Carl Jones"))})};
        add(smallGroup, {&people});
        QStringList many;
        // 500 members numbered with three zero-padded digits, member000 to member499, to give a
        // long text list.
        for (int i = 0; i < 500; ++i)
            many << QStringLiteral("member%1@acme.example").arg(i, 3, 10, QLatin1Char('0'));
        DocumentSpec largeGroup;
        largeGroup.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Group")),
                            ItemSpec::text(QStringLiteral("ListName"), QStringLiteral("All Staff")),
                            ItemSpec::text(QStringLiteral("ListOwner"), owner()),
                            ItemSpec::text(QStringLiteral("Members"), many)};
        add(largeGroup, {&people});
    }

    // Writes options.extraDocuments generated mails. Dates, subjects, senders and the choice of
    // which mails get an attachment follow from the index i. Body words and attachment sizes come
    // from one generator seeded with options.seed, whose draws run through all the mails in turn.
    void extra()
    {
        QRandomGenerator random(options.seed);
        static const QStringList words = {QStringLiteral("budget"), QStringLiteral("meeting"), QStringLiteral("report"),
                                          QStringLiteral("Grüße"), QStringLiteral("plan"), QStringLiteral("review")};
        // Posted in London, Paris, Moscow and New York in turn.
        static const int zones[] = {0, 60, 180, -300};
        for (int i = 0; i < options.extraDocuments; ++i) {
            // Each field cycles with i: i = 5 gives 6 June 2021, 05:05 at +60 minutes. Days stop
            // at 28, so the day exists in every month.
            const LNDatetime posted = at(2020 + i % 2, 1 + i % 12, 1 + i % 28, i % 24, i % 60, zones[i % 4]);
            // Two words and the index: i = 5 gives "review budget #5". The first word changes with
            // every mail and the second every six mails.
            const QString subject = QStringLiteral("%1 %2 #%3").arg(words[i % words.size()], words[(i / 6) % words.size()]).arg(i);
            DocumentSpec doc;
            // Senders repeat every 97 mails.
            doc.items = mailHead(subject, QStringLiteral("Sender %1").arg(i % 97), QStringLiteral("s%1@example.com").arg(i % 97),
                                 {owner()}, {options.ownerAddress}, posted);
            // size counts the QChars of the body joined with spaces, and each added line adds its
            // length plus one for the separator. The loop therefore stops at the first line that
            // reaches bodyBytes. Words such as Grüße take more bytes in UTF-8 than this count, and
            // each line draws eight words from random.
            QStringList body{subject, QStringLiteral("Line two of message %1.").arg(i)};
            // Lines of words up to the body size asked for.
            for (qsizetype size = body.join(u' ').size(); size < options.bodyBytes; size += body.last().size() + 1)
                body << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8.")
                            .arg(words[random.bounded(int(words.size()))], words[random.bounded(int(words.size()))],
                                 words[random.bounded(int(words.size()))], words[random.bounded(int(words.size()))],
                                 words[random.bounded(int(words.size()))], words[random.bounded(int(words.size()))],
                                 words[random.bounded(int(words.size()))], words[random.bounded(int(words.size()))]);
            doc.items << ItemSpec::richText(QStringLiteral("Body"), plainBody(body));
            // Mails whose index is a multiple of attachmentEvery, starting at i = 0, get an
            // attachment; none do when attachmentBytes is zero.
            if (options.attachmentBytes > 0 && i % options.attachmentEvery == 0) {
                // The size varies around attachmentBytes by up to a quarter either way. With 1000,
                // bounded(501) gives 0 to 500, so the size runs from 750 to 1250. This draw
                // follows the body draws, so changing bodyBytes also changes the sizes.
                const qint64 size = options.attachmentBytes + qint64(random.bounded(int(options.attachmentBytes / 2 + 1)))
                                    - options.attachmentBytes / 4;
                // The attachment bytes are seeded with the index i rather than options.seed.
                doc.attachments = {{QStringLiteral("file%1.bin").arg(i).toUtf8(), bytesOf(size, quint32(i))}};
            }
            // The creation date equals the posted date, so add keeps it. Indexes 0 to 9, 100 to
            // 109 and so on go to sent: i = 105 does, while i = 15 goes to inbox.
            doc.created = posted;
            // Ten in every hundred to Sent, so that both folders hold the same mix
            // of mails with and without attachments.
            add(doc, {(i / 10) % 10 == 0 ? &sent : &inbox});
        }
    }

    // Turns the collected ID lists into view folders, so it must run after all the content
    // methods. Some lists feed two folders: people feeds ($People) and ($Contacts), and calendar
    // feeds ($Meetings) and ($Calendar).
    void folders()
    {
        // Wraps each ID as a document entry, keeping the list's order.
        auto entries = [](const QList<NOTEID> &ids) {
            QList<EntrySpec> list;
            for (NOTEID id : ids)
                list << EntrySpec::document(id);
            return list;
        };
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, entries(inbox));
        builder.addViewFolder(QStringLiteral("($Sent)"), false, entries(sent));
        builder.addViewFolder(QStringLiteral("($Drafts)"), false, entries(drafts));
        builder.addViewFolder(QStringLiteral("($Trash)"), true, entries(trash));
        builder.addViewFolder(QStringLiteral("($All)"), false, entries(all));
        builder.addViewFolder(QStringLiteral("($Alarms)"), false, entries(alarms));
        builder.addViewFolder(QStringLiteral("($JunkMail)"), true, entries(junk));
        builder.addViewFolder(QStringLiteral("($Meetings)"), false, entries(calendar));
        builder.addViewFolder(QStringLiteral("($ToDo)"), false, entries(todo));
        builder.addViewFolder(QStringLiteral("($Journal)"), false, entries(journal));
        builder.addViewFolder(QStringLiteral("($People)"), false, entries(people));
        builder.addViewFolder(QStringLiteral("($Follow-Up)"), false, entries(followUp));
        builder.addViewFolder(QStringLiteral("($Contacts)"), false, entries(people));
        builder.addViewFolder(QStringLiteral("($Calendar)"), false, entries(calendar));
        builder.addViewFolder(QStringLiteral("Projects"), true, entries(projects));
        // Nested folder names separate the levels with a backslash.
        builder.addViewFolder(QStringLiteral("Projects\\2019"), true, entries(projects2019));
        builder.addViewFolder(QStringLiteral("Projects\\2019\\Q1"), true, entries(projectsQ1));
        builder.addViewFolder(QStringLiteral("Personal"), true, entries(personal));
        // Created with no entries.
        builder.addViewFolder(QStringLiteral("Empty folder"), true);
        // A visible view with category rows, and hidden views.
        QList<EntrySpec> byCategory{EntrySpec::categoryRow(QStringLiteral("Travel"))};
        // calendar.mid(0, 3) takes the first three calendar documents, which come from
        // calendarEntries because it runs before edgeCases: the single appointment, the all-day
        // entry and the daily series.
        byCategory << entries(journal) << EntrySpec::categoryRow(QStringLiteral("Work")) << entries(calendar.mid(0, 3));
        builder.addViewFolder(QStringLiteral("By Category"), false, byCategory);
        builder.addViewFolder(QStringLiteral("(Rules)"), false);
        // people.mid(0, 1) is the full contact, the first document contacts() adds.
        builder.addViewFolder(QStringLiteral("($Users)"), false, entries(people.mid(0, 1)));
    }
};

} // namespace

// Writes one complete mailbox to filePath. The content methods run in a fixed order, folders()
// runs after all of them, and finish() runs last.
void writeMailbox(const QString &filePath, const MailboxOptions &options)
{
    // An empty title becomes the owner's name followed by "'s mail".
    const QString title = options.title.isEmpty() ? options.owner + QStringLiteral("'s mail") : options.title;
    notesrt::DatabaseBuilder builder(filePath, title);
    // Aggregate initialisation: the builder and options references, then the sixteen folder lists,
    // all empty.
    Writer w{builder, options, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    w.mails();
    w.lookAlikesAndUnequalLists();
    w.calendarEntries();
    // Running after calendarEntries keeps the 1500 appointment behind the calendar entries that
    // folders() picks for By Category.
    if (options.edgeCases)
        w.edgeCases();
    w.contacts();
    w.tasksJournalGroups();
    w.extra();
    w.folders();
    builder.finish();
}

// Writes a site folder holding a local mailbox, two mailboxes under a server folder and a
// site.json that describes where they are. The server's folder path is given relative to folder.
void writeSite(const QString &folder)
{
    const QString server = QStringLiteral("servers/mail01");
    // mkpath also creates missing parent folders; on failure the function throws with the full
    // path.
    for (const QString &sub : {QStringLiteral("local"), server + QStringLiteral("/mail")})
        if (!QDir().mkpath(folder + QLatin1Char('/') + sub))
            throw std::runtime_error("cannot create the site folder " + (folder + QLatin1Char('/') + sub).toStdString());
    // local keeps the default seed of MailboxOptions, while jdoe and asmith set seeds 2 and 3.
    // jdoe also keeps the default owner and address.
    MailboxOptions local;
    local.owner = QStringLiteral("Sam Sample");
    local.ownerAddress = QStringLiteral("sam.sample@acme.example");
    writeMailbox(folder + QStringLiteral("/local/sample-mailbox.nsf"), local);
    MailboxOptions jdoe;
    jdoe.seed = 2;
    writeMailbox(folder + QLatin1Char('/') + server + QStringLiteral("/mail/jdoe.nsf"), jdoe);
    MailboxOptions asmith;
    asmith.owner = QStringLiteral("Ann Smith");
    asmith.ownerAddress = QStringLiteral("asmith@acme.example");
    asmith.seed = 3;
    writeMailbox(folder + QLatin1Char('/') + server + QStringLiteral("/mail/asmith.nsf"), asmith);

    // format is 1. servers lists one server with its canonical name and its folder relative to the
    // site. local names the local folder, and the last two entries come from the demo directory
    // functions.
    QJsonObject site{
        {QStringLiteral("format"), 1},
        {QStringLiteral("servers"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("CN=Mail01/O=Acme")},
                                {QStringLiteral("folder"), server}}}},
        {QStringLiteral("local"), QStringLiteral("local")},
        {QStringLiteral("exchange"), demoExchangeDirectory()},
        {QStringLiteral("outlook"), demoOutlook()},
    };
    // QSaveFile writes to a temporary file and replaces site.json only on commit, so a failed
    // open, write or commit leaves the previous file in place and throws.
    QSaveFile file(folder + QStringLiteral("/site.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(site).toJson()) < 0 || !file.commit())
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
}

} // namespace nsfgen
