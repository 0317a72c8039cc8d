// A meeting keeps every attendee on its way through the wizard's record and the
// real engine: the required ones ("SendTo") as required attendees, the optional
// ones ("CopyTo") as optional attendees and the FYI ones ("BlindCopyTo") as
// optional attendees too, never as resources, each list paired with its internet
// list whatever the lengths of the two; one that cannot be placed is a loss of
// the item, as pffexport and readpst read the PST file back.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "pst_job_frame.h"
#include "pst_readback.h"

#include "notes_document_specs.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace enginetest;
using ferrytest::TextItem;
using ferrytest::TextItems;

TEST(MeetingAttendees, RequiredOptionalAndFyiAttendeesArriveInTheirRoles)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    struct Case {
        const char *subject;
        QList<notesrt::ItemSpec> attendees;
        QStringList expected; // as pffexport lists them
        bool loss;
    };
    const Case cases[] = {
        {"Equal lists",
         {TextItems("SendTo", {"CN=Rq One/O=Acme"}), TextItems("InetSendTo", {"rq.one@acme.example"}),
          TextItems("CopyTo", {"CN=Op One/O=Acme", "CN=Op Two/O=Acme"}),
          TextItems("InetCopyTo", {"op.one@acme.example", "op.two@acme.example"}),
          TextItems("BlindCopyTo", {"CN=Fyi One/O=Acme"}), TextItems("InetBlindCopyTo", {"fyi.one@acme.example"})},
         {"rq.one <rq.one@acme.example> To", "op.one <op.one@acme.example> CC", "op.two <op.two@acme.example> CC",
          "fyi.one@acme.example <fyi.one@acme.example> CC"},
         false},
        {"More Notes names",
         {TextItems("SendTo", {"CN=Rq One/O=Acme", "CN=Rq Two/O=Acme"}), TextItems("InetSendTo", {"rq.one@acme.example"}),
          TextItems("CopyTo", {"CN=Op One/O=Acme", "CN=Op Two/O=Acme", "CN=Op Three/O=Acme"}),
          TextItems("InetCopyTo", {"op.one@acme.example"}),
          TextItems("BlindCopyTo", {"CN=Fyi One/O=Acme", "CN=Fyi Two/O=Acme"}),
          TextItems("InetBlindCopyTo", {".", "fyi.two@acme.example"})},
         {"rq.one <rq.one@acme.example> To", "Rq Two <Rq Two/Acme> To", "op.one <op.one@acme.example> CC",
          "Op Two <Op Two/Acme> CC", "Op Three <Op Three/Acme> CC", "Fyi One <Fyi One/Acme> CC",
          "fyi.two@acme.example <fyi.two@acme.example> CC"},
         false},
        {"More internet addresses",
         {TextItems("SendTo", {"CN=Rq One/O=Acme"}), TextItems("InetSendTo", {"rq.one@acme.example"}),
          TextItems("CopyTo", {"CN=Op One/O=Acme"}),
          TextItems("InetCopyTo", {"op.one@acme.example", "op.two@acme.example"}),
          TextItems("AltBlindCopyTo", {"Fyi One"}),
          TextItems("InetBlindCopyTo", {"fyi.one@acme.example", "fyi.two@acme.example"})},
         {"rq.one <rq.one@acme.example> To", "op.one <op.one@acme.example> CC", "op.two <op.two@acme.example> CC",
          "fyi.one@acme.example <fyi.one@acme.example> CC", "fyi.two@acme.example <fyi.two@acme.example> CC"},
         false},
        {"Alternative names",
         {TextItems("SendTo", {"CN=Rq One/O=Acme"}), TextItems("InetSendTo", {"rq.one@acme.example"}),
          TextItems("AltCopyTo", {"CN=Op One/O=Acme", "CN=Op Two/O=Acme"}), TextItems("InetCopyTo", {"op.one@acme.example"})},
         {"rq.one <rq.one@acme.example> To", "op.one@acme.example <op.one@acme.example> CC", "Op Two <Op Two/Acme> CC"},
         false},
        // Names standing in for empty Notes items, with no internet list beside
        // them, arrive under their Notes addresses.
        {"Stand-in lists alone",
         {TextItems("SendTo", {"CN=Rq One/O=Acme"}), TextItems("InetSendTo", {"rq.one@acme.example"}),
          TextItems("AltCopyTo", {"CN=Op One/O=Acme", "CN=Op Two/O=Acme"}), TextItems("EnterBlindCopyTo", {"Fyi One"})},
         {"rq.one <rq.one@acme.example> To", "Op One <Op One/Acme> CC", "Op Two <Op Two/Acme> CC", "Fyi One <Fyi One> CC"},
         false},
        // An FYI attendee with neither an address nor a Notes name cannot be placed.
        {"Unplaced",
         {TextItems("SendTo", {"CN=Rq One/O=Acme"}), TextItems("InetSendTo", {"rq.one@acme.example"}),
          TextItems("BlindCopyTo", {"CN=Fyi One/O=Acme"}), TextItems("InetBlindCopyTo", {"fyi.one@acme.example", "."})},
         {"rq.one <rq.one@acme.example> To", "fyi.one@acme.example <fyi.one@acme.example> CC"},
         true},
    };
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/attendees.nsf");
    {
        const LNDatetime when = LNDatetime::fromParts(QDate(2024, 5, 1), QTime(10, 0));
        notesrt::DatabaseBuilder builder(dbPath);
        QList<notesrt::EntrySpec> entries;
        for (const Case &c : cases) {
            QList<notesrt::ItemSpec> items{TextItem("Subject", QString::fromLatin1(c.subject)),
                                           TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")),
                                           TextItem("AppointmentType", QStringLiteral("3")),
                                           notesrt::ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {when}),
                                           notesrt::ItemSpec::datetimes(QStringLiteral("EndDateTime"), {when})};
            entries << notesrt::EntrySpec::document(builder.addDocument(ferrytest::Doc(items + c.attendees)));
        }
        builder.addViewFolder(QStringLiteral("($Calendar)"), true, entries);
        builder.finish();
    }
    const QString work = freshFolder(QStringLiteral("attendees"));
    const PstJobOutcome job = RunPstJob(
        dbPath, work, QStringLiteral("ATTENDEES"), 1, [](FrameProbe &frame) { frame.SetSaveCalendars(1); },
        {QStringLiteral("($Calendar)\\")});
    EXPECT_EQ(job.saved, int(std::size(cases)));
    EXPECT_EQ(job.savedWithLoss, 1);

    const QString pst = work + QStringLiteral("/ATTENDEES.pst");
    const QList<ExportedItem> items = exportItems(pst, work);
    const ReadpstOutput readback = readpst(pst, work);
    const QByteArray calendar = readback.filesEndingIn(QStringLiteral("Calendar/calendar"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subject);
        const ExportedItem *meeting = itemWithSubject(items, QString::fromLatin1(c.subject));
        ASSERT_NE(meeting, nullptr);
        EXPECT_EQ(recipientsOf(*meeting), c.expected);
        // readpst writes the meeting, without its attendees.
        EXPECT_TRUE(calendar.contains("SUMMARY:" + QByteArray(c.subject))) << calendar.toStdString();
    }
    EXPECT_TRUE(profiles().isEmpty());
}
