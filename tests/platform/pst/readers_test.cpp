// Files we write are read back by programs nobody here wrote: readpst/lspst
// (pst-utils) and pffinfo/pffexport (pff-tools).
#include "platform/pst/store.h"

#include "pst_test_support.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace pst;
using psttest::run;

namespace {

// Skips the test, rather than failing it, when readpst, pffexport or lspst is missing. It expands
// to a bare if statement, so use it only as a whole statement of its own.
#define REQUIRE_TOOLS()                                                                              \
    if (!psttest::haveTool("readpst") || !psttest::haveTool("pffexport") || !psttest::haveTool("lspst")) \
    GTEST_SKIP() << "pst-utils and pff-tools are not installed"

// Removes the folder first, so files left by an earlier run cannot satisfy the text searches
// below. The folder lies under the system temp folder with a fixed name per caller, not in the
// test's private folder.
QString exportDir(const QString& name)
{
    const QString dir = QDir::tempPath() + "/pst-out/" + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

// Inbox gets two mails: one read with a 100 KiB attachment, and one unread without an attachment.
// Its nested "Archive 2019" folder gets one mail with a 20000-byte attachment. addItemKinds then
// adds its own folders and items. The store object goes out of scope before any external program
// opens the returned path.
std::string writeSample(const QString& name)
{
    const std::string path = psttest::tempPath(name);
    Store s = Store::create(path);
    Folder inbox = s.ipmSubtree().createChild(u"Inbox", u"IPF.Note");
    Folder archive = inbox.createChild(u"Archive 2019", u"IPF.Note");
    psttest::addMail(inbox, u"First mail", 100 * 1024);
    psttest::addMail(inbox, u"Second mail", 0, false);
    psttest::addMail(archive, u"Archived mail", 20000);
    psttest::addItemKinds(s);
    return path;
}

} // namespace

TEST(PstReaders, PffToolsReadFoldersMessagesAndAttachments)
{
    REQUIRE_TOOLS();
    const QString pst = QString::fromStdString(writeSample("pff.pst"));
    // pffinfo reads only the file header and folder summary, so this is a cheap first check before
    // the full export.
    const QByteArray info = run("pffinfo", {pst});
    EXPECT_TRUE(info.contains("64-bit")) << info.toStdString();
    EXPECT_TRUE(info.contains("Subtree")) << info.toStdString();

    const QString out = exportDir("pff");
    // pffexport writes below "<target>.export". The "-f all" option also produces the .html and
    // .rtf body files searched for at the end of this test.
    run("pffexport", {"-q", "-f", "all", "-t", out + "/x", pst});
    const QString root = out + "/x.export/Top of Personal Folders";
    const QStringList files = psttest::filesBelow(root);
    // Folder tree as written.
    for (const char* dir : {"Inbox/Archive 2019", "Contacts", "Calendar", "Tasks", "Journal", "Notes", "Posts", "Deleted Items"})
        EXPECT_TRUE(QDir(root + "/" + dir).exists()) << dir;
    // Message counts per folder.
    auto messagesIn = [&](const QString& folder) {
        // pffexport turns each item into a folder whose name starts with its kind. Counting those
        // names skips real subfolders: Inbox holds two "Message…" entries plus "Archive 2019",
        // which matches no prefix, so the count is 2.
        QStringList names = QDir(root + "/" + folder).entryList({"Message*", "Contact*", "Appointment*", "Task*", "Note*", "Meeting*", "Activity*", "Journal*", "Distribution*", "Item*"}, QDir::Dirs);
        return names.size();
    };
    EXPECT_EQ(messagesIn("Inbox"), 2);
    EXPECT_EQ(messagesIn("Inbox/Archive 2019"), 1);
    // The Contacts folder holds both the contact and the distribution list written by
    // addItemKinds, hence 2.
    EXPECT_EQ(messagesIn("Contacts"), 2);

    // Bodies, headers and attachment bytes.
    const QByteArray text = psttest::allText(root + "/Inbox");
    EXPECT_TRUE(text.contains("Plain body of First mail"));
    EXPECT_TRUE(text.contains("Sam Sender"));
    EXPECT_TRUE(text.contains("First mail"));
    // The suffix restricts the search to the recipient lists, so the address cannot be matched in
    // a body or header by accident.
    EXPECT_TRUE(psttest::allText(root + "/Inbox", "Recipients.txt").contains("ann@example.com"));
    bool foundAttachment = false;
    for (const QString& f : files) {
        // The exported path ends with the attachment's file name, which addMail builds as
        // "data-<subject>.bin". The content must equal the deterministic pattern addMail wrote for
        // this mail.
        if (f.endsWith("data-First mail.bin")) {
            foundAttachment = true;
            const QByteArray bytes = psttest::readFile(root + "/" + f);
            const Bytes expected = psttest::pattern(100 * 1024, 10);
            EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
        }
    }
    // Without this flag, a missing attachment file would pass silently, because the loop above
    // only checks files it finds.
    EXPECT_TRUE(foundAttachment) << files.join('\n').toStdString();
    // Item kinds with their own properties (pffexport leaves IPM.Post out).
    const QByteArray all = psttest::allText(root);
    for (const char* s : {"Grace Hopper", "Design review", "Write the report", "Phone call with Ann", "Team list", "Sticky reminder"})
        EXPECT_TRUE(all.contains(s)) << s;
    const QByteArray appointment = psttest::allText(root + "/Calendar", "Appointment.txt");
    // The tab runs are part of pffexport's column layout and are matched exactly, so a change in
    // its padding breaks these checks.
    EXPECT_TRUE(appointment.contains("Location:\t\t\t\tRoom 101")) << appointment.toStdString();
    EXPECT_TRUE(appointment.contains("Start time:\t\t\t\tNov 24, 2023 22:13:20"));
    EXPECT_TRUE(appointment.contains("End time:\t\t\t\tNov 24, 2023 23:13:20"));
    const QByteArray contact = psttest::allText(root + "/Contacts", "Contact.txt");
    EXPECT_TRUE(contact.contains("Email address 1:\t\t\tgrace@example.com")) << contact.toStdString();
    EXPECT_TRUE(contact.contains("Company name:\t\t\t\tNavy"));
    EXPECT_TRUE(psttest::allText(root + "/Contacts", "DistributionList.txt").contains("Team list"));
    // pffexport prints the task's completion, a double of 0.5, in exponent form.
    EXPECT_TRUE(psttest::allText(root + "/Tasks", "Task.txt").contains("Percentage complete:\t\t\t5.000000e-01"));
    EXPECT_TRUE(psttest::allText(root + "/Journal").contains("Phone call with Ann"));
    EXPECT_TRUE(psttest::allText(root + "/Notes", "Message.txt").contains("Sticky reminder"));
    const QByteArray photo = psttest::allText(root + "/Contacts", "ContactPicture.jpg");
    // Only the start is compared, so the export may add bytes after the 3000 written ones.
    EXPECT_TRUE(photo.startsWith(QByteArray(reinterpret_cast<const char*>(psttest::pattern(3000, 7).data()), 3000)));
    EXPECT_TRUE(psttest::allText(root, ".html").contains("HTML body of First mail"));
    EXPECT_TRUE(psttest::allText(root, ".rtf").contains("RTF body of First mail"));
}

TEST(PstReaders, ReadpstExportsMailContactsAndCalendar)
{
    REQUIRE_TOOLS();
    const QString pst = QString::fromStdString(writeSample("readpst.pst"));
    // lspst lists folders and subjects straight from the file, without exporting anything.
    const QByteArray list = run("lspst", {pst});
    for (const char* s : {"Folder \"Inbox\"", "Folder \"Archive 2019\"", "Subject: First mail", "Subject: Archived mail"})
        EXPECT_TRUE(list.contains(s)) << s << "\n" << list.toStdString();

    const QString out = exportDir("readpst");
    // Runs with no parallel jobs, quietly, one file per item with an extension (.eml, .vcf, .ics),
    // and contacts as vCards, all written into out.
    run("readpst", {"-j", "0", "-q", "-e", "-cv", "-o", out, pst});
    const QStringList files = psttest::filesBelow(out);
    const QByteArray mails = psttest::allText(out, ".eml");
    EXPECT_TRUE(mails.contains("Subject: First mail"));
    EXPECT_TRUE(mails.contains("Subject: Archived mail"));
    EXPECT_TRUE(mails.contains("Plain body of Second mail"));
    EXPECT_TRUE(mails.contains("To: Ann Archer"));
    EXPECT_TRUE(mails.contains("Cc: Carl Cole"));
    // The Date header is derived from the client submit time that addMail sets.
    EXPECT_TRUE(mails.contains("Date: Tue, 14 Nov 2023 22:13:20 +0000"));
    EXPECT_TRUE(mails.contains("filename=\"data-First mail.bin\""));
    // Either form is accepted: the RTF text inline, or as a separate rtf-body.rtf part.
    EXPECT_TRUE(mails.contains("RTF body of") || mails.contains("rtf-body.rtf"));
    // The attachment travels base64-encoded; its first bytes must be the ones written.
    const Bytes head = psttest::pattern(57, 10);
    const QByteArray b64 = QByteArray(reinterpret_cast<const char*>(head.data()), int(head.size())).toBase64();
    EXPECT_TRUE(mails.contains(b64.left(60))) << "attachment bytes";

    const QByteArray vcards = psttest::allText(out, ".vcf");
    EXPECT_TRUE(vcards.contains("BEGIN:VCARD")) << files.join('\n').toStdString();
    EXPECT_TRUE(vcards.contains("Hopper"));
    EXPECT_TRUE(vcards.contains("grace@example.com"));
    EXPECT_TRUE(vcards.contains("ORG:Navy"));
    EXPECT_TRUE(psttest::allText(out + "/Personal Folders/Journal", ".ics").contains("Phone call with Ann"));

    const QByteArray ics = psttest::allText(out, ".ics");
    EXPECT_TRUE(ics.contains("BEGIN:VEVENT")) << files.join('\n').toStdString();
    EXPECT_TRUE(ics.contains("SUMMARY:Design review"));
    EXPECT_TRUE(ics.contains("LOCATION:Room 101"));
    // Both DTSTART spellings are accepted, with or without the VALUE parameter.
    EXPECT_TRUE(ics.contains("DTSTART;VALUE=DATE-TIME:20231124T221320Z") || ics.contains("DTSTART:20231124T221320Z"))
        << ics.toStdString();
}

TEST(PstReaders, AppendToOutlookFileReadsBack)
{
    REQUIRE_TOOLS();
    FERRY_REQUIRE_FIXTURE(fixture, "pst/outlook-dist-list.pst");
    const std::string path = psttest::tempPath("outlook-append.pst");
    // The test works on a copy, so the fixture itself is never modified.
    ASSERT_TRUE(QFile::copy(fixture, QString::fromStdString(path)));
    // Makes the copy writable by its owner, whatever mode it got from the fixture, before it is
    // opened for writing below.
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner);
    // The immediately invoked lambda destroys its store before the block below opens the same file
    // again.
    const std::string before = [&] { Store s = Store::open(path, false); return psttest::describe(s); }();
    EXPECT_NE(before.find("IPM.DistList \"test dist list\""), std::string::npos) << before;
    {
        Store s = Store::open(path);
        EXPECT_EQ(s.cryptMethod(), CryptMethod::Permute);
        // Neither folder exists in the fixture, so both levels are created here.
        Folder imported = s.ipmSubtree().findOrCreatePath({u"Imported", u"Mail"});
        psttest::addMail(imported, u"Appended mail", 30000);
        // The optionals are dereferenced unchecked; the fixture must contain Inbox and Contacts.
        Folder inbox = *s.ipmSubtree().findChild(u"Inbox");
        psttest::addMail(inbox, u"Into Outlook inbox");
        Folder contacts = *s.ipmSubtree().findChild(u"Contacts");
        Message m = contacts.createMessage(u"IPM.DistList");
        m.setSubject(u"Appended list");
        m.save();
    }
    Store s = Store::open(path, false);
    const std::string after = psttest::describe(s);
    // Everything Outlook wrote is still there, plus what we appended.
    EXPECT_NE(after.find("IPM.DistList \"test dist list\""), std::string::npos) << after;
    EXPECT_NE(after.find("IPM.Contact \"contact name 1\""), std::string::npos) << after;
    // describe prints each subject followed by its flags. It prints each attachment as
    // "att:<name>/<size>", so 30000 is the size passed to addMail.
    EXPECT_NE(after.find("Appended mail\" flags=17"), std::string::npos) << after;
    EXPECT_NE(after.find("att:data-Appended mail.bin/30000"), std::string::npos) << after;
    EXPECT_NE(after.find("IPM.DistList \"Appended list\""), std::string::npos) << after;
    // The lookup in lower case finds "Contacts" through case-insensitive matching. The count is
    // the fixture's two items plus the appended list.
    EXPECT_EQ(s.ipmSubtree().findChild(u"contacts")->contentCount(), 3);

    const QString pst = QString::fromStdString(path);
    const QString out = exportDir("outlook");
    // No "-f" option here: only the default text output is searched.
    run("pffexport", {"-q", "-t", out + "/x", pst});
    const QString root = out + "/x.export/Top of Personal Folders";
    EXPECT_TRUE(psttest::allText(root + "/Imported/Mail").contains("Plain body of Appended mail"));
    EXPECT_TRUE(psttest::allText(root + "/Inbox").contains("Into Outlook inbox"));
    const QByteArray list = run("lspst", {pst});
    EXPECT_TRUE(list.contains("Subject: Appended mail")) << list.toStdString();
    EXPECT_TRUE(list.contains("Subject: Into Outlook inbox"));
    // readpst writes into the same folder as pffexport; the .eml files are searched separately
    // from its output.
    run("readpst", {"-j", "0", "-q", "-e", "-o", out, pst});
    EXPECT_TRUE(psttest::allText(out, ".eml").contains("Subject: Appended mail"));
}

TEST(PstReaders, HundredsOfRowsAndUtf8HtmlReadBack)
{
    // A message with 300 recipients and 300 attachments keeps each table's
    // row index in one level, which readpst and pffexport follow; the HTML
    // body says it is UTF-8.
    REQUIRE_TOOLS();
    const std::string path = psttest::tempPath("rows.pst");
    {
        Store s = Store::create(path);
        Folder inbox = s.ipmSubtree().createChild(u"Inbox");
        Message m = inbox.createMessage();
        m.setSubject(u"Many rows");
        m.setBody(u"Grüße €");
        // The literal is split so that "e" is not read as a further hex digit of the "\x9F"
        // escape.
        m.setHtml("<html><body><p>Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC</p></body></html>");
        for (int i = 0; i < 300; ++i) {
            const std::u16string n = fromUtf8(std::to_string(i));
            m.addRecipient(Recipient::make(u"R" + n, u"r" + n + u"@example.com"));
            // Each attachment holds five copies of one letter, cycling through a to z.
            m.addAttachment(Attachment::make(u"a" + n + u".txt", Bytes(5, uint8_t('a' + i % 26))));
        }
        m.save();
    }
    {
        Store s = Store::open(path, false);
        Folder inbox = *s.ipmSubtree().findChild(u"Inbox");
        // at(0) throws if the folder turned out empty, instead of reading past the end.
        StoredMessage m = inbox.message(inbox.messageIds().at(0));
        EXPECT_EQ(m.recipients().size(), 300u);
        EXPECT_EQ(m.attachments().size(), 300u);
        // The store records 65001, the Windows code page number for UTF-8, alongside the HTML
        // body.
        EXPECT_EQ(m.get(tag::InternetCodepage)->asInt32(), 65001);
    }
    const QString pst = QString::fromStdString(path);
    const QString out = exportDir("rows");
    run("readpst", {"-j", "0", "-q", "-e", "-o", out, pst});
    const QByteArray mail = psttest::allText(out, ".eml");
    // Only attachments produce "filename=" lines, and their names all start with "a", so the count
    // is exactly one per attachment.
    EXPECT_EQ(mail.count("filename=\"a"), 300);
    EXPECT_TRUE(mail.contains("filename=\"a299.txt\""));
    EXPECT_TRUE(mail.contains("Content-Type: text/html; charset=\"utf-8\"")) << mail.left(3000).toStdString();
    EXPECT_TRUE(mail.contains("<p>Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC</p>"));

    run("pffexport", {"-q", "-t", out + "/x", pst});
    const QByteArray recipients = psttest::allText(out + "/x.export", "Recipients.txt");
    // Recipients.txt has one "Email address:" line per recipient row.
    EXPECT_EQ(recipients.count("Email address:"), 300);
    EXPECT_TRUE(recipients.contains("r299@example.com"));
}

TEST(PstReaders, RowsBeyondTheFirstRowBlockReadBack)
{
    // 330 attachments and 200 recipients put each table's rows into more than
    // one block of its row matrix; both readers find every row. readpst shows
    // recipient rows only in its debug log (its headers come from the display
    // lists of the message).
    REQUIRE_TOOLS();
    const std::string path = psttest::tempPath("row-blocks.pst");
    {
        Store s = Store::create(path);
        Folder inbox = s.ipmSubtree().createChild(u"Inbox");
        Message m = inbox.createMessage();
        m.setSubject(u"Rows in blocks");
        m.setBody(u"Many rows");
        for (int i = 0; i < 200; ++i) {
            const std::u16string n = fromUtf8(std::to_string(i));
            m.addRecipient(Recipient::make(u"Person " + n, u"p" + n + u"@example.com"));
        }
        for (int i = 0; i < 330; ++i)
            m.addAttachment(Attachment::make(u"b" + fromUtf8(std::to_string(i)) + u".txt", Bytes(3, uint8_t('a' + i % 26))));
        m.save();
    }
    const QString pst = QString::fromStdString(path);
    const QString out = exportDir("row-blocks");
    // "-d" writes readpst's debug log, the only place where its recipient rows appear.
    run("readpst", {"-j", "0", "-q", "-e", "-d", out + "/debug.log", "-o", out, pst});
    const QByteArray mail = psttest::allText(out, ".eml");
    EXPECT_EQ(mail.count("filename=\"b"), 330);
    EXPECT_TRUE(mail.contains("filename=\"b329.txt\""));
    const QString debug = QString::fromUtf8(psttest::readFile(out + "/debug.log"));
    QSet<QString> names;
    // The set removes names that are logged more than once, so its size counts distinct rows read.
    for (const QRegularExpressionMatch& m : QRegularExpression("Display Name - unicode 1 - (Person \\d+)\n").globalMatch(debug))
        names.insert(m.captured(1));
    EXPECT_EQ(names.size(), 200);
    EXPECT_TRUE(names.contains("Person 199"));

    run("pffexport", {"-q", "-f", "all", "-t", out + "/x", pst});
    const QByteArray recipients = psttest::allText(out + "/x.export", "Recipients.txt");
    EXPECT_EQ(recipients.count("Display name:"), 200);
    EXPECT_TRUE(recipients.contains("Person 199"));
    // Counts only files under an Attachments folder whose names end in "b<number>.txt", one per
    // attachment written.
    EXPECT_EQ(psttest::filesBelow(out + "/x.export").filter(QRegularExpression("Attachments/.*b[0-9]+\\.txt$")).size(), 330);
}
