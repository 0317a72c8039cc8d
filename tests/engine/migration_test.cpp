// The migration end to end: the bundled sample site's databases go through the
// wizard's job operations (CMainFrameCore, the save loop) and the real Ferrypost
// into a PST file or an Exchange mailbox, which readpst and pffexport then read
// back. Every document of every saved folder is in its mapped folder, and each
// kind arrives with its fields, bodies, attachments (byte for byte), inline
// images, recurrence, photo and members.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "pst_job_frame.h"
#include "pst_readback.h"
#include "source_documents.h"

#include "platform/msgbox/scripted_message_box.h"
#include "platform/outlook/profile_store.h"
#include "wizard/main_frame_core.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

const QString kSite = QStringLiteral(FERRY_BUNDLED_SITE_FOR_TESTS);
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// The folders of the sample mailboxes, the target folder each maps to.
const QList<QPair<QString, QString>> kFolders = {
    {"($Inbox)", "Inbox"},         {"($Sent)", "Sent"},
    {"($Drafts)", "Drafts"},       {"($Trash)", "Trash"},
    {"($All)", "All"},             {"($JunkMail)", "Junk Mails"},
    {"($Meetings)", "Calendar"},   {"($ToDo)", "To Do"},
    {"($Journal)", "Journal"},     {"($People)", "People"},
    {"($Follow-Up)", "Follow Up"}, {"Projects", "Projects"},
    {"Projects\\2019", "Projects/2019"}, {"Projects\\2019\\Q1", "Projects/2019/Q1"},
    {"Personal", "Personal"},      {"Empty folder", "Empty folder"},
    {"By Category", "By Category"},
};

// The item kind pffexport names for a Notes form.
QString kindOfForm(const QString &form)
{
    if (form == u"Appointment")
        return QStringLiteral("Appointment");
    if (form == u"Person")
        return QStringLiteral("Contact");
    if (form == u"Task")
        return QStringLiteral("Task");
    if (form == u"JournalEntry")
        return QStringLiteral("Activity");
    if (form == u"Group")
        return QStringLiteral("DistributionList");
    return QStringLiteral("Message");
}

struct Source {
    QString path;
    QString server; // "" for a local file
};

struct RunCounts {
    int saved = 0, notSaved = 0, failed = 0;
};

// The saving run of one source file as the saving worker drives it: every listed
// folder, every kind, the given saving mode, messages marked unread.
RunCounts migrate(const Source &source, int savingMode, const std::function<int(FrameProbe &)> &openTarget)
{
    auto boxes = std::make_shared<ferry::ScriptedMessageBoxService>();
    ferry::MessageBoxService::setInstance(boxes);
    RunCounts counts;
    {
        FrameProbe frame;
        frame.SetProgramFolder(QFileInfo(enginePath()).path() + u'/');
        EXPECT_EQ(frame.notes().InitNotes(), 1);
        frame.SetSourcePath(source.path);
        frame.SetSavingMode(savingMode);
        frame.SetMarkUnread(1);
        frame.SetSaveMails(1);
        frame.SetSaveContacts(1);
        frame.SetSaveCalendars(1);
        frame.SetSaveTasks(1);
        frame.SetNsfPath(source.path);
        EXPECT_EQ(openTarget(frame), 1);
        // The PST file name of a job clears the source server: it is given after it.
        frame.SetSourceServer(source.server);
        QStringList listed;
        EXPECT_EQ(frame.GetFolderList(listed, 1), 1) << frame.GetNotesErrorText().toStdString();
        QStringList expected;
        for (const auto &[notes, target] : kFolders)
            expected << notes + u'\\';
        EXPECT_EQ(listed, expected);
        for (const QString &folder : listed)
            EXPECT_EQ(frame.SaveFolder(folder), 1) << folder.toStdString();
        counts = {frame.notes().m_nItemsSaved, frame.notes().m_nItemsNotSaved, frame.notes().m_nItemsFailed};
        frame.DeleteTargetSession();
        frame.notes().CloseNotes();
    }
    ferry::MessageBoxService::setInstance(nullptr);
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_TRUE(profiles().isEmpty());
    return counts;
}

// pffexport's form of a local wall-clock time.
QString utcText(const QDate &date, const QTime &time)
{
    return QLocale::c().toString(QDateTime(date, time).toUTC(), QStringLiteral("MMM dd, yyyy hh:mm:ss"));
}

const ExportedItem *findItem(const QList<ExportedItem> &items, const QString &folder, const QString &subject)
{
    for (const ExportedItem &item : items)
        if (item.folder == folder && item.values.text(0x0037001F).value_or(QString()) == subject)
            return &item;
    return nullptr;
}

// The attachments of an item by the names the user gave them: a second file of
// one name is detached, and so named in the item, as "name (2).ext".
QMultiMap<QString, QByteArray> attachedFiles(const ExportedItem &item)
{
    static const QRegularExpression copyNumber(QStringLiteral("^(.*) \\(\\d+\\)(\\.[^.]*)?$"));
    QMultiMap<QString, QByteArray> files;
    for (auto it = item.attachments.begin(); it != item.attachments.end(); ++it) {
        const QRegularExpressionMatch match = copyNumber.match(it.key());
        files.insert(match.hasMatch() ? match.captured(1) + match.captured(2) : it.key(), it.value());
    }
    return files;
}

// The type ("To", "CC", "BCC") of the item's SMTP recipient of that address.
QString recipientType(const ExportedItem &item, const QString &address)
{
    for (const QMap<QString, QString> &fields : recipientFields(item)) {
        if (fields.value(QStringLiteral("Email address")) == address && fields.value(QStringLiteral("Address type")) == u"SMTP")
            return fields.value(QStringLiteral("Recipient type"));
    }
    return QString();
}

// The e-mail addresses and display names inside a list's member entry identifiers.
QString memberTexts(const ExportedItem &list)
{
    const QByteArray bytes = list.values.namedValue(QStringLiteral("0x8055")).value_or(QByteArray());
    QString text(bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.constData(), text.size(), text.data());
    return text;
}

int memberCount(const ExportedItem &list)
{
    const QByteArray bytes = list.values.namedValue(QStringLiteral("0x8055")).value_or(QByteArray());
    return bytes.size() < 4 ? 0 : int(qFromLittleEndian<quint32>(bytes.constData()));
}

// Everything the target holds of the source, read back by both readers.
void expectMigrated(const Source &source, const QString &pstPath, int savingMode, const RunCounts &counts,
                    const QString &workFolder)
{
    const QMap<QString, QList<SourceDocument>> sourceFolders = readSourceFolders(source.path, source.server);
    const QList<ExportedItem> items = exportItems(pstPath, workFolder);
    const ReadpstOutput readback = readpst(pstPath, workFolder);

    // Every document in its mapped folder, of its kind, with its attachments.
    int total = 0;
    for (const auto &[notesFolder, target] : kFolders) {
        SCOPED_TRACE(target.toStdString());
        const QList<SourceDocument> documents = sourceFolders.value(notesFolder);
        total += int(documents.size());
        QStringList expectedKinds, kinds;
        for (const SourceDocument &document : documents)
            expectedKinds << kindOfForm(document.form);
        for (const ExportedItem &item : items)
            if (item.folder == target)
                kinds << item.kind;
        expectedKinds.sort();
        kinds.sort();
        EXPECT_EQ(kinds, expectedKinds);
        // readpst counts a folder's subfolders among its items.
        qsizetype subfolders = 0;
        for (const auto &[otherNotes, other] : kFolders)
            subfolders += other.section(u'/', 0, -2) == target ? 1 : 0;
        EXPECT_EQ(readback.itemsByFolder.value(target.section(u'/', -1)), documents.size() + subfolders);
        for (const SourceDocument &document : documents) {
            if (document.form == u"Person" || document.attachments.isEmpty())
                continue;
            const ExportedItem *item = findItem(items, target, document.subject);
            ASSERT_NE(item, nullptr) << document.subject.toStdString();
            // Every file, byte for byte, also where two of one name look alike.
            QMultiMap<QString, QByteArray> arrived = attachedFiles(*item);
            for (auto it = document.attachments.begin(); it != document.attachments.end(); ++it)
                EXPECT_EQ(arrived.remove(it.key(), it.value()), 1) << it.key().toStdString();
        }
    }
    EXPECT_EQ(counts.saved, total);
    EXPECT_EQ(counts.notSaved, 0);
    EXPECT_EQ(counts.failed, 0);
    EXPECT_EQ(items.size(), total);

    // Mail: sender, recipients, date, body in the saving mode's form, unread.
    const ExportedItem *report = findItem(items, QStringLiteral("Inbox"), QStringLiteral("Sales report with table"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->field(QStringLiteral("Sender email address")), QStringLiteral("bob.smith@acme.example"));
    EXPECT_EQ(report->field(QStringLiteral("Client submit time")).left(21), utcText(QDate(2021, 3, 3), QTime(14, 30)));
    EXPECT_FALSE(report->field(QStringLiteral("Flags")).contains(QStringLiteral("Read")));
    EXPECT_EQ(recipientType(*report, QStringLiteral("ann.lee@acme.example")), QStringLiteral("To"));
    EXPECT_EQ(recipientType(*report, QStringLiteral("carl.jones@acme.example")), QStringLiteral("CC"));
    if (savingMode == 1) {
        EXPECT_TRUE(report->plainBody.contains("figures are provisional."));
        EXPECT_TRUE(report->rtfBody.isEmpty());
    } else {
        EXPECT_TRUE(report->rtfBody.startsWith("{\\rtf"));
        EXPECT_TRUE(report->rtfBody.contains("figures are provisional."));
        EXPECT_TRUE(report->rtfBody.contains("\\pict")) << "the inline image of the rich text";
        // Readers that do not render RTF show the plain text of the same body.
        EXPECT_TRUE(report->plainBody.contains("figures are provisional."));
        EXPECT_TRUE(readback.filesEndingIn(QStringLiteral("Inbox/mbox")).contains("figures are provisional."));
    }
    // Notes name lists longer than their internet lists: every name arrives, in
    // its place or after the others, on a mail and among a calendar entry's
    // attendees, whose optional and FYI attendees come as optional ones.
    const ExportedItem *unequal =
        findItem(items, QStringLiteral("Inbox"), QStringLiteral("Names and addresses of unequal length"));
    ASSERT_NE(unequal, nullptr);
    EXPECT_EQ(recipientsOf(*unequal),
              (QStringList{"Bea Hart <Bea Hart/Sales/Acme> To", "b.two <b.two@acme.example> To",
                           "Cy Wu <Cy Wu/Sales/Acme> To", "dora.black <dora.black@acme.example> CC",
                           "Ed Ma <Ed Ma/Sales/Acme> CC", "Gus Holm <Gus Holm/Sales/Acme> BCC",
                           "Hal Berg <Hal Berg/Sales/Acme> BCC"}));
    const ExportedItem *planning = findItem(items, QStringLiteral("Calendar"), QStringLiteral("Planning with three"));
    ASSERT_NE(planning, nullptr);
    EXPECT_EQ(recipientsOf(*planning), (QStringList{"Bea Hart <Bea Hart/Sales/Acme> To", "b.two <b.two@acme.example> To",
                                                    "Cy Wu <Cy Wu/Sales/Acme> To", "dora.black <dora.black@acme.example> CC",
                                                    "Ed Ma <Ed Ma/Sales/Acme> CC", "Gus Holm <Gus Holm/Sales/Acme> CC"}));
    // Each file of the attachment table once, beside the message's own part of
    // the same name and size but other bytes, also when the wizard reads the
    // message's body itself.
    const ExportedItem *lookAlikes = findItem(items, QStringLiteral("Inbox"), QStringLiteral("Look-alike attachments"));
    ASSERT_NE(lookAlikes, nullptr);
    const QMultiMap<QString, QByteArray> lookAlikeFiles = attachedFiles(*lookAlikes);
    EXPECT_EQ(lookAlikeFiles.count(QStringLiteral("data.bin")), 2);
    EXPECT_EQ(lookAlikeFiles.count(QStringLiteral("minutes.txt")), 2);
    EXPECT_TRUE(lookAlikeFiles.values(QStringLiteral("minutes.txt")).contains("Minutes, version 1\r\n"));
    // Both inline text parts of a MIME mail: in the body when the wizard reads
    // the message, else the second as a part of the imported message.
    const ExportedItem *twoParts = findItem(items, QStringLiteral("Inbox"), QStringLiteral("Two text parts"));
    ASSERT_NE(twoParts, nullptr);
    EXPECT_TRUE(twoParts->plainBody.contains("The first part."));
    if (savingMode == 1) {
        EXPECT_TRUE(twoParts->plainBody.contains("The second part, café.")) << twoParts->plainBody.toStdString();
    }
    EXPECT_EQ(twoParts->attachments.values(QStringLiteral("dot.png")), QList<QByteArray>{kPng});

    const ExportedItem *form = findItem(items, QStringLiteral("Inbox"), QStringLiteral("HTML body item"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->htmlBody.contains("Form <b>submitted</b>"));
    if (savingMode != 1) {
        // The MIME document, imported whole: HTML body, inline image, attachment.
        const ExportedItem *news = findItem(items, QStringLiteral("Inbox"), QStringLiteral("Newsletter März"));
        ASSERT_NE(news, nullptr);
        EXPECT_TRUE(news->htmlBody.contains("cid:logo@example.org"));
        EXPECT_TRUE(QStringList(news->attachments.keys()).contains(QStringLiteral("logo_example.org")));
        EXPECT_EQ(news->attachments.value(QStringLiteral("logo_example.org")), kPng);
        EXPECT_EQ(news->field(QStringLiteral("Sender name")), QStringLiteral("News Desk"));
    }

    // Calendar entries: times, all-day flag, recurrence, categories.
    const ExportedItem *dentist = findItem(items, QStringLiteral("Calendar"), QStringLiteral("Dentist"));
    ASSERT_NE(dentist, nullptr);
    EXPECT_EQ(dentist->field(QStringLiteral("Start time")).left(21), utcText(QDate(2021, 4, 12), QTime(8, 30)));
    EXPECT_EQ(dentist->field(QStringLiteral("End time")).left(21), utcText(QDate(2021, 4, 12), QTime(9, 15)));
    EXPECT_EQ(dentist->field(QStringLiteral("Location")), QStringLiteral("Room 4.12"));
    EXPECT_EQ(dentist->values.namedTexts(QStringLiteral("Keywords")), QStringList{QStringLiteral("Work")});
    const ExportedItem *holiday = findItem(items, QStringLiteral("Calendar"), QStringLiteral("Company holiday"));
    ASSERT_NE(holiday, nullptr);
    EXPECT_EQ(holiday->values.namedValue(QStringLiteral("0x8215")), QByteArray(1, '\1'));
    const QByteArray calendar = readback.filesEndingIn(QStringLiteral("Calendar/calendar"));
    for (const char *rule : {"RRULE:FREQ=DAILY;COUNT=5", "RRULE:FREQ=WEEKLY;COUNT=5;BYDAY=MO",
                             "RRULE:FREQ=MONTHLY;COUNT=5;BYMONTHDAY=15", "RRULE:FREQ=YEARLY;COUNT=5;BYMONTHDAY=14;BYMONTH=2"})
        EXPECT_TRUE(calendar.contains(rule)) << rule;

    // Contacts with their fields and photo.
    const ExportedItem *ann = nullptr;
    for (const ExportedItem &item : items)
        if (item.folder == u"People" && item.field(QStringLiteral("Given name")) == u"Ann")
            ann = &item;
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->field(QStringLiteral("Surname")), QStringLiteral("Lee"));
    EXPECT_EQ(ann->field(QStringLiteral("Company name")), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(ann->field(QStringLiteral("Job title")), QStringLiteral("Sales Manager"));
    EXPECT_EQ(ann->field(QStringLiteral("Mobile phone number")), QStringLiteral("+1 555 0130"));
    EXPECT_EQ(ann->field(QStringLiteral("Email address 1")), QStringLiteral("ann@home.example"));
    EXPECT_EQ(ann->values.namedTexts(QStringLiteral("Keywords")), (QStringList{"Work", "Golf"}));
    EXPECT_EQ(ann->attachments.keys(), QStringList{QStringLiteral("ContactPicture.jpg")});
    EXPECT_EQ(ann->attachments.value(QStringLiteral("ContactPicture.jpg")), kPng);
    EXPECT_EQ(ann->values.namedValue(QStringLiteral("0x8015")), QByteArray(1, '\1'));
    EXPECT_TRUE(readback.filesEndingIn(QStringLiteral("People/contacts")).contains("Acme Ltd"));

    // Task dates and status; the journal entry; distribution lists with members.
    const ExportedItem *task = findItem(items, QStringLiteral("To Do"), QStringLiteral("Prepare budget"));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->field(QStringLiteral("Start date")).left(21), utcText(QDate(2021, 4, 1), QTime(0, 0)));
    EXPECT_EQ(task->field(QStringLiteral("Due date")).left(21), utcText(QDate(2021, 4, 30), QTime(0, 0)));
    EXPECT_EQ(task->field(QStringLiteral("Status")), QStringLiteral("0x00000000"));
    const ExportedItem *entry = findItem(items, QStringLiteral("Journal"), QStringLiteral("Trade fair notes"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->values.namedTexts(QStringLiteral("Keywords")), QStringList{QStringLiteral("Travel")});
    EXPECT_EQ(entry->field(QStringLiteral("Client submit time")).left(21), utcText(QDate(2021, 3, 20), QTime(18, 0)));
    const ExportedItem *team = findItem(items, QStringLiteral("People"), QStringLiteral("Sales Team"));
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(memberCount(*team), 3);
    EXPECT_TRUE(memberTexts(*team).contains(QStringLiteral("bob.smith@acme.example")));
    const ExportedItem *staff = findItem(items, QStringLiteral("People"), QStringLiteral("All Staff"));
    ASSERT_NE(staff, nullptr);
    EXPECT_EQ(memberCount(*staff), 500);
}

struct PstCase {
    const char *name;
    Source source;
    int savingMode;
};

void PrintTo(const PstCase &c, std::ostream *out)
{
    *out << c.name;
}

class PstMigration : public ::testing::TestWithParam<PstCase>
{
};

} // namespace

TEST_P(PstMigration, EveryDocumentArrivesInItsFolderWithItsFields)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const PstCase &c = GetParam();
    const QString work = freshFolder(QStringLiteral("migration"));
    const QString pstFolder = work + QStringLiteral("/pst");
    QDir().mkpath(pstFolder);
    QFile::remove(outlook::ProfileStore::filePath());
    const RunCounts counts = migrate(c.source, c.savingMode, [&](FrameProbe &frame) {
        frame.SetPstFolder(pstFolder);
        frame.SetPstFileName(QStringLiteral("MAILBOX"));
        return frame.CreatePstTarget();
    });
    expectMigrated(c.source, pstFolder + QStringLiteral("/MAILBOX.pst"), c.savingMode, counts, work);
}

INSTANTIATE_TEST_SUITE_P(
    SampleSite, PstMigration,
    ::testing::Values(PstCase{"LocalRtfBest", {kSite + QStringLiteral("/local/sample-mailbox.nsf"), QString()}, 3},
                      PstCase{"LocalRtf", {kSite + QStringLiteral("/local/sample-mailbox.nsf"), QString()}, 2},
                      PstCase{"LocalText", {kSite + QStringLiteral("/local/sample-mailbox.nsf"), QString()}, 1},
                      PstCase{"ServerRtfBest", {QStringLiteral("mail\\jdoe.nsf"), QStringLiteral("CN=Mail01/O=Acme")}, 3}),
    [](const ::testing::TestParamInfo<PstCase> &info) { return std::string(info.param.name); });

TEST(ExchangeMigration, EveryDocumentArrivesInTheMailboxWithItsFields)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    QFile::remove(outlook::ProfileStore::filePath());
    const QString work = freshFolder(QStringLiteral("exchange-migration"));
    ExchangeSite site(ExchangeSite::Demonstration);
    const Source source{kSite + QStringLiteral("/local/sample-mailbox.nsf"), QString()};
    const RunCounts counts = migrate(source, 3, [](FrameProbe &frame) {
        frame.SetJobLocation(QStringLiteral("/o=Ferry/ou=Exchange Administrative Group (FYDIBOHF23SPDLT)/cn=Recipients/cn=jdoe"));
        return frame.OpenMailboxTarget(QStringLiteral("EX01"), QStringLiteral("jdoe@ferry.example"),
                                       QStringLiteral("jdoe-Demo-1"), 0);
    });
    expectMigrated(source, qEnvironmentVariable("FERRYMAIL_SITE") + QStringLiteral("/exchange/mailboxes/jdoe.pst"), 3,
                   counts, work);
}
