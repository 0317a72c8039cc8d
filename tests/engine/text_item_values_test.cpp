// A text item is read value by value on its way from the Notes document into the
// PST file: a value in 8 bits is read as Windows-1252 and leaves the other
// values their letters, a value mixing UTF-8 letters and 8-bit bytes is read run
// by run and keeps the letters of both, and a value cut inside its last
// character (its stored length whole) keeps the letters before it, its item
// saved with a loss that says so. The subject, the categories, the sender, the
// recipients, an attachment's name and a folder's name take the same way, as
// pffexport and readpst read the file back.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "pst_job_frame.h"
#include "pst_readback.h"

#include "platform/notes/database_builder.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace enginetest;
using notesrt::ItemSpec;

namespace {

const QByteArray kGruesse = "Gr\xc3\xbc\xc3\x9f" "e";
const QByteArray kNihon = "\xe6\x97\xa5\xe6\x9c\xac";

// The day every document of these tests is made, posted and dated.
LNDatetime madeOn()
{
    return LNDatetime::fromParts(QDate(2024, 5, 1), QTime(10, 0), 0);
}

// A memo whose subject, sender and recipients are these bytes.
notesrt::DocumentSpec memo(const QByteArray &subject, const QByteArray &from, const QList<QByteArray> &sendTo,
                           const QList<notesrt::AttachmentSpec> &attachments)
{
    notesrt::DocumentSpec mail;
    mail.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Memo")),
                  ItemSpec::textBytes(QStringLiteral("Subject"), {subject}),
                  ItemSpec::textBytes(QStringLiteral("From"), {from}),
                  ItemSpec::textBytes(QStringLiteral("SendTo"), sendTo),
                  ItemSpec::datetimes(QStringLiteral("PostedDate"), {madeOn()})};
    mail.attachments = attachments;
    mail.created = madeOn();
    return mail;
}

// A journal entry whose categories are these bytes.
notesrt::DocumentSpec journalEntry(const QString &subject, const QList<QByteArray> &categories)
{
    notesrt::DocumentSpec entry;
    entry.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("JournalEntry")),
                   ItemSpec::text(QStringLiteral("Subject"), subject),
                   ItemSpec::textBytes(QStringLiteral("Categories"), categories),
                   ItemSpec::datetimes(QStringLiteral("DiaryDate"), {madeOn()}),
                   ItemSpec::datetimes(QStringLiteral("TimeCreated"), {madeOn()})};
    entry.created = madeOn();
    return entry;
}

// A mail job of saving mode 3 into the PST file `name` in a fresh folder, the
// items pffexport reads back from it and the lines of the one session log it
// wrote.
struct ValuesJob {
    PstJobOutcome outcome;
    QString work;
    QString pst;
    QList<ExportedItem> items;
    QStringList logLines;
};

ValuesJob runValuesJob(const QString &dbPath, const QString &folder, const QString &name)
{
    ValuesJob run;
    run.work = freshFolder(folder);
    const QSet<QString> logsBefore = sessionLogs();
    run.outcome = RunPstJob(dbPath, run.work, name, 3, [](FrameProbe &frame) { frame.SetSaveMails(1); });
    const QSet<QString> newLogs = sessionLogs() - logsBefore;
    EXPECT_EQ(newLogs.size(), 1);
    if (newLogs.size() == 1)
        run.logLines = sessionLogLines(*newLogs.cbegin());
    run.pst = run.work + u'/' + name + QStringLiteral(".pst");
    run.items = exportItems(run.pst, run.work);
    return run;
}

} // namespace

TEST(TextItemValues, EveryValueKeepsItsLettersThroughToThePstFile)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    // Journal entries whose categories are the values of the case.
    const struct {
        const char *what;
        QList<QByteArray> values;
        QStringList arrived;
        bool cut;
    } cases[] = {
        {"UTF-8 with one 8-bit value", {kGruesse, "Caf\xe9", kNihon}, {"Grüße", "Café", "日本"}, false},
        {"an incomplete last character", {kGruesse, kNihon.chopped(1)}, {"Grüße", "日"}, true},
        {"all 8-bit", {"Gr\xfc\xdf" "e", "Caf\xe9", "\x93Jay\x94"}, {"Grüße", "Café", "“Jay”"}, false},
        {"all valid", {kGruesse, kNihon}, {"Grüße", "日本"}, false},
    };
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/text-values.nsf");
    const QByteArray folderName = kGruesse + " " + kNihon.chopped(1);
    {
        notesrt::DatabaseBuilder builder(dbPath);
        const NOTEID mailId = builder.addDocument(
            memo("K8 " + kGruesse + " Caf\xc3", "CN=J\xc3\xbcrgen M\xc3\xbc\xc3", {"CN=J\xc3\xbcrgen M\xc3\xbc\xc3", "CN=Ann Lee/O=Acme"},
                 {{"Caf\xe9.txt", "8 bits"}, {kGruesse + "-" + kNihon.chopped(2), "cut"}}));
        QList<notesrt::EntrySpec> journal;
        for (const auto &c : cases)
            journal << notesrt::EntrySpec::document(builder.addDocument(journalEntry(QString::fromLatin1(c.what), c.values)));
        builder.addViewFolderBytes(folderName, true, {notesrt::EntrySpec::document(mailId)});
        builder.addViewFolder(QStringLiteral("($Journal)"), true, journal);
        builder.finish();
    }
    const ValuesJob run = runValuesJob(dbPath, QStringLiteral("text-values"), QStringLiteral("VALUES"));
    // The folder goes by the letters before its cut one.
    EXPECT_EQ(run.outcome.listed, (QStringList{QStringLiteral("Grüße 日\\"), QStringLiteral("($Journal)\\")}));
    EXPECT_EQ(run.outcome.saved, 5);
    EXPECT_EQ(run.outcome.savedWithLoss, 2);

    const ExportedItem *mail = itemWithSubject(run.items, QStringLiteral("K8 Grüße Caf"));
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->folder, QStringLiteral("Grüße 日"));
    EXPECT_EQ(mail->field(QStringLiteral("Sender name")), QStringLiteral("Jürgen Mü"));
    const QStringList recipients = recipientsOf(*mail);
    ASSERT_EQ(recipients.size(), 2);
    EXPECT_TRUE(recipients.at(0).contains(QStringLiteral("Jürgen Mü <"))) << recipients.at(0).toStdString();
    EXPECT_TRUE(recipients.at(1).startsWith(QStringLiteral("Ann Lee <"))) << recipients.at(1).toStdString();
    EXPECT_EQ(mail->attachments.keys(), (QStringList{"Café.txt", "Grüße-日"}));
    EXPECT_EQ(mail->attachments.values(), (QList<QByteArray>{"8 bits", "cut"}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ExportedItem *entry = itemWithSubject(run.items, QString::fromLatin1(c.what));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->values.namedTexts(QStringLiteral("Keywords")), c.arrived);
    }

    const ReadpstOutput readback = readpst(run.pst, run.work);
    const QByteArray mbox = readback.filesEndingIn(QStringLiteral("Grüße 日/mbox"));
    EXPECT_TRUE(mbox.contains("Jürgen Mü")) << mbox.toStdString();
    EXPECT_FALSE(mbox.contains("\xc3\x83")) << mbox.toStdString(); // no "Ã" of a misread letter

    const auto logged = [&run](const QString &text) { return run.logLines.filter(text).size(); };
    EXPECT_EQ(logged(QStringLiteral("Saving folder \"Grüße 日\": its name is damaged: it is saved as far as it is stored.")), 1);
    for (const char *item : {"Subject", "From", "SendTo"})
        EXPECT_EQ(logged(QStringLiteral("saved with a loss: The item \"%1\" is damaged: it is saved as far as it is stored.")
                             .arg(QLatin1String(item))),
                  1)
            << item;
    EXPECT_EQ(logged(QStringLiteral("saved with a loss: The name of the attachment \"Grüße-日\" is damaged: it is saved as "
                                    "far as it is stored.")),
              1);
    EXPECT_EQ(logged(QStringLiteral("saved with a loss: The item \"Categories\" is damaged: it is saved as far as it is stored.")), 1);
    EXPECT_TRUE(profiles().isEmpty());
}

// A value mixing UTF-8 letters and one 8-bit byte keeps the letters of both,
// its item saved with a loss that says how it was read (a folder's name with
// its own line); a character of four bytes cut after ASCII is cut with the
// damaged line.
TEST(TextItemValues, AValueOfBothKindsKeepsTheLettersOfEachThroughToThePstFile)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    enum Where { Sender, Category, AttachmentName };
    const struct {
        const char *what;
        Where where;
        QByteArray bytes;
        QString arrived;
        QString line;
    } cases[] = {
        {"a sender", Sender, "J\xc3\xbcrgen M\xfcller", QStringLiteral("Jürgen Müller"),
         QStringLiteral("The item \"From\" is not UTF-8: its UTF-8 letters are read as UTF-8, its other bytes as "
                        "Windows-1252.")},
        {"a category", Category, "Gr\xc3\xbc\xdf" "e Caf\xc3\xa9", QStringLiteral("Grüße Café"),
         QStringLiteral("The item \"Categories\" is not UTF-8: its UTF-8 letters are read as UTF-8, its other bytes as "
                        "Windows-1252.")},
        {"an attachment name", AttachmentName, kGruesse + " Caf\xe9.txt", QStringLiteral("Grüße Café.txt"),
         QStringLiteral("The name of the attachment \"Grüße Café.txt\" is not UTF-8: its UTF-8 letters are read as "
                        "UTF-8, its other bytes as Windows-1252.")},
        {"a cut emoji after ASCII", Category, "smile\xf0\x9f\x98", QStringLiteral("smile"),
         QStringLiteral("The item \"Categories\" is damaged: it is saved as far as it is stored.")},
    };
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/mixed-values.nsf");
    {
        notesrt::DatabaseBuilder builder(dbPath);
        QList<notesrt::EntrySpec> inbox, journal;
        for (const auto &c : cases) {
            const QString subject = QString::fromLatin1(c.what);
            if (c.where == Category) {
                journal << notesrt::EntrySpec::document(builder.addDocument(journalEntry(subject, {c.bytes})));
                continue;
            }
            notesrt::DocumentSpec document;
            document.created = madeOn();
            document.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Memo")),
                              ItemSpec::text(QStringLiteral("Subject"), subject),
                              ItemSpec::text(QStringLiteral("SendTo"), QStringLiteral("CN=Ann Lee/O=Acme")),
                              ItemSpec::datetimes(QStringLiteral("PostedDate"), {madeOn()})};
            if (c.where == Sender)
                document.items << ItemSpec::textBytes(QStringLiteral("From"), {c.bytes});
            else
                document.attachments = {{c.bytes, "both kinds"}};
            inbox << notesrt::EntrySpec::document(builder.addDocument(document));
        }
        builder.addViewFolderBytes("Gr\xc3\xbc\xdf" "e", true, inbox);
        builder.addViewFolder(QStringLiteral("($Journal)"), true, journal);
        builder.finish();
    }
    const ValuesJob run = runValuesJob(dbPath, QStringLiteral("mixed-values"), QStringLiteral("MIXED"));
    EXPECT_EQ(run.outcome.listed, (QStringList{QStringLiteral("Grüße\\"), QStringLiteral("($Journal)\\")}));
    EXPECT_EQ(run.outcome.saved, int(std::size(cases)));
    EXPECT_EQ(run.outcome.savedWithLoss, int(std::size(cases)));

    const QStringList &lines = run.logLines;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ExportedItem *item = itemWithSubject(run.items, QString::fromLatin1(c.what));
        ASSERT_NE(item, nullptr);
        switch (c.where) {
        case Sender:
            EXPECT_EQ(item->field(QStringLiteral("Sender name")), c.arrived);
            break;
        case Category:
            EXPECT_EQ(item->values.namedTexts(QStringLiteral("Keywords")), QStringList{c.arrived});
            break;
        case AttachmentName:
            EXPECT_EQ(item->attachments.keys(), QStringList{c.arrived});
            break;
        }
        EXPECT_EQ(lines.filter(QStringLiteral("saved with a loss: ") + c.line).size(), 1);
    }
    EXPECT_EQ(lines.filter(QStringLiteral("Saving folder \"Grüße\": its name is not UTF-8: its UTF-8 letters are read as "
                                          "UTF-8, its other bytes as Windows-1252."))
                  .size(),
              1);

    const QByteArray mbox = readpst(run.pst, run.work).filesEndingIn(QStringLiteral("Grüße/mbox"));
    EXPECT_TRUE(mbox.contains("J\xc3\xbcrgen M\xc3\xbcller")) << mbox.toStdString();
    EXPECT_TRUE(mbox.contains("Gr\xc3\xbc\xc3\x9f" "e Caf\xc3\xa9.txt")) << mbox.toStdString();
    EXPECT_FALSE(mbox.contains("\xc3\x83")) << mbox.toStdString(); // no "Ã" of a misread letter
    EXPECT_TRUE(profiles().isEmpty());
}

// The byte 0x81, which Windows-1252 leaves undefined, is read in an item value
// as in a folder's or an attachment's name: as U+0081, never as a blank.
TEST(TextItemValues, TheByte81IsReadInEveryValueAsInTheNamesThroughToThePstFile)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/byte-81.nsf");
    {
        notesrt::DatabaseBuilder builder(dbPath);
        const NOTEID mailId = builder.addDocument(
            memo("Caf\x81 subject", "CN=Ann\x81 Lee/O=Acme", {"CN=Bo\x81 Li/O=Acme", "CN=Cy Wu/O=Acme"}, {{"file\x81.txt", "81"}}));
        builder.addViewFolderBytes("Folder\x81", true, {notesrt::EntrySpec::document(mailId)});
        const NOTEID entryId = builder.addDocument(journalEntry(QStringLiteral("journal"), {"Cat\x81 one", "two"}));
        builder.addViewFolder(QStringLiteral("($Journal)"), true, {notesrt::EntrySpec::document(entryId)});
        builder.finish();
    }
    const ValuesJob run = runValuesJob(dbPath, QStringLiteral("byte-81"), QStringLiteral("BYTE81"));
    EXPECT_EQ(run.outcome.listed, (QStringList{QStringLiteral("Folder\u0081\\"), QStringLiteral("($Journal)\\")}));
    EXPECT_EQ(run.outcome.saved, 2);
    EXPECT_EQ(run.outcome.savedWithLoss, 0);

    const ExportedItem *mail = itemWithSubject(run.items, QStringLiteral("Caf\u0081 subject"));
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->folder, QStringLiteral("Folder\u0081"));
    EXPECT_EQ(mail->field(QStringLiteral("Sender name")), QStringLiteral("Ann\u0081 Lee"));
    const QStringList recipients = recipientsOf(*mail);
    ASSERT_EQ(recipients.size(), 2);
    EXPECT_TRUE(recipients.at(0).startsWith(QStringLiteral("Bo\u0081 Li <"))) << recipients.at(0).toStdString();
    EXPECT_EQ(mail->attachments.keys(), QStringList{QStringLiteral("file\u0081.txt")});
    const ExportedItem *entry = itemWithSubject(run.items, QStringLiteral("journal"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->values.namedTexts(QStringLiteral("Keywords")),
              (QStringList{QStringLiteral("Cat\u0081 one"), QStringLiteral("two")}));
    EXPECT_TRUE(profiles().isEmpty());
}
