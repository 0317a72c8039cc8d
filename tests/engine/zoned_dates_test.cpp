// Notes dates keep their instant whatever the zone of the machine that migrates
// them: the same database, whose dates were stored in several zones, goes through
// the wizard's job operations and the real Ferrypost into a PST file under three
// machine zones, and pffexport reads the same UTC instants back each time. The
// zone is the test process's, which the engine it starts inherits.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "pst_job_frame.h"
#include "pst_readback.h"

#include "platform/notes/database_builder.h"
#include "scoped_time_zone.h"
#include "wizard/main_frame_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

using namespace enginetest;
using notesrt::ItemSpec;

namespace {

LNDatetime at(int year, int month, int day, int hour, int minute, int zoneMinutes)
{
    return LNDatetime::fromParts(QDate(year, month, day), QTime(hour, minute), zoneMinutes);
}

notesrt::DocumentSpec mail(const QString &subject, const LNDatetime &posted)
{
    notesrt::DocumentSpec doc;
    doc.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Memo")),
                 ItemSpec::text(QStringLiteral("Subject"), subject),
                 ItemSpec::text(QStringLiteral("From"), QStringLiteral("ann.lee@acme.example")),
                 ItemSpec::text(QStringLiteral("SendTo"), QStringLiteral("bob@example.com")),
                 ItemSpec::datetimes(QStringLiteral("PostedDate"), {posted})};
    doc.created = posted;
    return doc;
}

// Mails posted in Tokyo, New York and Paris, two of them on either side of New
// York's change to summer time (14 March 2021, 02:00 local), and one whose day
// is 1 August in Tokyo but 31 July in New York and in UTC; a meeting, a task and a
// journal entry (made in Paris) stored in other zones, and a task of days
// without a time.
void buildDatabase(const QString &path)
{
    notesrt::DatabaseBuilder builder(path);
    notesrt::DocumentSpec call;
    call.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Appointment")),
                  ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Call with Tokyo")),
                  ItemSpec::text(QStringLiteral("AppointmentType"), QStringLiteral("0")),
                  ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {at(2021, 7, 1, 17, 0, 540)}),
                  ItemSpec::datetimes(QStringLiteral("EndDateTime"), {at(2021, 7, 1, 18, 0, 540)}),
                  ItemSpec::datetimes(QStringLiteral("CalendarDateTime"), {at(2021, 7, 1, 17, 0, 540)})};
    // A daily meeting at 17:00 in Tokyo: its series starts at the same instant.
    const QList<LNDatetime> days = {at(2021, 7, 5, 17, 0, 540), at(2021, 7, 6, 17, 0, 540), at(2021, 7, 7, 17, 0, 540)};
    notesrt::DocumentSpec daily;
    daily.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Appointment")),
                   ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Daily call with Tokyo")),
                   ItemSpec::text(QStringLiteral("AppointmentType"), QStringLiteral("3")),
                   ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {days.first()}),
                   ItemSpec::datetimes(QStringLiteral("EndDateTime"), {at(2021, 7, 5, 17, 30, 540)}),
                   ItemSpec::datetimes(QStringLiteral("CalendarDateTime"), {days.first()}),
                   ItemSpec::datetimes(QStringLiteral("StartDate"), {LNDatetime::fromParts(QDate(2021, 7, 5), std::nullopt)}),
                   ItemSpec::datetimes(QStringLiteral("StartTime"), {days.first()}),
                   ItemSpec::datetimes(QStringLiteral("RepeatDates"), days),
                   ItemSpec::datetimes(QStringLiteral("RepeatInstanceDates"), days),
                   ItemSpec::datetimes(QStringLiteral("RepeatStartDate"), {days.first()}),
                   ItemSpec::datetimes(QStringLiteral("$NoPurge"), {days.last()}),
                   ItemSpec::text(QStringLiteral("RepeatUnit"), QStringLiteral("D")),
                   ItemSpec::text(QStringLiteral("RepeatForUnit"), QStringLiteral("D")),
                   ItemSpec::text(QStringLiteral("RepeatInterval"), QStringLiteral("1")),
                   ItemSpec::text(QStringLiteral("RepeatFor"), QStringLiteral("3"))};
    notesrt::DocumentSpec task;
    task.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Task")),
                  ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Prepare budget")),
                  ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {at(2021, 4, 1, 9, 0, -300)}),
                  ItemSpec::datetimes(QStringLiteral("DueDate"), {at(2021, 4, 30, 17, 0, -300)}),
                  ItemSpec::datetimes(QStringLiteral("OriginalModTime"), {at(2021, 3, 31, 8, 0, 120)})};
    // As Notes keeps most tasks: days without a time.
    notesrt::DocumentSpec dayTask;
    dayTask.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Task")),
                     ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Renew passport")),
                     ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {LNDatetime::fromParts(QDate(2021, 5, 3), std::nullopt)}),
                     ItemSpec::datetimes(QStringLiteral("DueDate"), {LNDatetime::fromParts(QDate(2021, 5, 31), std::nullopt)}),
                     ItemSpec::datetimes(QStringLiteral("OriginalModTime"), {at(2021, 5, 2, 12, 0, 0)})};
    notesrt::DocumentSpec entry;
    entry.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("JournalEntry")),
                   ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Trade fair notes")),
                   ItemSpec::datetimes(QStringLiteral("DiaryDate"), {LNDatetime::fromParts(QDate(2021, 3, 20), std::nullopt)}),
                   ItemSpec::datetimes(QStringLiteral("TimeCreated"), {at(2021, 3, 20, 18, 0, 60)}),
                   ItemSpec::datetimes(QStringLiteral("OriginalModTime"), {at(2021, 3, 20, 18, 0, 60)})};
    QList<notesrt::EntrySpec> inbox;
    for (const notesrt::DocumentSpec &doc :
         {mail(QStringLiteral("Posted in Tokyo"), at(2021, 7, 1, 17, 0, 540)),
          mail(QStringLiteral("Posted in New York"), at(2021, 1, 15, 9, 0, -300)),
          mail(QStringLiteral("Posted before the change"), at(2021, 3, 14, 1, 30, -300)),
          mail(QStringLiteral("Posted after the change"), at(2021, 3, 14, 3, 30, -240)),
          mail(QStringLiteral("Posted in Paris in summer time"), at(2021, 3, 28, 3, 30, 120)),
          mail(QStringLiteral("Posted at half past midnight in Tokyo"), at(2021, 8, 1, 0, 30, 540))})
        inbox << notesrt::EntrySpec::document(builder.addDocument(doc));
    builder.addViewFolder(QStringLiteral("($Inbox)"), true, inbox);
    builder.addViewFolder(QStringLiteral("($Calendar)"), true,
                          {notesrt::EntrySpec::document(builder.addDocument(call)),
                           notesrt::EntrySpec::document(builder.addDocument(daily))});
    builder.addViewFolder(QStringLiteral("(To Do)"), true,
                          {notesrt::EntrySpec::document(builder.addDocument(task)),
                           notesrt::EntrySpec::document(builder.addDocument(dayTask))});
    builder.addViewFolder(QStringLiteral("($Journal)"), true, {notesrt::EntrySpec::document(builder.addDocument(entry))});
    builder.finish();
}

// Saves every folder of the database into a new PST file of the folder, with a
// date range that ends on 31 July 2021 (the machine's local days); the items
// saved.
int migrate(const QString &dbPath, const QString &pstFolder)
{
    return RunPstJob(dbPath, pstFolder, QStringLiteral("ZONED"), 1, [](FrameProbe &frame) {
               frame.SetMarkUnread(0);
               frame.SetSaveMails(1);
               frame.SetSaveContacts(1);
               frame.SetSaveCalendars(1);
               frame.SetSaveTasks(1);
               frame.SetDateRanges({QStringLiteral("1/1/2021")}, {QStringLiteral("7/31/2021")});
           }).saved;
}

// pffexport's UTC time of a field, to the second ("Jul 01, 2021 08:00:00").
QString utc(const ExportedItem *item, const char *field)
{
    return item ? item->field(QString::fromLatin1(field)).left(21) : QStringLiteral("(no item)");
}

// A time that pffexport dumps as a named property's bytes (a FILETIME), in the same
// UTC text.
QString namedUtc(const ExportedItem *item, const char *name)
{
    const std::optional<QByteArray> bytes = item ? item->values.namedValue(QString::fromLatin1(name)) : std::nullopt;
    if (!bytes || bytes->size() != 8)
        return QStringLiteral("(no time)");
    quint64 ticks = 0;
    for (int i = 7; i >= 0; --i)
        ticks = ticks << 8 | quint8(bytes->at(i));
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(qint64(ticks / 10000) - 11644473600000LL, Qt::UTC);
    return QLocale::c().toString(utc, QStringLiteral("MMM dd, yyyy HH:mm:ss"));
}

class ZonedDates : public ::testing::TestWithParam<const char *>
{
};

} // namespace

TEST_P(ZonedDates, EveryItemKeepsTheInstantItsDateStores)
{
    if (!haveReaders())
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const ferrytest::ScopedTimeZone zone(GetParam());
    const QString work = freshFolder(QStringLiteral("zoned-dates"));
    const QString dbPath = work + QStringLiteral("/zoned.nsf");
    buildDatabase(dbPath);
    const QString pstFolder = work + QStringLiteral("/pst");
    QDir().mkpath(pstFolder);
    const int saved = migrate(dbPath, pstFolder);
    const QList<ExportedItem> items = exportItems(pstFolder + QStringLiteral("/ZONED.pst"), work);

    // The mail of 1 August in Tokyo is of 31 July in New York and in UTC: the date
    // range, which ends on 31 July, takes it there only.
    const bool inTokyo = QByteArray(GetParam()) == "Asia/Tokyo";
    const bool midnightMailInRange = !inTokyo;
    EXPECT_EQ(saved, midnightMailInRange ? 11 : 10);
    EXPECT_EQ(items.size(), saved);
    EXPECT_EQ(itemWithSubject(items, QStringLiteral("Posted at half past midnight in Tokyo")) != nullptr,
              midnightMailInRange);

    const struct {
        const char *subject;
        const char *field;
        const char *utc;
    } expected[] = {
        {"Posted in Tokyo", "Client submit time", "Jul 01, 2021 08:00:00"},
        {"Posted in Tokyo", "Delivery time", "Jul 01, 2021 08:00:00"},
        {"Posted in New York", "Client submit time", "Jan 15, 2021 14:00:00"},
        {"Posted before the change", "Client submit time", "Mar 14, 2021 06:30:00"},
        {"Posted after the change", "Client submit time", "Mar 14, 2021 07:30:00"},
        {"Posted in Paris in summer time", "Client submit time", "Mar 28, 2021 01:30:00"},
        {"Call with Tokyo", "Start time", "Jul 01, 2021 08:00:00"},
        {"Call with Tokyo", "End time", "Jul 01, 2021 09:00:00"},
        {"Daily call with Tokyo", "Start time", "Jul 05, 2021 08:00:00"},
        {"Daily call with Tokyo", "End time", "Jul 05, 2021 08:30:00"},
        // A task's dates are the machine's local days, kept without a zone: due at
        // 17:00 in New York on 30 April is due on 1 May in Tokyo.
        {"Prepare budget", "Start date", "Apr 01, 2021 00:00:00"},
        {"Prepare budget", "Due date", inTokyo ? "May 01, 2021 00:00:00" : "Apr 30, 2021 00:00:00"},
        {"Renew passport", "Start date", "May 03, 2021 00:00:00"},
        {"Renew passport", "Due date", "May 31, 2021 00:00:00"},
        {"Trade fair notes", "Client submit time", "Mar 20, 2021 17:00:00"},
    };
    // The journal entry's start, at which the journal shows it.
    const ExportedItem *entry = itemWithSubject(items, QStringLiteral("Trade fair notes"));
    EXPECT_EQ(entry ? entry->kind : QString(), QStringLiteral("Activity")) << "a journal entry";
    EXPECT_EQ(namedUtc(entry, "0x8706"), QStringLiteral("Mar 20, 2021 17:00:00"));
    for (const auto &e : expected)
        EXPECT_EQ(utc(itemWithSubject(items, QString::fromLatin1(e.subject)), e.field), QString::fromLatin1(e.utc))
            << e.subject << ": " << e.field;
    const ExportedItem *daily = itemWithSubject(items, QStringLiteral("Daily call with Tokyo"));
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->values.namedValue(QStringLiteral("0x8223")), QByteArray(1, '\1')) << "a recurring entry";
    EXPECT_TRUE(profiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(MachineZones, ZonedDates, ::testing::Values("UTC", "Asia/Tokyo", "America/New_York"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             QString name = QString::fromLatin1(info.param);
                             name.remove(u'/').remove(u'_');
                             return name.toStdString();
                         });
