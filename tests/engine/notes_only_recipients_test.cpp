// Recipients that have a Notes address only ("." in the internet item) arrive
// through the wizard's records and the real engine alike on a mail's To, CC and
// BCC and among a calendar entry's attendees: the common name as display name,
// the abbreviated Notes name as address, as pffexport shows them (and readpst,
// which writes no attendees, for the mail).
#include "engine_driver.h"
#include "engine_test_support.h"
#include "pst_job_frame.h"
#include "pst_readback.h"

#include "notes_document_specs.h"
#include "test_env.h"
#include "wizard/main_frame_core.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace enginetest;
using ferrytest::TextItem;
using ferrytest::TextItems;

TEST(NotesOnlyRecipients, ArriveUnderTheirNotesNamesOnMailsAndCalendarEntries)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/recipients.nsf");
    {
        // The same `when` serves as both start and end, so the meeting has no length.
        const LNDatetime when = LNDatetime::fromParts(QDate(2024, 5, 1), QTime(10, 0));
        notesrt::DatabaseBuilder builder(dbPath);
        // Each address list is paired by position with its internet list, and "." marks a
        // recipient that has only a Notes address: Bo Li and Ed Ma here, and Gus among the blind
        // copies.
        const NOTEID mail = builder.addDocument(ferrytest::Doc({
            TextItem("Subject", QStringLiteral("To everyone")),
            TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")),
            TextItems("SendTo", {"CN=Ann Lee/O=Acme", "CN=Bo Li/O=Acme"}),
            TextItems("InetSendTo", {"ann@acme.example", "."}),
            TextItems("CopyTo", {"Cy Wu <cy@acme.example>", "CN=Ed Ma/O=Acme"}),
            TextItems("InetCopyTo", {"cy@acme.example", "."}),
            TextItems("EnterBlindCopyTo", {"Gus", "Hal"}),
            TextItems("InetBlindCopyTo", {".", "hal@acme.example"}),
        }));
        // Notes names alone; no name list beside the blind copies.
        const NOTEID notesOnly = builder.addDocument(ferrytest::Doc({
            TextItem("Subject", QStringLiteral("To Notes names")),
            TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")),
            TextItems("SendTo", {"CN=Bo Li/O=Acme"}),
            TextItems("InetSendTo", {"."}),
            TextItems("CopyTo", {"CN=Ed Ma/O=Acme"}),
            TextItems("InetCopyTo", {"."}),
            TextItems("BlindCopyTo", {"CN=Gus/O=Acme"}),
            TextItems("InetBlindCopyTo", {"."}),
        }));
        // In the calendar folder, the SendTo list becomes the meeting's attendees, with Bo Li's
        // internet entry ".".
        const NOTEID meeting = builder.addDocument(ferrytest::Doc({
            TextItem("Subject", QStringLiteral("Planning")),
            TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")),
            TextItem("Location", QStringLiteral("Room 1")),
            notesrt::ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {when}),
            notesrt::ItemSpec::datetimes(QStringLiteral("EndDateTime"), {when}),
            TextItems("SendTo", {"Ann Lee <ann@acme.example>", "CN=Bo Li/O=Acme"}),
            TextItems("InetSendTo", {"ann@acme.example", "."}),
        }));
        // Names standing in for empty Notes items, with no internet list beside them.
        const NOTEID standIns = builder.addDocument(ferrytest::Doc({
            TextItem("Subject", QStringLiteral("To stand-in names")),
            TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")),
            TextItems("SendTo", {"CN=Bo Li/O=Acme"}),
            TextItems("AltCopyTo", {"CN=Ed Ma/O=Acme", "CN=Fa Ng/OU=Sales/O=Acme"}),
            TextItems("AltBlindCopyTo", {"CN=Gus/O=Acme"}),
        }));
        // The three mails go to the inbox and the meeting to the calendar, so one job saves both
        // kinds.
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {notesrt::EntrySpec::document(mail), notesrt::EntrySpec::document(notesOnly),
                               notesrt::EntrySpec::document(standIns)});
        builder.addViewFolder(QStringLiteral("($Calendar)"), true, {notesrt::EntrySpec::document(meeting)});
        builder.finish();
    }
    const QString work = freshFolder(QStringLiteral("recipients"));
    // This runs saving mode 1 only, with mails and calendars enabled and both folders selected.
    const PstJobOutcome job = RunPstJob(
        dbPath, work, QStringLiteral("RECIPIENTS"), 1,
        [](FrameProbe &frame) {
            frame.SetSaveMails(1);
            frame.SetSaveCalendars(1);
        },
        {QStringLiteral("($Inbox)\\"), QStringLiteral("($Calendar)\\")});
    // Four items are saved: the three inbox mails and the meeting.
    EXPECT_EQ(job.saved, 4);

    const QString pst = work + QStringLiteral("/RECIPIENTS.pst");
    const QList<ExportedItem> items = exportItems(pst, work);
    const ExportedItem *mail = itemWithSubject(items, QStringLiteral("To everyone"));
    ASSERT_NE(mail, nullptr);
    // Recipients are listed To, CC, then BCC. For example, "CN=Ed Ma/O=Acme" paired with "."
    // arrives as "Ed Ma <Ed Ma/Acme> CC": the common name as display name and the abbreviated name
    // as address. The entered blind copy "Gus" has no hierarchy, so it arrives as "Gus <Gus>".
    EXPECT_EQ(recipientsOf(*mail), (QStringList{"ann <ann@acme.example> To", "Bo Li <Bo Li/Acme> To",
                                                "Cy Wu <cy@acme.example> CC", "Ed Ma <Ed Ma/Acme> CC",
                                                "Gus <Gus> BCC", "Hal <hal@acme.example> BCC"}));
    const ExportedItem *toNotesNames = itemWithSubject(items, QStringLiteral("To Notes names"));
    ASSERT_NE(toNotesNames, nullptr);
    // With BlindCopyTo and no entered names, Gus's abbreviated name "Gus/Acme" becomes the
    // address.
    EXPECT_EQ(recipientsOf(*toNotesNames), (QStringList{"Bo Li <Bo Li/Acme> To", "Ed Ma <Ed Ma/Acme> CC",
                                                        "Gus <Gus/Acme> BCC"}));
    const ExportedItem *toStandIns = itemWithSubject(items, QStringLiteral("To stand-in names"));
    ASSERT_NE(toStandIns, nullptr);
    // These lists have no internet items beside them. "CN=Fa Ng/OU=Sales/O=Acme" keeps every
    // level, as "Fa Ng/Sales/Acme", while the SendTo name arrives as "Bo Li <Bo Li>".
    EXPECT_EQ(recipientsOf(*toStandIns), (QStringList{"Bo Li <Bo Li> To", "Ed Ma <Ed Ma/Acme> CC",
                                                      "Fa Ng <Fa Ng/Sales/Acme> CC", "Gus <Gus/Acme> BCC"}));
    const ExportedItem *meeting = itemWithSubject(items, QStringLiteral("Planning"));
    ASSERT_NE(meeting, nullptr);
    // Ann keeps her internet address and Bo Li, marked ".", keeps his Notes name.
    EXPECT_EQ(recipientsOf(*meeting), (QStringList{"Ann Lee <ann@acme.example> To", "Bo Li <Bo Li/Acme> To"}));

    // readpst reads the same PST file back as mbox files; only the inbox mbox is checked.
    const ReadpstOutput readback = readpst(pst, work);
    const QByteArray inbox = readback.filesEndingIn(QStringLiteral("Inbox/mbox"));
    EXPECT_TRUE(inbox.contains("Bo Li")) << inbox.toStdString();
    EXPECT_TRUE(inbox.contains("Ed Ma")) << inbox.toStdString();
    EXPECT_TRUE(inbox.contains("Fa Ng")) << inbox.toStdString();
    // readpst writes no attendees into its calendar files, so pffexport alone shows them.
    EXPECT_TRUE(profiles().isEmpty());
}
