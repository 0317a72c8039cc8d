// The fields every kind of item takes from the record and the work-folder files:
// a MIME document imported whole, or the header way with its body files,
// attachments and recipients, through the import of command 1126.
#include "engine/item_recipients.h"
#include "engine/message_parts.h"

#include "export/attachment_detach.h"
#include "export/item_record.h"
#include "import_test_support.h"
#include "platform/outlook/dispids.h"
#include "platform/pst/store.h"
#include "platform/text/utf16_file.h"
#include "platform/text/write_mode.h"

#include <QDir>
#include <QFile>

using namespace enginetest;
using outlook::DispatchRef;
namespace item = outlook::dispid::item;

namespace {

// Each is passed as the argument of the item's Fields property, to read back the stored transport
// headers and the stored sender name.
constexpr int kTransportHeaders = 0x007D001F;
constexpr int kSenderName = 0x0C1A001F;

// One attachment as read back from a saved item: its stored file name, its shown name, its
// rendering position and the bytes SaveAsFile wrote.
struct Attached {
    QString fileName, displayName;
    int position;
    QByteArray bytes;
};

// Walks the collection from 1 to Count, re-reading Count on each pass, and saves each attachment
// to one fixed temporary path before reading that file back.
QList<Attached> attachmentsOf(const DispatchRef &item)
{
    QList<Attached> list;
    const DispatchRef collection = item.getProperty(item::Attachments).toDispatch();
    for (int i = 1; i <= collection.getProperty(outlook::dispid::attachments::Count).toInt32(); ++i) {
        const DispatchRef a = collection.getProperty(outlook::dispid::attachments::Item, {i}).toDispatch();
        const QString path = QDir::tempPath() + QStringLiteral("/attachment.bin");
        a.invokeMethod(outlook::dispid::attachment::SaveAsFile, {path});
        QFile file(path);
        // EXPECT rather than ASSERT lets the loop go on, so an attachment whose file cannot be
        // opened still adds an entry, with empty bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        list.append({a.getProperty(outlook::dispid::attachment::FileName).toString(),
                     a.getProperty(outlook::dispid::attachment::DisplayName).toString(),
                     a.getProperty(outlook::dispid::attachment::Position).toInt32(), file.readAll()});
    }
    return list;
}

QStringList recipientsOf(const DispatchRef &item)
{
    QStringList list;
    const DispatchRef collection = item.getProperty(item::Recipients).toDispatch();
    for (int i = 1; i <= collection.getProperty(outlook::dispid::recipients::Count).toInt32(); ++i) {
        const DispatchRef r = collection.getProperty(outlook::dispid::recipients::Item, {i}).toDispatch();
        list << QStringLiteral("%1 <%2> %3 %4")
                    .arg(r.getProperty(outlook::dispid::recipient::Name).toString(),
                         r.getProperty(outlook::dispid::recipient::Address).toString(),
                         r.getProperty(outlook::dispid::recipient::AddressType).toString())
                    .arg(r.getProperty(outlook::dispid::recipient::Type).toInt32());
    }
    return list;
}

// Attachments of a document, as the wizard detaches them.
class Attachments : public IAttachmentSource
{
public:
    explicit Attachments(QList<std::pair<QString, QByteArray>> files) : m_files(std::move(files)) {}
    int AttachmentCount() const override { return int(m_files.size()); }
    QString AttachmentName(int index) const override { return m_files.at(index).first; }
    // Writes the stored bytes to the path that DetachAttachmentsTo chooses, truncating any file
    // already there. The error out-parameter is never set. The call fails only when the file does
    // not open or write returns -1.
    bool DetachTo(int index, const QString &path, QString *) const override
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(m_files.at(index).second) >= 0;
    }

private:
    // Name and bytes of each attachment, in the order DetachAttachmentsTo asks for them by index.
    QList<std::pair<QString, QByteArray>> m_files;
};

class ItemFilling : public ImportTest
{
protected:
    // Command 1126 on the work folder; the item it saved.
    DispatchRef import()
    {
        QString error;
        // The wizard's list path is always the work folder's Attchment.txt, whether or not the
        // test wrote that file.
        EXPECT_TRUE(handler.ImportItem(folder, work(), QString(), workFile(QStringLiteral("Attchment.txt")), error))
            << error.toStdString();
        // Each import adds one item, so the last index is the item just saved. This holds in tests
        // that import several times into one folder without SetUp.
        return savedItem(savedCount());
    }
};

// A two-part message: an HTML part in ISO-8859-1, whose byte the tests expect back as é, and a PDF
// attachment named p.pdf. Its From name, News Desk, is the SenderName the import should give.
const QByteArray kMime = "From: News Desk <news@example.org>\r\n"
                         "To: someone@example.org\r\n"
                         "Subject: Newsletter\r\n"
                         "MIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                         "--b\r\nContent-Type: text/html; charset=iso-8859-1\r\n\r\n<p>caf\xe9</p>\r\n"
                         "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"p.pdf\"\r\n\r\n"
                         "PDF\r\n--b--\r\n";

} // namespace

TEST_F(ItemFilling, AMimeDocumentIsImportedWholeTheRecordLaidOverItAndTheFileGone)
{
    // The record's To list and subject differ from the message's own To and Subject lines. The
    // checks below show which fields the record sets over the message and which the message keeps.
    QStringList lines = fixedLines(QStringLiteral("EMAIL"), QStringLiteral("05/01/2024 10:00:00 AM"),
                                   QStringLiteral("Ann"), QStringLiteral("bob@x.org;"), QStringLiteral("Record subject"));
    lines[10] = QStringLiteral("Bob;");
    // Like every EMAIL record in these tests, it gets one empty line past the fourteen fixed ones.
    lines << QString();
    writeRecord(lines);
    writeFile(QStringLiteral("EmlFile.Eml"), kMime);
    // A text body is present too. The HTML body found below shows that the MIME document, not this
    // file, gives the body.
    writeUtf16(QStringLiteral("TextFile1.txt"), QStringLiteral("not this body"));
    writeFile(QStringLiteral("listed.txt"), "listed");
    writeUtf16(QStringLiteral("Attchment.txt"), QStringLiteral("listed.txt\r\n"));

    // Losses pile up across items, so they are cleared first, and ItemLosses then holds this
    // import's only.
    handler.m_objLogManager.ClearItemLosses();
    const DispatchRef saved = import();
    EXPECT_TRUE(handler.m_objLogManager.ItemLosses().isEmpty());
    // The record's subject wins over the message's "Newsletter".
    EXPECT_EQ(saved.getProperty(item::Subject).toString(), QStringLiteral("Record subject"));
    EXPECT_EQ(saved.getProperty(item::HTMLBody).toString(), QStringLiteral("<p>café</p>"));
    // The sender comes from the message's From name, not from the record's "Ann".
    EXPECT_EQ(saved.getProperty(item::SenderName).toString(), QStringLiteral("News Desk"));
    EXPECT_EQ(recipientsOf(saved), QStringList{QStringLiteral("Bob <bob@x.org> SMTP 1")});
    // The message's attachment, then the listed one that the message lacks.
    const QList<Attached> attached = attachmentsOf(saved);
    ASSERT_EQ(attached.size(), 2);
    EXPECT_EQ(attached.at(0).fileName, QStringLiteral("p.pdf"));
    EXPECT_EQ(attached.at(1).fileName, QStringLiteral("listed.txt"));
    EXPECT_EQ(attached.at(1).bytes, QByteArray("listed"));
    // The file is this item's only: a later item must not find it.
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("EmlFile.Eml"))));
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("listed.txt"))));
}

// The note's attachment table beside its MIME stream: a listed attachment of the
// same name and bytes as one of the message's is that one and arrives once;
// every other listed attachment arrives as well, byte for byte.
TEST_F(ItemFilling, AMimeDocumentKeepsTheListedAttachmentsItsMessageLacks)
{
    // The PDF part is base64 and decodes to the three bytes "PDF", which the table entries are
    // compared against.
    const QByteArray message = "From: ann@x.org\r\nSubject: Files\r\nMIME-Version: 1.0\r\n"
                               "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                               "--b\r\nContent-Type: text/plain\r\n\r\nsee the files\r\n"
                               "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"p.pdf\"\r\n"
                               "Content-Transfer-Encoding: base64\r\n\r\n"
                               + QByteArray("PDF").toBase64() + "\r\n--b--\r\n";
    // A message with no attachment, so any file in the table is one the message lacks.
    const QByteArray plainOnly = "From: ann@x.org\r\nSubject: Files\r\nContent-Type: text/plain\r\n\r\nsee the files\r\n";
    // An attached message with a zero inside, as GMime writes it back.
    const QByteArray forwarded = QByteArrayLiteral("From: Bob <bob@x.org>\nSubject: Forwarded\n\nbefore\0after\nline two");
    // The forwarded message goes in as a message/rfc822 part and is expected back as
    // "Forwarded.eml", its subject plus .eml, with the zero byte kept.
    const QByteArray attachedMessage = "From: ann@x.org\r\nSubject: Files\r\nMIME-Version: 1.0\r\n"
                                       "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                                       "--b\r\nContent-Type: text/plain\r\n\r\nsee the message\r\n"
                                       "--b\r\nContent-Type: message/rfc822\r\n\r\n"
                                       + forwarded + "\r\n--b--\r\n";
    // A message whose attachment's disposition names it so.
    const auto named = [](const QByteArray &disposition) {
        // Only the disposition's parameters change between cases, so each case tests one way of
        // writing the attachment's name.
        return "From: ann@x.org\r\nSubject: Files\r\nMIME-Version: 1.0\r\n"
               "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
               "--b\r\nContent-Type: text/plain\r\n\r\nsee the file\r\n"
               "--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; "
            + disposition + "\r\n\r\nPDF\r\n--b--\r\n";
    };
    // A decomposed spelling, U followed by a combining diaeresis, set against the table's
    // precomposed Ü. The case expects one attachment that keeps the message's spelling.
    const QString nfd = QStringLiteral("U\u0308bersicht.txt");
    using File = std::pair<QString, QByteArray>;
    // table is what the wizard detaches and lists; arrived is what the saved item must hold.
    struct Case {
        const char *name;
        QByteArray eml;
        QList<File> table;
        QList<File> arrived; // attachment names and bytes, in order
    };
    // A listed file matches a message attachment by name, with case and normalisation ignored, and
    // by bytes, and each listed file matches at most one. For example, p.pdf listed twice with
    // "PDF" against one p.pdf in the message gives two attachments, not one or three. The same
    // name with other bytes, or another name with the same bytes, both arrive. The message's
    // attachments come first, then the unmatched listed files in table order. A name that merely
    // begins with p.pdf is no match.
    const Case cases[] = {
        {"one text part, one table-only file", plainOnly, {{"table-only.txt", "only in the table\r\n"}},
         {{"table-only.txt", "only in the table\r\n"}}},
        {"in the message and the table", message, {{"p.pdf", "PDF"}}, {{"p.pdf", "PDF"}}},
        {"the same name, another size", message, {{"p.pdf", "PDF 2"}}, {{"p.pdf", "PDF"}, {"p.pdf", "PDF 2"}}},
        {"another name, the same size", message, {{"q.pdf", "QDF"}}, {{"p.pdf", "PDF"}, {"q.pdf", "QDF"}}},
        {"twice in the table, once in the message", message, {{"p.pdf", "PDF"}, {"p.pdf", "PDF"}},
         {{"p.pdf", "PDF"}, {"p.pdf", "PDF"}}},
        {"the same name and size, other bytes", message, {{"p.pdf", "QDF"}}, {{"p.pdf", "PDF"}, {"p.pdf", "QDF"}}},
        {"twice in the table by name and size, the message holds the second", message,
         {{"p.pdf", "QDF"}, {"p.pdf", "PDF"}}, {{"p.pdf", "PDF"}, {"p.pdf", "QDF"}}},
        {"twice in the table by name and size, the message holds the first", message,
         {{"p.pdf", "PDF"}, {"p.pdf", "QDF"}}, {{"p.pdf", "PDF"}, {"p.pdf", "QDF"}}},
        {"beside a table-only file", message, {{"p.pdf", "PDF"}, {"table-only.txt", "T"}},
         {{"p.pdf", "PDF"}, {"table-only.txt", "T"}}},
        {"an attached message with a zero inside", attachedMessage, {}, {{"Forwarded.eml", forwarded}}},
        {"an attached message with a zero inside, also in the table", attachedMessage, {{"Forwarded.eml", forwarded}},
         {{"Forwarded.eml", forwarded}}},
        {"the name in other letter case", named("filename=\"Report.PDF\""), {{"report.pdf", "PDF"}}, {{"Report.PDF", "PDF"}}},
        {"the name in another normalisation", named("filename=\"" + nfd.toUtf8() + "\""), {{"Übersicht.txt", "PDF"}},
         {{nfd, "PDF"}}},
        {"the name in another normalisation and case", named("filename=\"" + nfd.toUtf8() + "\""),
         {{"übersicht.TXT", "PDF"}}, {{nfd, "PDF"}}},
        {"the name cut at an encoded NUL", named("filename*=utf-8''ab%00cd.txt"), {{"abcd.txt", "PDF"}},
         {{"abcd.txt", "PDF"}}},
        {"the name cut at an encoded NUL, other bytes", named("filename*=utf-8''ab%00cd.txt"), {{"abcd.txt", "QDF"}},
         {{"ab", "PDF"}, {"abcd.txt", "QDF"}}},
        {"the whole name, and a name it begins", message, {{"p.pdf", "PDF"}, {"p.pdf.txt", "PDF"}},
         {{"p.pdf", "PDF"}, {"p.pdf.txt", "PDF"}}},
        {"a name that begins with the whole name, and the whole name", message, {{"p.pdf.txt", "PDF"}, {"p.pdf", "PDF"}},
         {{"p.pdf", "PDF"}, {"p.pdf.txt", "PDF"}}},
    };
    // SetUp runs again for each case, so each case starts with an empty work folder, a new PST and
    // an empty folder.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The test needs no record fields beyond the keyword; the empty line follows the fourteen
        // fixed lines as in the other EMAIL records.
        writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
        writeFile(QStringLiteral("EmlFile.Eml"), c.eml);
        // The returned text is the attachment list as the wizard writes it, and it goes into
        // Attchment.txt below.
        const QString list = DetachAttachmentsTo(Attachments(c.table), work(), {}, nullptr);
        ASSERT_TRUE(ferry::writeUtf16File(workFile(QStringLiteral("Attchment.txt")), list));
        // Clearing per case makes the loss check below see only this case's losses.
        handler.m_objLogManager.ClearItemLosses();

        QList<File> arrived;
        for (const Attached &attached : attachmentsOf(import()))
            arrived.append({attached.displayName, attached.bytes});
        // QList comparison is ordered, so the message's attachments must come before the listed
        // ones, as each case lists them.
        EXPECT_EQ(arrived, c.arrived);
        EXPECT_TRUE(handler.m_objLogManager.ItemLosses().isEmpty());
        // Every listed file is done with, added or not.
        EXPECT_EQ(QDir(work()).entryList(QDir::Files), QStringList({"11comtextjj.txt", "Attchment.txt"}));
    }
}

// A body text in a charset that is not known arrives as UTF-8 when it is valid
// UTF-8 and as Windows-1252 otherwise, never as replacement characters, and each
// such text is a loss that names its charset; so is a text that names no charset
// and is not UTF-8. A known charset is no loss. A zero inside a text is dropped,
// never taken for its end. The import takes the first text of each kind for the
// body: a later text part in a charset that is not known arrives as an attachment
// of its own bytes, and its line says so.
TEST_F(ItemFilling, AMimeBodyInACharsetThatIsNotKnownIsReadAsUtf8OrWindows1252AndLogged)
{
    // The parameters of each part's type ("; charset=...") and its 8-bit text.
    const auto message = [](const QByteArray &plainParameters, const QByteArray &plain, const QByteArray &htmlParameters,
                            const QByteArray &html) {
        // Builds a multipart/alternative with one plain part, then one HTML part, both 8bit, so
        // each text kind occurs once and takes the body.
        return "From: ann@x.org\r\nSubject: Charsets\r\nMIME-Version: 1.0\r\n"
               "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n"
               "--b\r\nContent-Type: text/plain" + plainParameters + "\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
            + plain + "\r\n--b\r\nContent-Type: text/html" + htmlParameters
            + "\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + html + "\r\n--b--\r\n";
    };
    // %1 is filled with "plain-text" or "HTML", the two names the losses use for the parts.
    const QString noCharset = QStringLiteral("The %1 body names no charset and is not UTF-8: it is read as Windows-1252.");
    // The first plain part, in ISO-8859-1, gives the body. The second, in an unknown charset, must
    // come back as an attachment named "attachment" holding its own bytes.
    const QByteArray secondPart = "From: ann@x.org\r\nSubject: Charsets\r\nMIME-Version: 1.0\r\n"
                                  "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                                  "--b\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
                                  "Content-Transfer-Encoding: 8bit\r\n\r\ncaf\xe9\r\n"
                                  "--b\r\nContent-Type: text/plain; charset=x-custom\r\n"
                                  "Content-Transfer-Encoding: 8bit\r\n\r\nsecond caf\xe9 \x80 5\r\n--b--\r\n";
    using File = std::pair<QString, QByteArray>;
    // body and html are the expected texts, losses the expected loss lines in order, and attached
    // the expected attachments.
    const struct {
        const char *what;
        QByteArray eml;
        QString body, html;
        QStringList losses;
        QList<File> attached;
    } cases[] = {
        {"not known", message("; charset=x-unknown", "caf\xe9 \x80 5", "; charset=x-other", "<p>caf\xc3\xa9</p>"),
         QStringLiteral("café € 5"), QStringLiteral("<p>café</p>"),
         {QStringLiteral("The body text in the charset \"x-unknown\", which is not known, is read as Windows-1252."),
          QStringLiteral("The body text in the charset \"x-other\", which is not known, is read as UTF-8.")},
         {}},
        {"known", message("; charset=iso-8859-1", "caf\xe9", "; charset=utf-8", "<p>caf\xc3\xa9</p>"), QStringLiteral("café"),
         QStringLiteral("<p>café</p>"), {}, {}},
        {"none or empty, not UTF-8", message("", "caf\xe9", "; charset=\"\"", "<p>caf\xe9</p>"), QStringLiteral("café"),
         QStringLiteral("<p>café</p>"), {noCharset.arg(QStringLiteral("plain-text")), noCharset.arg(QStringLiteral("HTML"))}, {}},
        {"none or empty, UTF-8", message("; charset=", "caf\xc3\xa9", "", "<p>caf\xc3\xa9</p>"), QStringLiteral("café"),
         QStringLiteral("<p>café</p>"), {}, {}},
        {"a zero inside", message("; charset=utf-8", QByteArray("before\0after", 12), "; charset=iso-8859-1",
                                  QByteArray("<p>caf\xe9\0after</p>", 17)),
         QStringLiteral("beforeafter"), QStringLiteral("<p>caféafter</p>"), {}, {}},
        {"a zero inside, no charset", message("", QByteArray("before\0after", 12), "", QByteArray("<p>caf\xe9\0after</p>", 17)),
         QStringLiteral("beforeafter"), QStringLiteral("<p>caféafter</p>"), {noCharset.arg(QStringLiteral("HTML"))}, {}},
        {"a second text part not known", secondPart, QStringLiteral("café"), QString(),
         {QStringLiteral("The text part in the charset \"x-custom\", which is not known, is kept as the attachment "
                         "\"attachment\" in its own bytes.")},
         {{QStringLiteral("attachment"), "second caf\xe9 \x80 5"}}},
    };
    // No SetUp per case: the items pile up in one folder and import() returns the last. The record
    // and the EML file are written afresh each time, and losses are cleared per case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeRecord(fixedLines(QStringLiteral("EMAIL"), QStringLiteral("05/01/2024 10:00:00 AM"), QStringLiteral("ann@x.org"),
                               QString(), QStringLiteral("Charsets"))
                    << QString());
        writeFile(QStringLiteral("EmlFile.Eml"), c.eml);
        handler.m_objLogManager.ClearItemLosses();
        const DispatchRef saved = import();
        // trimmed() drops any line break left around the text from the part's closing CRLF.
        EXPECT_EQ(saved.getProperty(item::Body).toString().trimmed(), c.body);
        EXPECT_EQ(saved.getProperty(item::HTMLBody).toString().trimmed(), c.html);
        EXPECT_EQ(handler.m_objLogManager.ItemLosses(), c.losses);
        QList<File> attached;
        for (const Attached &attachment : attachmentsOf(saved))
            attached.append({attachment.displayName, attachment.bytes});
        EXPECT_EQ(attached, c.attached);
    }
}

// 8-bit header text names no charset: it is read as UTF-8 when a header's text
// is valid UTF-8 and as Windows-1252 when it holds no UTF-8 letter, never with
// control characters where the typographic characters stand, and a header of
// both kinds run by run; each header that is not UTF-8 is a loss that names it
// and says how it was read. The sender, the subject and the stored headers take
// those letters.
TEST_F(ItemFilling, EightBitHeaderTextIsReadAsUtf8OrWindows1252AndLogged)
{
    // %1 is the header's name, From, Subject or X-Note, as the losses name them.
    const QString line = QStringLiteral("The %1 header names no charset and is not UTF-8: it is read as Windows-1252.");
    const QString mixed = QStringLiteral("The %1 header names no charset and is not UTF-8: its UTF-8 letters are read "
                                         "as UTF-8, its other bytes as Windows-1252.");
    // The body part names UTF-8 explicitly, so only the headers added in each case can cause a
    // loss.
    const QByteArray body = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHallo\r\n";
    const struct {
        const char *what;
        QByteArray head;
        QString sender, subject, storedSubject;
        QStringList losses;
    } cases[] = {
        {"Windows-1252", "From: J\xfcrgen \x93Jay\x94 M\xfcller <j@x.org>\r\nSubject: Preis 100 \x80 f\xfcr Gr\xfc\xdf" "e\r\n",
         QStringLiteral("Jürgen “Jay” Müller"), QStringLiteral("Preis 100 € für Grüße"),
         QStringLiteral("Subject: Preis 100 € für Grüße"), {line.arg(QStringLiteral("From")), line.arg(QStringLiteral("Subject"))}},
        {"UTF-8", "From: J\xc3\xbcrgen \xe2\x80\x9cJay\xe2\x80\x9d <j@x.org>\r\nSubject: Preis 100 \xe2\x82\xac\r\n",
         QStringLiteral("Jürgen “Jay”"), QStringLiteral("Preis 100 €"), QStringLiteral("Subject: Preis 100 €"), {}},
        {"one header of each", "From: J\xc3\xbcrgen <j@x.org>\r\nSubject: \x84Gr\xfc\xdf" "e\x93\r\nX-Note: caf\xe9\r\n",
         QStringLiteral("Jürgen"), QStringLiteral("„Grüße“"), QStringLiteral("Subject: „Grüße“"),
         {line.arg(QStringLiteral("Subject")), line.arg(QStringLiteral("X-Note"))}},
        {"ASCII and encoded words", "From: =?utf-8?Q?J=C3=BCrgen?= <j@x.org>\r\nSubject: =?windows-1252?Q?=84Gr=FC=DFe=93?=\r\n",
         QStringLiteral("Jürgen"), QStringLiteral("„Grüße“"), QStringLiteral("Subject: =?windows-1252?Q?=84Gr=FC=DFe=93?="), {}},
        {"both kinds in one header", "From: J\xc3\xbcrgen M\xfcller <j@x.org>\r\nSubject: Gr\xc3\xbc\xdf" "e \x93" "Caf\xc3\xa9\x94\r\n",
         QStringLiteral("Jürgen Müller"), QStringLiteral("Grüße “Café”"), QStringLiteral("Subject: Grüße “Café”"),
         {mixed.arg(QStringLiteral("From")), mixed.arg(QStringLiteral("Subject"))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The record gives no subject here, so the item's subject comes from the message's Subject
        // header and can be checked against each case.
        writeRecord(fixedLines(QStringLiteral("EMAIL"), QStringLiteral("05/01/2024 10:00:00 AM"), QStringLiteral("ann@x.org"))
                    << QString());
        writeFile(QStringLiteral("EmlFile.Eml"), c.head + body);
        handler.m_objLogManager.ClearItemLosses();
        const DispatchRef saved = import();
        EXPECT_EQ(saved.getProperty(item::SenderName).toString(), c.sender);
        EXPECT_EQ(saved.getProperty(item::Subject).toString(), c.subject);
        // The stored headers are checked with contains(), as they hold more than the subject line.
        const QString stored = saved.getProperty(item::Fields, {kTransportHeaders}).toString();
        EXPECT_TRUE(stored.contains(c.storedSubject)) << stored.toStdString();
        EXPECT_EQ(handler.m_objLogManager.ItemLosses(), c.losses);
    }
}

// The names of the parts within a message and of an attached message that name
// no charset are read as the message's own headers are, each name that is not
// UTF-8 a loss that names it; a name in UTF-8 is none.
TEST_F(ItemFilling, EightBitNamesOfNestedPartsAreReadAsTheHeadersAreAndLogged)
{
    writeRecord(fixedLines(QStringLiteral("EMAIL"), QStringLiteral("05/01/2024 10:00:00 AM"), QStringLiteral("ann@x.org"))
                << QString());
    // Three attachments: one named in Windows-1252 bytes, one named in UTF-8, and an attached
    // message named from its 8-bit Subject plus .eml. Only the first and third should give losses,
    // in that order.
    writeFile(QStringLiteral("EmlFile.Eml"),
              "From: ann@x.org\r\nSubject: Names\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
              "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSee the files.\r\n"
              "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"\x93q\x94.txt\"\r\n\r\nquoted\r\n"
              "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"Gr\xc3\xbc\xc3\x9f" "e.txt\"\r\n\r\nutf\r\n"
              "--b\r\nContent-Type: message/rfc822\r\n\r\nFrom: bo@x.org\r\nSubject: Inner \x93q\x94 Caf\xe9\r\n\r\nInner\r\n"
              "--b--\r\n");
    handler.m_objLogManager.ClearItemLosses();
    const DispatchRef saved = import();
    QStringList names;
    for (const Attached &attachment : attachmentsOf(saved))
        names << attachment.displayName;
    // The attached message's name is its Subject read as Windows-1252 with .eml added.
    EXPECT_EQ(names, (QStringList{QStringLiteral("“q”.txt"), QStringLiteral("Grüße.txt"), QStringLiteral("Inner “q” Café.eml")}));
    const QString line = QStringLiteral("The file name \"%1\" names no charset and is not UTF-8: it is read as Windows-1252.");
    EXPECT_EQ(handler.m_objLogManager.ItemLosses(),
              (QStringList{line.arg(QStringLiteral("“q”.txt")), line.arg(QStringLiteral("Inner “q” Café.eml"))}));
}

// An item as the engine fills it, whose import answers that it left parts out,
// as the import does for a part whose content it cannot read.
class ItemLeavingPartsOut : public outlook::DispatchObject
{
public:
    ItemLeavingPartsOut(DispatchRef item, QString leftOut) : m_item(std::move(item)), m_leftOut(std::move(leftOut)) {}
    // The call first reaches the wrapped item, so the real MIME import runs and its fields arrive.
    // Only the Import method's answer is replaced, by the given text.
    outlook::Variant invoke(outlook::DispId id, outlook::CallKind kind, const std::vector<outlook::Variant> &args) override
    {
        const outlook::Variant result = m_item.invoke(id, kind, args);
        return id == item::Import && kind == outlook::CallKind::Method ? outlook::Variant(m_leftOut) : result;
    }

private:
    DispatchRef m_item;
    QString m_leftOut;
};

// Each part the import could not read is a loss naming it; the rest of the
// message arrives.
TEST_F(ItemFilling, EveryPartTheImportCannotReadIsALossNamingIt)
{
    writeFile(QStringLiteral("EmlFile.Eml"), kMime);
    handler.m_objLogManager.ClearItemLosses();
    // The left-out text has two lines, and each becomes one loss in the same order: the plain-text
    // body first, then the attachment p.pdf.
    const DispatchRef item(std::make_shared<ItemLeavingPartsOut>(
        newItem(QStringLiteral("IPM.Note")), QStringLiteral("the plain-text body\nthe attachment \"p.pdf\"")));
    ItemRecordFields fields;
    // The filling step is called directly rather than through ImportItem, so the wrapped item is
    // the one being filled. The record fields are left default.
    handler.SetToFromBodyCreationDateProrityReadSubject(work(), item, fields, QString());

    // The HTML body still arrives, so parts not named as left out are kept.
    EXPECT_EQ(item.getProperty(item::HTMLBody).toString(), QStringLiteral("<p>café</p>"));
    EXPECT_EQ(handler.m_objLogManager.ItemLosses(),
              (QStringList{QStringLiteral("Failed : the plain-text body of the MIME message cannot be read; the item is "
                                          "saved without it"),
                           QStringLiteral("Failed : the attachment \"p.pdf\" of the MIME message cannot be read; the "
                                          "item is saved without it")}));
}

TEST_F(ItemFilling, AMimeMessageThatIsNoRfc822MessageLeavesTheItemToItsOtherFormatsAsALoss)
{
    QStringList lines = fixedLines(QStringLiteral("EMAIL"), QStringLiteral("05/01/2024 10:00:00 AM"),
                                   QStringLiteral("ann@x.org"), QStringLiteral("bob@x.org;"), QStringLiteral("Broken"));
    lines << QString();
    writeRecord(lines);
    // Bytes that are no message, so the import fails and the item has to be built from the record,
    // TextFile1.txt and the attachment list.
    writeFile(QStringLiteral("EmlFile.Eml"), "this is no message at all");
    writeUtf16(QStringLiteral("TextFile1.txt"), QStringLiteral("the text body"));
    writeFile(QStringLiteral("kept.pdf"), "intact");
    writeUtf16(QStringLiteral("Attchment.txt"), QStringLiteral("kept.pdf\r\n"));
    handler.m_objLogManager.ClearItemLosses();

    const DispatchRef saved = import();
    EXPECT_EQ(saved.getProperty(item::Subject).toString(), QStringLiteral("Broken"));
    EXPECT_EQ(saved.getProperty(item::Body).toString(), QStringLiteral("the text body"));
    EXPECT_EQ(recipientsOf(saved), QStringList{QStringLiteral("bob@x.org <bob@x.org> SMTP 1")});
    // The sent time comes from the record's date even though the message failed.
    EXPECT_FALSE(saved.getProperty(item::SentOn).isEmpty());
    const QList<Attached> attached = attachmentsOf(saved);
    ASSERT_EQ(attached.size(), 1);
    EXPECT_EQ(attached.first().fileName, QStringLiteral("kept.pdf"));
    EXPECT_EQ(attached.first().bytes, QByteArray("intact"));
    // The message file is removed even after a failed import, so a later item cannot read it.
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("EmlFile.Eml"))));

    const QStringList losses = handler.m_objLogManager.ItemLosses();
    ASSERT_EQ(losses.size(), 1);
    // Only the start and the end of the loss are fixed; the error text in between comes from the
    // failed import.
    EXPECT_TRUE(losses.first().startsWith(QStringLiteral("Failed : the MIME message cannot be imported as RFC 822 with error : ")))
        << losses.first().toStdString();
    EXPECT_TRUE(losses.first().endsWith(QStringLiteral("; the item is saved from its text body and its attachments")));
    EXPECT_TRUE(sessionLog().contains(losses.first()));
}

// A MIME message of more parts than one item takes is read, by the import and
// by the lines of what it reads by a guess, up to its last part within the
// bound; the loss counts the parts left out.
TEST_F(ItemFilling, AMimeMessageOfMorePartsThanTheBoundKeepsTheFirstPartsAndTheLossCountsTheOthers)
{
    QStringList lines = fixedLines(QStringLiteral("EMAIL"), QStringLiteral("05/01/2024 10:00:00 AM"),
                                   QStringLiteral("ann@x.org"), QStringLiteral("bob@x.org;"), QStringLiteral("Many parts"));
    lines << QString();
    writeRecord(lines);
    // A body, an attachment, empty multiparts to the bound and two parts past
    // it: an empty multipart and an attachment whose 8-bit name would be read
    // by a guess.
    QByteArray message = "From: ann@x.org\r\nSubject: Parts\r\nMIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                         "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe body.\r\n"
                         "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"first.txt\"\r\n\r\n"
                         "first\r\n";
    // After the body and first.txt, the loop adds kMaxMessageParts - 2 empty multiparts. The two
    // parts after it bring the count the loss reports to kMaxMessageParts + 2, of which 2 are left
    // out.
    for (int i = 3; i <= kMaxMessageParts; ++i)
        message += "--b\r\nContent-Type: multipart/mixed; boundary=\"e\"\r\n\r\n--e--\r\n";
    message += "--b\r\nContent-Type: multipart/mixed; boundary=\"e\"\r\n\r\n--e--\r\n"
               "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"caf\xe9.txt\"\r\n\r\n"
               "past the bound\r\n--b--\r\n";
    writeFile(QStringLiteral("EmlFile.Eml"), message);
    handler.m_objLogManager.ClearItemLosses();

    const DispatchRef saved = import();
    EXPECT_EQ(saved.getProperty(item::Subject).toString(), QStringLiteral("Many parts"));
    EXPECT_EQ(saved.getProperty(item::Body).toString().trimmed(), QStringLiteral("The body."));
    const QList<Attached> attached = attachmentsOf(saved);
    ASSERT_EQ(attached.size(), 1);
    // Only first.txt arrives; the attachment past the bound does not.
    EXPECT_EQ(attached.first().fileName, QStringLiteral("first.txt"));
    EXPECT_EQ(attached.first().bytes, QByteArray("first"));
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("EmlFile.Eml"))));
    const QStringList losses = handler.m_objLogManager.ItemLosses();
    // This is the only loss: the 8-bit name past the bound is never read, so it gives no charset
    // loss.
    EXPECT_EQ(losses, QStringList{QStringLiteral("Failed : the MIME message of the item \"Many parts\" has %1 parts, more "
                                                 "than the 5000 one item takes: the last 2 of them are left out")
                                      .arg(kMaxMessageParts + 2)});
    EXPECT_TRUE(sessionLog().contains(losses.value(0)));
}

TEST_F(ItemFilling, AMimeMessageNestedDeeperThanTheBoundKeepsThePartsBeforeTheDeepOneAndTheLossCountsTheOthers)
{
    QStringList lines = fixedLines(QStringLiteral("EMAIL"), QStringLiteral("05/01/2024 10:00:00 AM"),
                                   QStringLiteral("ann@x.org"), QStringLiteral("bob@x.org;"), QStringLiteral("Deep parts"));
    lines << QString();
    writeRecord(lines);
    // A body and an attachment, then multiparts nested one past the bound,
    // each the one part of the one before; the deepest holds two attachments.
    QByteArray nested = "--n65\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"deep.txt\"\r\n\r\n"
                        "deep\r\n--n65\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; "
                        "filename=\"deeper.txt\"\r\n\r\ndeeper\r\n--n65--\r\n";
    // Builds from the inside out. Each turn wraps nested in a part of the next outer boundary that
    // opens a multipart with boundary n<level>. At level 65 the opening part belongs to n64; at
    // level 2 it belongs to the top boundary b. A closing line is added only for levels above 2,
    // because the message itself closes b. The innermost boundary is fixed as n65, to match
    // kMaxMessageDepth + 1.
    for (int level = kMaxMessageDepth + 1; level > 1; --level) {
        const QByteArray boundary = "n" + QByteArray::number(level);
        const QByteArray outer = level == 2 ? QByteArray("b") : "n" + QByteArray::number(level - 1);
        nested = "--" + outer + "\r\nContent-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n" + nested;
        if (level > 2)
            nested += "--" + outer + "--\r\n";
    }
    const QByteArray message = "From: ann@x.org\r\nSubject: Deep\r\nMIME-Version: 1.0\r\n"
                               "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                               "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe body.\r\n"
                               "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"first.txt\"\r\n\r\n"
                               "first\r\n"
        + nested + "--b--\r\n";
    writeFile(QStringLiteral("EmlFile.Eml"), message);
    handler.m_objLogManager.ClearItemLosses();

    const DispatchRef saved = import();
    EXPECT_EQ(saved.getProperty(item::Subject).toString(), QStringLiteral("Deep parts"));
    EXPECT_EQ(saved.getProperty(item::Body).toString().trimmed(), QStringLiteral("The body."));
    const QList<Attached> attached = attachmentsOf(saved);
    // Neither deep.txt nor deeper.txt arrives, since both lie below the bound.
    ASSERT_EQ(attached.size(), 1);
    EXPECT_EQ(attached.first().fileName, QStringLiteral("first.txt"));
    EXPECT_EQ(attached.first().bytes, QByteArray("first"));
    // The part of the 64th multipart that opens the 65th, and that one's two.
    const QStringList losses = handler.m_objLogManager.ItemLosses();
    EXPECT_EQ(losses, QStringList{QStringLiteral("Failed : the MIME message of the item \"Deep parts\" nests its parts 65 "
                                                 "deep, more than the 64 one item takes: the last 3 parts are left out")});
    EXPECT_TRUE(sessionLog().contains(losses.value(0)));
}

TEST_F(ItemFilling, TheFirstBodyFileOfTheOrderGivesTheBodyInItsOwnEncoding)
{
    // RTF holding two 8-bit bytes, so the check shows its bytes arrive unchanged rather than
    // re-encoded.
    const QByteArray rtf = "{\\rtf1\\ansi caf\xe9 \x80 \\par}";
    struct Case {
        const char *name;
        QList<std::pair<QString, QByteArray>> files;
        outlook::DispId property;
        QByteArray expected; // UTF-8 of the text, or the RTF's bytes
    };
    // A character outside the BMP makes the UTF-16 file hold a surrogate pair, which must survive
    // into the body.
    const QString text = QStringLiteral("Grüße, Привет 😀\r\nline two");
    const QByteArray utf16 = ferry::toUtf16Le(text);
    // The cases show the order: a stored HTML file wins over TextFile1.txt. The RTF files win over
    // the text only when they hold RTF. TextFile3.txt gives the body when it is the only text
    // file.
    const Case cases[] = {
        {"text", {{"TextFile1.txt", utf16}}, item::Body, text.toUtf8()},
        {"stored HTML", {{"ch333.html", ferry::toUtf16Le(u"<p>Straße</p>")}, {"TextFile1.txt", utf16}}, item::HTMLBody,
         QStringLiteral("<p>Straße</p>").toUtf8()},
        {"RTF, its bytes as they are", {{"ch2111.rtf", rtf}, {"ch111.rtf", rtf}, {"TextFile1.txt", utf16}}, item::RTFBody, rtf},
        // A text export in place of the RTF is no RTF body: the plain text is.
        {"no RTF", {{"ch2111.rtf", "plain export"}, {"ch111.rtf", "plain export"}, {"TextFile1.txt", utf16}}, item::Body,
         text.toUtf8()},
        {"further text file", {{"TextFile3.txt", utf16}}, item::Body, text.toUtf8()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty work folder, so body files from an earlier case cannot
        // win.
        SetUp();
        writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
        for (const auto &[name, bytes] : c.files)
            writeFile(name, bytes);
        const DispatchRef saved = import();
        const QString body = saved.getProperty(c.property).toString();
        // The RTF body is compared through toLatin1, one byte per character, because the expected
        // value is the RTF's own bytes, not its UTF-8.
        EXPECT_EQ(c.property == item::RTFBody ? body.toLatin1() : body.toUtf8(), c.expected);
    }
}

// A rich-text body whose RTF export is too large goes as the page of the Notes
// HTML converter, its images listed beside it.
TEST_F(ItemFilling, TheConvertersPageOfALargeRichTextBodyArrivesWithItsImagesAndAttachments)
{
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    // The page is UTF-8 bytes, and its img names the one file listed in 2ImageAttchment.txt.
    const QByteArray page = "<p>Gro\xC3\x9F report</p><img src=\"VZT1_1_4.png\">";
    // converted writes the page with its image list and image; the other case writes an empty page
    // and no image list.
    for (const bool converted : {true, false}) {
        SCOPED_TRACE(converted ? "converted" : "conversion failed");
        SetUp();
        writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
        writeFile(QStringLiteral("ch2111.rtf"), "{\\rtf1 too large to copy}");
        // The plain text body, checked as Body in the failed case.
        writeUtf16(QStringLiteral("TextFile1.txt"), QStringLiteral("Groß report"));
        writeFile(QStringLiteral("2Imagech111.html"), converted ? page : QByteArray());
        if (converted) {
            writeUtf16(QStringLiteral("2ImageAttchment.txt"), QStringLiteral("VZT1_1_4.png\r\n"));
            writeFile(QStringLiteral("VZT1_1_4.png"), png);
        }
        // The document's own attachment, which comes before the page's image in the converted
        // case.
        const QString list = DetachAttachmentsTo(Attachments({{QStringLiteral("report.pdf"), "pdf"}}), work(), {}, nullptr);
        ASSERT_TRUE(ferry::writeUtf16File(workFile(QStringLiteral("Attchment.txt")), list));

        const DispatchRef saved = import();
        QStringList names;
        QList<QByteArray> bytes;
        for (const Attached &attached : attachmentsOf(saved)) {
            names << attached.displayName;
            bytes << attached.bytes;
        }
        if (converted) {
            EXPECT_EQ(saved.getProperty(item::HTMLBody).toString(), QString::fromUtf8(page));
            EXPECT_EQ(names, (QStringList{QStringLiteral("report.pdf"), QStringLiteral("VZT1_1_4.png")}));
            EXPECT_EQ(bytes, (QList<QByteArray>{"pdf", png}));
            // The image's file is removed once it is attached.
            EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("VZT1_1_4.png"))));
        } else {
            // An empty page is a conversion that failed: the plain text is the body.
            EXPECT_EQ(saved.getProperty(item::HTMLBody).toString(), QString());
            EXPECT_EQ(saved.getProperty(item::Body).toString(), QStringLiteral("Groß report"));
            EXPECT_EQ(names, QStringList{QStringLiteral("report.pdf")});
        }
    }
}

TEST_F(ItemFilling, TheWizardsAttachmentListNamesStoredFilesAndTheNamesShown)
{
    // A duplicate name, a name that climbs out of the folder and the record's own file name. Each
    // must arrive with its shown name and bytes, without overwriting a work-folder file.
    const QList<std::pair<QString, QByteArray>> documentFiles = {
        {QStringLiteral("report.pdf"), "first"},
        {QStringLiteral("report.pdf"), "second"},
        {QStringLiteral("../../evil.sh"), "evil"},
        {QStringLiteral("11comtextjj.txt"), "inject"},
    };
    writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
    writeUtf16(QStringLiteral("TextFile1.txt"), QStringLiteral("see the files"));
    // The list names the stored files with the names to show, for example report (2).pdf for the
    // second report.pdf.
    const QString list = DetachAttachmentsTo(Attachments(documentFiles), work(), {}, nullptr);
    ASSERT_TRUE(ferry::writeUtf16File(workFile(QStringLiteral("Attchment.txt")), list));

    const QList<Attached> attached = attachmentsOf(import());
    ASSERT_EQ(attached.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Shown names stay as in the document, even "../../evil.sh" and "11comtextjj.txt", while
        // the stored files had other names.
        EXPECT_EQ(attached.at(i).displayName, documentFiles.at(i).first);
        EXPECT_EQ(attached.at(i).bytes, documentFiles.at(i).second);
        EXPECT_EQ(attached.at(i).position, i + 1); // after a body of no size
        // Each stored file is removed once it is attached.
        EXPECT_FALSE(QFile::exists(workFile(attached.at(i).fileName)));
    }
    EXPECT_EQ(attached.at(1).fileName, QStringLiteral("report (2).pdf"));
}

TEST_F(ItemFilling, AttachmentsNamedLikeStrayBodyPartsAreKeptOnlyTheImportsStrayPartGoes)
{
    // Names shaped like parts an import can add by itself; these two are real attachments and must
    // be kept.
    const std::pair<QString, QByteArray> att{QStringLiteral("ATT00001.htm"), "<p>a real page</p>"};
    const std::pair<QString, QByteArray> untitled{QStringLiteral("Untitled attachment 00012.txt"), "a real text"};
    // A header file whose body holds a part the import makes into an attachment.
    const QByteArray headerWithStrayPart = "Date: 05/01/2024\r\nContent-Type: multipart/mixed; boundary=\"s\"\r\n\r\n"
                                           "--s\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
                                           "--s\r\nContent-Type: text/html; name=\"ATT00001.htm\"\r\n\r\n<p>stray</p>\r\n--s--\r\n";
    struct Case {
        const char *name;
        QList<std::pair<QString, QByteArray>> files;
        QByteArray header; // "aasesedd.eml" of a task, or none for a mail
        QList<QByteArray> kept;
    };
    // Only the last case has a stray part. It alone is dropped, while the listed ATT00001.htm of
    // the same name, with other bytes, is kept. The attachments stay in list order.
    const Case cases[] = {
        {"mail, ATT0 first", {att, untitled}, {}, {att.second, untitled.second}},
        {"mail, untitled first", {untitled, att}, {}, {untitled.second, att.second}},
        {"task whose import makes no part", {att}, "Date: 05/01/2024\r\n", {att.second}},
        {"task whose import makes a stray part", {att, untitled}, headerWithStrayPart, {att.second, untitled.second}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // An empty header means a mail with no header file. Otherwise the case is a task, with
        // item lines and the header written as aasesedd.eml.
        if (c.header.isEmpty()) {
            writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
        } else {
            writeRecord(fixedLines(QStringLiteral("TASK")), QStringLiteral("<ITEM>Owner : Ann</ITEM>\r\n"));
            writeFile(QStringLiteral("aasesedd.eml"), c.header);
        }
        writeUtf16(QStringLiteral("TextFile1.txt"), QStringLiteral("see the files"));
        const QString list = DetachAttachmentsTo(Attachments(c.files), work(), {}, nullptr);
        ASSERT_TRUE(ferry::writeUtf16File(workFile(QStringLiteral("Attchment.txt")), list));

        QList<QByteArray> bytes;
        for (const Attached &attached : attachmentsOf(import()))
            bytes << attached.bytes;
        EXPECT_EQ(bytes, c.kept);
    }
}

TEST_F(ItemFilling, ListedNamesOutsideTheWorkFolderAreRefusedAndLogged)
{
    // A file beside the work folder, which no listed name may reach or remove.
    const QString outside = work() + QStringLiteral("../outside.txt");
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    // A link inside the work folder that points at the outside file.
    ASSERT_TRUE(QFile::link(outside, workFile(QStringLiteral("link.txt"))));
    writeFile(QStringLiteral("good.txt"), "good");
    writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
    // A name that climbs out, an absolute path with a shown name, the link, and one proper file
    // shown as "Good".
    writeUtf16(QStringLiteral("Attchment.txt"),
               QStringLiteral("../outside.txt\r\n/etc/hostname\tHosts\r\nlink.txt\r\ngood.txt\tGood\r\n"));

    const QList<Attached> attached = attachmentsOf(import());
    // Only the proper file arrives; the other three entries add nothing.
    ASSERT_EQ(attached.size(), 1);
    EXPECT_EQ(attached.first().displayName, QStringLiteral("Good"));
    // The outside file is not removed, though listed files are removed after they are attached.
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(sessionLog().contains(QStringLiteral("Refused : the attachment file \"../outside.txt\"")));
    EXPECT_TRUE(sessionLog().contains(QStringLiteral("Refused : the attachment file \"/etc/hostname\"")));
}

TEST_F(ItemFilling, AMessageFileThatIsASymbolicLinkIsNotImported)
{
    struct Case {
        const char *file;
        QStringList lines;
        QString itemLines;
    };
    const Case cases[] = {
        {"EmlFile.Eml", fixedLines(QStringLiteral("EMAIL"), QString(), QString(), QString(), QStringLiteral("Record")) << QString(),
         QString()},
        {"aasesedd.eml", fixedLines(QStringLiteral("TASK"), QString(), QString(), QString(), QStringLiteral("Record")),
         QStringLiteral("<ITEM>Owner : Ann</ITEM>\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        SetUp();
        const QString outside = work() + QStringLiteral("../outside.eml");
        // A message outside the work folder whose sender, subject and body must not reach the
        // item.
        ASSERT_TRUE(ferry::writeFileBytes(outside, "From: Mallory <m@evil.example>\r\nSubject: Outside\r\n\r\nsecret\r\n",
                                          ferry::WriteMode::Truncate, nullptr));
        // The message file's name in the work folder is a link to that outside message.
        ASSERT_TRUE(QFile::link(outside, workFile(QString::fromLatin1(c.file))));
        writeRecord(c.lines, c.itemLines);
        const DispatchRef saved = import();
        // The subject comes from the record, so the item is saved without the message.
        EXPECT_EQ(saved.getProperty(item::Subject).toString(), QStringLiteral("Record"));
        EXPECT_FALSE(saved.getProperty(item::Body).toString().contains(QStringLiteral("secret")));
        EXPECT_NE(saved.getProperty(item::SenderName).toString(), QStringLiteral("Mallory"));
        EXPECT_TRUE(sessionLog().contains(QStringLiteral("symbolic link"))) << sessionLog().toStdString();
        // The link's target stays in place.
        EXPECT_TRUE(QFile::exists(outside));
    }
}

TEST_F(ItemFilling, ImageListEntriesLoseTheirCsvMarksBeforeTheirFilesAreAttached)
{
    // The HTML converter names its images with "_csv" or "csv_" where the files
    // have "csv"; blanks at the ends go too. The attachment list has no such rule.
    writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
    writeUtf16(QStringLiteral("TextFile1.txt"), QStringLiteral("pictures"));
    writeFile(QStringLiteral("onecsv.png"), "one");
    writeFile(QStringLiteral("csvtwo.gif"), "two");
    writeFile(QStringLiteral("a_csv.txt"), "listed as it is");
    // The first entry has a trailing blank and "_csv", the second "csv_"; both must find the files
    // named with plain "csv".
    writeUtf16(QStringLiteral("ImageAttchment.txt"), QStringLiteral("one_csv.png \r\ncsv_two.gif\r\n"));
    writeUtf16(QStringLiteral("Attchment.txt"), QStringLiteral("a_csv.txt\r\n"));
    handler.m_objLogManager.ClearItemLosses();

    const QList<Attached> attached = attachmentsOf(import());
    QStringList names;
    for (const Attached &a : attached)
        names << a.fileName + u'=' + QString::fromLatin1(a.bytes);
    // The attachment list keeps "a_csv.txt" as it is, and its file comes first, then the images in
    // list order.
    EXPECT_EQ(names, (QStringList{"a_csv.txt=listed as it is", "onecsv.png=one", "csvtwo.gif=two"}));
    EXPECT_TRUE(handler.m_objLogManager.ItemLosses().isEmpty()) << handler.m_objLogManager.ItemLosses().join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("onecsv.png"))));
}

TEST_F(ItemFilling, TheImagePageIsTheHtmlBodyWithTheConvertersImagesAttachedAfterIt)
{
    const QString page = QStringLiteral("<html><body><p>Large</p><img src=\"pic.png\"></body></html>");
    writeRecord(fixedLines(QStringLiteral("EMAIL"), QString(), QString(), QString(), QStringLiteral("Large")) << QString());
    // A page named Imagech111.html, without the 2 prefix, must also become the HTML body ahead of
    // TextFile1.txt.
    writeFile(QStringLiteral("Imagech111.html"), page.toUtf8());
    writeUtf16(QStringLiteral("TextFile1.txt"), QStringLiteral("not this body"));
    writeFile(QStringLiteral("piccsv.png"), "\x89PNG");
    writeUtf16(QStringLiteral("2ImageAttchment.txt"), QStringLiteral("pic_csv.png\r\n"));
    // A header file beside the page, which the import removes as well.
    writeFile(QStringLiteral("aasesedd.eml"), "Date: x\r\n");
    writeFile(QStringLiteral("report.pdf"), "%PDF");
    writeUtf16(QStringLiteral("Attchment.txt"), QStringLiteral("report.pdf\r\n"));

    const DispatchRef saved = import();
    EXPECT_EQ(saved.getProperty(item::HTMLBody).toString(), page);
    const QList<Attached> attached = attachmentsOf(saved);
    // The page's image, then the document's own attachment: neither is lost to the page.
    ASSERT_EQ(attached.size(), 2);
    EXPECT_EQ(attached.last().fileName, QStringLiteral("report.pdf"));
    EXPECT_EQ(attached.last().bytes, QByteArray("%PDF"));
    // The page is 57 UTF-8 bytes, so the image's position is expected to be 58.
    EXPECT_EQ(attached.first().fileName, QStringLiteral("piccsv.png"));
    EXPECT_EQ(attached.first().bytes, QByteArray("\x89PNG"));
    // After the page: the rendering position past its size.
    EXPECT_EQ(attached.first().position, int(page.toUtf8().size()) + 1);
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("piccsv.png"))));
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("aasesedd.eml"))));
}

TEST_F(ItemFilling, HeadersAreImportedInTheirEncodingAndTheSenderNamedWithoutASubject)
{
    // The engine's own header (a record with item lines and no header file).
    QStringList lines = fixedLines(QStringLiteral("DIST_LIST"), QStringLiteral("05/01/2024"), QStringLiteral("Zoë Ångström"),
                                   QStringLiteral("Zoë <z@x.org>;"));
    // The record has item lines and no header file, so the engine writes the header itself from
    // the record's lines.
    writeRecord(lines, QStringLiteral("<ITEM>ListName : Team</ITEM>\r\n"));
    DispatchRef saved = import();
    // The To line keeps its non-ASCII letters in the stored headers.
    EXPECT_TRUE(saved.getProperty(item::Fields, {kTransportHeaders}).toString().contains(QStringLiteral("To: Zoë <z@x.org>")));
    // The sender name is set though the record has no subject.
    EXPECT_EQ(saved.getProperty(item::Fields, {kSenderName}).toString(), QStringLiteral("Zoë Ångström"));
    EXPECT_FALSE(stepLog().contains(QStringLiteral("Inside_catch")));

    // The wizard's header: one byte per character.
    SetUp();
    lines = fixedLines(QStringLiteral("TASK"), QStringLiteral("05/01/2024"), QStringLiteral("Jürgen"));
    writeRecord(lines, QStringLiteral("<ITEM>Owner : Jürgen</ITEM>\r\n"));
    // The wizard's header is written from the record's date and sender.
    ASSERT_TRUE(WriteHeaderFile(workFile(QStringLiteral("aasesedd.eml")), lines[3], lines[5], QString()).ok);
    saved = import();
    // The stored headers hold the sender's ü, read back from the one-byte-per-character file.
    EXPECT_TRUE(saved.getProperty(item::Fields, {kTransportHeaders}).toString().contains(QStringLiteral("From: Jürgen"))) << saved.getProperty(item::Fields, {kTransportHeaders}).toString().toStdString();
    EXPECT_EQ(saved.getProperty(item::SenderName).toString(), QStringLiteral("Jürgen"));
}

TEST_F(ItemFilling, ADateThatDoesNotParseIsLeftUnset)
{
    // One date that does not parse, and one that does, in the form the other tests use.
    for (const char *date : {"someday", "05/01/2024 10:00:00 AM"}) {
        SCOPED_TRACE(date);
        SetUp();
        writeRecord(fixedLines(QStringLiteral("EMAIL"), QString::fromLatin1(date)) << QString());
        const DispatchRef saved = import();
        // date[0] == 's' picks "someday", the only case expected to leave both times unset.
        EXPECT_EQ(saved.getProperty(item::SentOn).isEmpty(), date[0] == 's');
        EXPECT_EQ(saved.getProperty(item::ReceivedTime).isEmpty(), date[0] == 's');
    }
}

TEST_F(ItemFilling, RecipientsPairWithTheirNamesAndEmptyEntriesNameNobody)
{
    struct Case {
        const char *to;
        const char *names;
        QStringList expected;
    };
    const Case cases[] = {
        {"a@x.org;b@x.org;", "A;B;", {"A <a@x.org> SMTP 1", "B <b@x.org> SMTP 1"}},
        {"a@x.org;b@x.org", "A;B;", {"A <a@x.org> SMTP 1", "B <b@x.org> SMTP 1"}},
        {"a@x.org;b@x.org;", "A;", {"A <a@x.org> SMTP 1", "b@x.org <b@x.org> SMTP 1"}},
        {"a@x.org;;b@x.org;", "A;;B;", {"A <a@x.org> SMTP 1", "B <b@x.org> SMTP 1"}},
        {".;b@x.org;", "Dot;B;", {"B <b@x.org> SMTP 1"}},
        {";", "", {}},
        {"Ann Lee <ann@x.org>;", ";", {"ann@x.org <ann@x.org> SMTP 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        const DispatchRef mail = newItem(QStringLiteral("IPM.Note"));
        // The fourth and fifth arguments are the names for the To and CC lists; the BCC entry is
        // left unnamed and shows its address.
        SetFields(mail, QString::fromLatin1(c.to), QStringLiteral("c@x.org;"), QStringLiteral("d@x.org;"),
                  QString::fromLatin1(c.names), QStringLiteral("C;"), QString());
        EXPECT_EQ(recipientsOf(mail), QStringList(c.expected) << QStringLiteral("C <c@x.org> SMTP 2")
                                                              << QStringLiteral("d@x.org <d@x.org> SMTP 3"));
    }
}

// Each kind takes the record's To, CC and BCC lists in its own roles: a calendar
// entry's required, optional and FYI attendees come as required and optional
// ones, never as resources (an appointment's BCC type), through the header way
// and the MIME way alike.
TEST_F(ItemFilling, EachKindTakesTheRecipientListsInItsRoles)
{
    struct Case {
        const char *keyword;
        bool mime;
        int cc, bcc;
    };
    // cc and bcc are the types expected for the CC and BCC lists. A calendar entry gives its BCC
    // list type 2, as it does the CC list.
    const Case cases[] = {
        {"EMAIL", false, 2, 3},
        {"EMAIL", true, 2, 3},
        {"CALENDER", false, 2, 2},
        {"CALENDER", true, 2, 2},
        {"TASK", false, 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + (c.mime ? " MIME" : ""));
        SetUp();
        QStringList lines = fixedLines(QString::fromLatin1(c.keyword), QStringLiteral("05/01/2024 10:00:00 AM"),
                                       QStringLiteral("Ann"), QStringLiteral("rq@x.org;"), QStringLiteral("Plan"));
        // Indexes 7 and 8 hold the CC and BCC lists, and 10 to 12 their names.
        lines[7] = QStringLiteral("op1@x.org;op2@x.org;");
        // An entry with no "@" is kept as given, and its type is still SMTP.
        lines[8] = QStringLiteral("fyi@x.org;Fyi Two/Acme;");
        lines[10] = QStringLiteral("Rq;");
        lines[11] = QStringLiteral("Op One;Op Two;");
        // The first BCC entry has an empty name, so it shows its address.
        lines[12] = QStringLiteral(";Fyi Two;");
        // Only the EMAIL record gets the extra empty line.
        if (QByteArray(c.keyword) == "EMAIL")
            lines << QString();
        writeRecord(lines);
        // The MIME cases add a message, and its own To line must not change the roles.
        if (c.mime)
            writeFile(QStringLiteral("EmlFile.Eml"), kMime);
        handler.m_objLogManager.ClearItemLosses();
        const DispatchRef saved = import();
        EXPECT_TRUE(handler.m_objLogManager.ItemLosses().isEmpty()) << handler.m_objLogManager.ItemLosses().join(u'\n').toStdString();
        EXPECT_EQ(recipientsOf(saved), (QStringList{QStringLiteral("Rq <rq@x.org> SMTP 1"),
                                                    QStringLiteral("Op One <op1@x.org> SMTP %1").arg(c.cc),
                                                    QStringLiteral("Op Two <op2@x.org> SMTP %1").arg(c.cc),
                                                    QStringLiteral("fyi@x.org <fyi@x.org> SMTP %1").arg(c.bcc),
                                                    QStringLiteral("Fyi Two <Fyi Two/Acme> SMTP %1").arg(c.bcc)}));
    }
}

// A recipient that the item does not take is a loss of the item that names it,
// and the others still come.
TEST_F(ItemFilling, ARecipientThatCannotBeSetIsALossNamingIt)
{
    const DispatchRef mail = newItem(QStringLiteral("IPM.Note"));
    // Saving before SetFields makes each recipient it tries fail, which is how the losses arise.
    mail.invokeMethod(item::Save);
    handler.m_objLogManager.ClearItemLosses();
    // A saved item takes no further recipient.
    SetFields(mail, QStringLiteral("a@x.org;.;b@x.org;"), QString(), QStringLiteral("c@x.org;"),
              QStringLiteral("Ann;Dot;;"), QString(), QString(), RecipientTypes{}, &handler.m_objLogManager);
    const QStringList losses = handler.m_objLogManager.ItemLosses();
    ASSERT_EQ(losses.size(), 3) << losses.join(u'\n').toStdString();
    EXPECT_TRUE(losses.at(0).startsWith(QStringLiteral("Failed : the recipient \"Ann <a@x.org>\" cannot be set with error : ")))
        << losses.at(0).toStdString();
    EXPECT_TRUE(losses.at(1).startsWith(QStringLiteral("Failed : the recipient \"b@x.org\" cannot be set with error : ")))
        << losses.at(1).toStdString();
    EXPECT_TRUE(losses.at(2).startsWith(QStringLiteral("Failed : the recipient \"c@x.org\" cannot be set with error : ")))
        << losses.at(2).toStdString();
    EXPECT_TRUE(sessionLog().contains(losses.at(0)));
}

namespace {

// The entries "r<first>@x.example;" ... of count numbers, in the pattern given.
QString numbered(int first, int count, const char *pattern = "r%1@x.example;")
{
    QString list;
    for (int k = first; k < first + count; ++k)
        list += QString::fromLatin1(pattern).arg(k);
    return list;
}

} // namespace

// One item takes the first kMaxItemRecipients recipients of its To, CC and BCC
// lists, in turn; the others are left out, a loss that names the item and
// counts them, also for a record at its bound that names a third of a million
// (and far more memory than that bound takes).
TEST_F(ItemFilling, AnItemTakesTheRecipientsOfItsBoundAndTheLossCountsTheOthers)
{
    constexpr int kBound = kMaxItemRecipients;
    const QString shortAddress = QStringLiteral("a@x.example;");
    // The size limit is halved because the record is UTF-16, two bytes a character, and 256
    // characters are kept for the other lines. That quotient in 12-character entries is how many
    // short addresses the To list holds.
    const qsizetype atRecordBound = (kItemRecordSizeLimit / 2 - 256) / shortAddress.size();
    const struct {
        const char *name;
        QString to, cc, bcc, toNames;
        qsizetype named;      // the entries that name somebody
        const char *first;    // the address of the first recipient saved
        const char *last;     // and of the last
        int lastType;
    } cases[] = {
        {"exactly the bound", numbered(0, kBound), {}, {}, {}, kBound, "r0@x.example", "r49999@x.example", 1},
        {"one past it", numbered(0, kBound + 1), {}, {}, {}, kBound + 1, "r0@x.example", "r49999@x.example", 1},
        {"To, CC and BCC a third each, with entries that name nobody", numbered(0, 16668) + QStringLiteral(".;;"),
         numbered(16668, 16667), u';' + numbered(33335, 16667), {}, kBound + 2, "r0@x.example", "r49999@x.example", 3},
        {"with names, in angle brackets", numbered(0, kBound + 1, "<r%1@x.example>;"), {}, {},
         numbered(0, kBound + 1, "Reader %1;"), kBound + 1, "<r0@x.example>", "<r49999@x.example>", 1},
        {"one short address at the record's bound", shortAddress.repeated(atRecordBound), {}, {}, {}, atRecordBound,
         "a@x.example", "a@x.example", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        QStringList lines = fixedLines(QStringLiteral("EMAIL"), QStringLiteral("05/01/2024 10:00:00 AM"),
                                       QStringLiteral("Ann"), c.to, QStringLiteral("To everyone"));
        lines[7] = c.cc;
        lines[8] = c.bcc;
        lines[10] = c.toNames;
        lines << QString();
        writeRecord(lines);
        handler.m_objLogManager.ClearItemLosses();
        QString error;
        // Called directly with an empty attachment list path, as these records list no files.
        ASSERT_TRUE(handler.ImportItem(folder, work(), QString(), QString(), error)) << error.toStdString();
        const QStringList losses = handler.m_objLogManager.ItemLosses();
        if (c.named > kBound) {
            ASSERT_EQ(losses.size(), 1) << losses.join(u'\n').toStdString();
            EXPECT_EQ(losses.front(), QStringLiteral("Failed : the item \"To everyone\" has %1 recipients, more than the "
                                                     "50000 one item takes: the last %2 of them are left out")
                                          .arg(c.named)
                                          .arg(c.named - kBound));
            EXPECT_TRUE(sessionLog().contains(losses.front()));
        } else {
            EXPECT_TRUE(losses.isEmpty()) << losses.join(u'\n').toStdString();
        }
        // The handler lets go of its objects before the PST file is opened directly to read what
        // was stored.
        handler.ReleaseObjects();
        const pst::Store store = pst::Store::open(QFile::encodeName(pstPath()).toStdString(), false);
        const pst::Folder inbox = *store.ipmSubtree().findChild(u"Inbox");
        ASSERT_EQ(inbox.messageIds().size(), 1u);
        const std::vector<pst::PropertyMap> recipients = inbox.message(inbox.messageIds().front()).recipients();
        // Exactly the bound is stored, both when the list has more and at the record's bound.
        ASSERT_EQ(recipients.size(), size_t(kBound));
        const auto address = [](const pst::PropertyMap &r) {
            return QString::fromStdU16String(r.at(pst::tagId(pst::tag::EmailAddress)).asString());
        };
        EXPECT_EQ(address(recipients.front()), QLatin1String(c.first));
        EXPECT_EQ(address(recipients.back()), QLatin1String(c.last));
        EXPECT_EQ(recipients.back().at(pst::tagId(pst::tag::RecipientType)).asInt32(), c.lastType);
    }
}

// The header the engine writes for want of one stands in for a message that
// GMime reads: its address line keeps the record's To list as far as 16,384
// characters take it, each entry whole, and its date lines a date that fits a
// header line. Lists of this shape cost GMime time that grows with the square
// of their length; the record still gives every recipient.
TEST_F(ItemFilling, TheHeaderTheEngineWritesKeepsItsLinesWithinBounds)
{
    const QString entry = QStringLiteral("a,").repeated(50) + QStringLiteral("b@x.example;");
    const QString date = QStringLiteral("05/01/2024 10:00:00 AM");
    const struct {
        const char *name;
        QString to, date;
        QString headerTo, headerDate;
    } cases[] = {
        {"a short list", entry.repeated(3), date, entry.repeated(3), date},
        {"a list of 64 KiB", entry.repeated(65536 / entry.size()), date,
         entry.repeated(16384 / entry.size()), date},
        {"a date of 1 MiB", entry, QStringLiteral("Mon, ").repeated(1 << 18), entry, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        QStringList lines = fixedLines(QStringLiteral("EMAIL"), c.date, QStringLiteral("Ann"), c.to,
                                       QStringLiteral("Header"));
        // The message id, and a body line: the engine writes and imports a header.
        lines << QString() << QString();
        writeRecord(lines);
        const DispatchRef saved = import();
        // The exact header the engine writes; the Delivery-date line has no blank after its colon.
        const QString header = QStringLiteral("Date: %1\r\nDelivery-date:%1\r\nTo: %2").arg(c.headerDate, c.headerTo);
        QFile written(workFile(QStringLiteral("aasesedd.eml")));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The header file is left in the work folder after the import, where it can be read back.
        EXPECT_EQ(QString::fromUtf8(written.readAll()), header);
        // chopped(1) drops the final ";", which the stored To line need not end with.
        EXPECT_TRUE(saved.getProperty(item::Fields, {kTransportHeaders}).toString().contains(c.headerTo.chopped(1)));
        // The record still gives every recipient: one per ";", 585 for the 64 KiB list though the
        // header keeps 146.
        EXPECT_EQ(saved.getProperty(item::Recipients).toDispatch().getProperty(outlook::dispid::recipients::Count).toInt32(),
                  c.to.count(u';'));
    }
}
