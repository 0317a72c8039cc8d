// A repeating meeting keeps its dates and times: repeating entries made in New
// York and Tokyo near midnight (so that their days differ between the two
// zones), across both changes of summer time, all-day ones, and ones whose dates
// no Outlook pattern gives, migrated by the wizard's job operations and the real
// Ferrypost into a PST file under both zones. Read back with pffexport, each
// series' recurrence blob is expanded in the zone it carries (decoded apart from
// the writer, recurrence_readback.h) and must give the Notes instants; an entry
// saved as one appointment per date has an appointment at each instant and a
// line in the wizard's log that says so. readpst reads each series' RRULE.
#include "engine_test_support.h"
#include "pst_job_frame.h"
#include "pst_readback.h"
#include "recurrence_readback.h"

#include "platform/folders/user_folders.h"
#include "platform/notes/database_builder.h"
#include "scoped_time_zone.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace enginetest;
using notesrt::ItemSpec;

namespace {

const QString kEastern = QStringLiteral("Z=5$DO=1$DL=3 2 1 11 1 1$ZX=11$ZN=Eastern");
const QString kTokyo = QStringLiteral("Z=-9$DO=0$ZX=35$ZN=Tokyo");
constexpr int kNewYorkSummer = -240, kNewYorkWinter = -300, kTokyoOffset = 540;

LNDatetime at(int year, int month, int day, int hour, int minute, int zoneMinutes)
{
    return LNDatetime::fromParts(QDate(year, month, day), QTime(hour, minute), zoneMinutes);
}

LNDatetime day(int year, int month, int dayOfMonth)
{
    return LNDatetime::fromParts(QDate(year, month, dayOfMonth), std::nullopt);
}

// A repeating entry as Notes keeps it: every instance in the start, end and
// calendar lists, the repeat settings, and the zone it was made in.
struct Series {
    const char *subject;
    QString unit;     // RepeatUnit
    QString forUnit;  // RepeatForUnit
    QString adjust;   // RepeatAdjust and dispRepeatAdjust
    QList<LNDatetime> starts;
    int minutes;      // each instance's length; an all-day entry: its days' length
    QString zone;     // StartTimeZone and EndTimeZone, when not empty
    bool allDay = false;
    bool repeatStart = true; // a repeat start date is kept
    bool savedAsSeries = true;
    const char *singleIn = nullptr; // the machine zone in which it is one appointment per date
};

LNDatetime endOf(const Series &s, const LNDatetime &start)
{
    if (s.allDay)
        return LNDatetime::fromParts(start.date()->addDays(s.minutes / 1440),
                                     start.time() ? std::optional<QTime>(QTime(0, 0)) : std::nullopt,
                                     start.GetZoneOffset());
    const QDateTime wall = QDateTime(*start.date(), *start.time(), Qt::UTC).addSecs(s.minutes * 60);
    return LNDatetime::fromParts(wall.date(), wall.time(), start.GetZoneOffset());
}

notesrt::DocumentSpec documentOf(const Series &s)
{
    QList<LNDatetime> ends;
    for (const LNDatetime &start : s.starts)
        ends << endOf(s, start);
    notesrt::DocumentSpec doc;
    doc.items = {ItemSpec::text(QStringLiteral("Form"), QStringLiteral("Appointment")),
                 ItemSpec::text(QStringLiteral("Subject"), QString::fromLatin1(s.subject)),
                 ItemSpec::text(QStringLiteral("AppointmentType"), s.allDay ? QStringLiteral("2") : QStringLiteral("3")),
                 ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), s.starts),
                 ItemSpec::datetimes(QStringLiteral("EndDateTime"), ends),
                 ItemSpec::datetimes(QStringLiteral("CalendarDateTime"), s.starts),
                 ItemSpec::datetimes(QStringLiteral("StartDate"), {day(s.starts.first().GetYear(), s.starts.first().GetMonth(),
                                                                       s.starts.first().GetDay())}),
                 ItemSpec::datetimes(QStringLiteral("StartTime"), {s.starts.first()}),
                 ItemSpec::datetimes(QStringLiteral("RepeatDates"), s.starts),
                 ItemSpec::datetimes(QStringLiteral("RepeatInstanceDates"), s.starts),
                 ItemSpec::datetimes(QStringLiteral("$NoPurge"), {ends.last()}),
                 ItemSpec::text(QStringLiteral("RepeatUnit"), s.unit),
                 ItemSpec::text(QStringLiteral("RepeatInterval"), QStringLiteral("1")),
                 ItemSpec::text(QStringLiteral("RepeatFor"), QString::number(s.starts.size())),
                 ItemSpec::text(QStringLiteral("RepeatAdjust"), s.adjust),
                 ItemSpec::text(QStringLiteral("dispRepeatAdjust"), s.adjust)};
    if (!s.forUnit.isEmpty())
        doc.items << ItemSpec::text(QStringLiteral("RepeatForUnit"), s.forUnit);
    if (s.repeatStart)
        doc.items << ItemSpec::datetimes(QStringLiteral("RepeatStartDate"), {s.starts.first()});
    if (!s.zone.isEmpty())
        doc.items << ItemSpec::text(QStringLiteral("StartTimeZone"), s.zone)
                  << ItemSpec::text(QStringLiteral("EndTimeZone"), s.zone);
    return doc;
}

QList<Series> series()
{
    const int ny = kNewYorkSummer, tk = kTokyoOffset;
    return {
        // Near midnight: the day in New York is not the day in Tokyo.
        {"Weekly on Monday evening in New York", "W", "W", "1",
         {at(2021, 6, 7, 20, 30, ny), at(2021, 6, 14, 20, 30, ny), at(2021, 6, 21, 20, 30, ny)}, 60, kEastern},
        {"Monthly on the 15th in New York", "M", "M", "15",
         {at(2021, 6, 15, 20, 30, ny), at(2021, 7, 15, 20, 30, ny), at(2021, 8, 15, 20, 30, ny)}, 45, kEastern},
        {"Weekly on Tuesday morning in Tokyo", "W", "W", "2",
         {at(2021, 6, 8, 8, 0, tk), at(2021, 6, 15, 8, 0, tk), at(2021, 6, 22, 8, 0, tk)}, 30, kTokyo},
        {"Daily late in Tokyo", "D", "D", "",
         {at(2021, 6, 30, 23, 30, tk), at(2021, 7, 1, 23, 30, tk), at(2021, 7, 2, 23, 30, tk)}, 60, kTokyo},
        {"Yearly in New York", "Y", "Y", "",
         {at(2021, 8, 31, 21, 0, ny), at(2022, 8, 31, 21, 0, ny), at(2023, 8, 31, 21, 0, ny)}, 60, kEastern},
        // Across the changes of summer time in New York.
        {"Weekly across the end of summer time", "W", "W", "3",
         {at(2021, 10, 27, 9, 0, ny), at(2021, 11, 3, 9, 0, ny), at(2021, 11, 10, 9, 0, kNewYorkWinter),
          at(2021, 11, 17, 9, 0, kNewYorkWinter)}, 60, kEastern},
        {"Second Wednesday across the start of summer time", "M", "M", "2.3",
         {at(2021, 2, 10, 18, 0, kNewYorkWinter), at(2021, 3, 10, 18, 0, kNewYorkWinter), at(2021, 4, 14, 18, 0, ny)},
         60, kEastern},
        // All day: whole days on the Notes dates, stored as zoned midnights or as dates alone.
        {"All-day days at zoned midnights", "D", "D", "",
         {at(2021, 9, 6, 0, 0, ny), at(2021, 9, 7, 0, 0, ny), at(2021, 9, 8, 0, 0, ny)}, 1440, kEastern, true},
        {"All-day Fridays as dates alone", "W", "W", "5",
         {day(2021, 10, 1), day(2021, 10, 8), day(2021, 10, 15)}, 1440, QString(), true},
        // Dates no Outlook pattern gives: one appointment per date.
        {"Custom dates", "C", "", "",
         {at(2021, 6, 3, 10, 0, ny), at(2021, 6, 10, 10, 0, ny), at(2021, 6, 21, 10, 0, ny), at(2021, 7, 2, 10, 0, ny)},
         60, kEastern, false, true, false},
        {"Two days a month", "M", "M", "1;15",
         {at(2021, 6, 1, 9, 0, ny), at(2021, 6, 15, 9, 0, ny), at(2021, 7, 1, 9, 0, ny), at(2021, 7, 15, 9, 0, ny)},
         60, kEastern, false, true, false},
        {"No repeat start date", "D", "D", "",
         {at(2021, 9, 20, 7, 0, ny), at(2021, 9, 21, 7, 0, ny), at(2021, 9, 22, 7, 0, ny)}, 15, kEastern, false, false,
         false},
        // No zone named: the instances' one offset is the zone, UTC here, whose
        // 09:00 is an hour later in New York's winter than in its summer.
        {"Monthly at nine UTC", "M", "M", "15",
         {at(2021, 1, 15, 9, 0, 0), at(2021, 2, 15, 9, 0, 0), at(2021, 3, 15, 9, 0, 0), at(2021, 4, 15, 9, 0, 0)}, 60,
         QString()},
        // Instances of two offsets and no zone: a series of the machine's zone in
        // New York; elsewhere none gives them, and each is an appointment.
        {"Weekly in New York without its zone", "W", "W", "3",
         {at(2021, 10, 27, 9, 0, ny), at(2021, 11, 3, 9, 0, ny), at(2021, 11, 10, 9, 0, kNewYorkWinter)}, 60, QString(),
         false, true, true, "Asia/Tokyo"},
    };
}

// The instant each instance starts: a zoned time's; an all-day day's midnight
// in the zone of the machine that migrates it.
QDateTime instantOf(const Series &s, const LNDatetime &start, const QTimeZone &machine)
{
    if (s.allDay)
        return QDateTime(*start.date(), QTime(0, 0), machine).toUTC();
    return QDateTime(*start.date(), *start.time(), QTimeZone(start.GetZoneOffset() * 60)).toUTC();
}

QString texts(const QList<QDateTime> &times)
{
    QStringList out;
    for (const QDateTime &t : times)
        out << t.toUTC().toString(Qt::ISODate);
    return out.join(u' ');
}

QString programLog()
{
    QFile log(ferry::systemTempFolder().path + QStringLiteral("log.txt"));
    return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
}

// A calendar job over a database of an entry of each series in a fresh folder,
// and what it leaves: the items pffexport reads back from its PST file `name`,
// readpst's calendar and the program log.
struct CalendarRun {
    PstJobOutcome job;
    QList<ExportedItem> items;
    QByteArray calendar;
    QString log;
};

CalendarRun runCalendarJob(const QString &folder, const QList<Series> &all, const QString &name)
{
    const QString work = freshFolder(folder);
    const QString dbPath = work + u'/' + name.toLower() + QStringLiteral(".nsf");
    {
        notesrt::DatabaseBuilder builder(dbPath);
        QList<notesrt::EntrySpec> entries;
        for (const Series &s : all)
            entries << notesrt::EntrySpec::document(builder.addDocument(documentOf(s)));
        builder.addViewFolder(QStringLiteral("($Calendar)"), true, entries);
        builder.finish();
    }
    QFile::remove(ferry::systemTempFolder().path + QStringLiteral("log.txt"));
    const QString pstFolder = work + QStringLiteral("/pst");
    QDir().mkpath(pstFolder);
    CalendarRun run;
    run.job = RunPstJob(dbPath, pstFolder, name, 1, [](FrameProbe &frame) {
        frame.SetMarkUnread(0);
        frame.SetSaveCalendars(1);
    });
    const QString pst = pstFolder + u'/' + name + QStringLiteral(".pst");
    run.items = exportItems(pst, work);
    run.calendar = readpst(pst, work).filesEndingIn(QStringLiteral("Calendar/calendar"));
    run.log = programLog();
    return run;
}

// What became of a series: the instants its instances start at in Notes, the
// items of its subject that pffexport reads back, and readpst's VEVENT of it
// from its summary on (empty where readpst has none).
struct SeriesReadBack {
    QList<QDateTime> notes;
    QList<const ExportedItem *> found;
    QByteArray vevent;
};

SeriesReadBack readBack(const CalendarRun &run, const Series &s, const QTimeZone &machine)
{
    SeriesReadBack back;
    for (const LNDatetime &start : s.starts)
        back.notes << instantOf(s, start, machine);
    for (const ExportedItem &item : run.items)
        if (item.values.text(0x0037001F) == QString::fromLatin1(s.subject))
            back.found << &item;
    const qsizetype event = run.calendar.indexOf("SUMMARY:" + QByteArray(s.subject) + "\n");
    if (event >= 0)
        back.vevent = run.calendar.mid(event, run.calendar.indexOf("END:VEVENT", event) - event);
    return back;
}

// A test run in the machine zone its parameter names, skipped where the
// readers are not installed.
class InMachineZone : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        if (!haveReaders())
            GTEST_SKIP() << "readpst or pffexport is not installed";
    }

    const ferrytest::ScopedTimeZone zone{GetParam()};
    const QTimeZone machine{QByteArray(GetParam())};
};

class RepeatingMeetings : public InMachineZone
{
};

} // namespace

TEST_P(RepeatingMeetings, KeepTheirDatesAndTimesInTheZoneTheyAreMigratedIn)
{
    const QList<Series> all = series();
    const CalendarRun run = runCalendarJob(QStringLiteral("repeating-meetings"), all, QStringLiteral("REPEATING"));
    EXPECT_EQ(run.job.saved, all.size());
    EXPECT_EQ(run.job.notSavedOrFailed, 0);

    int expectedItems = 0;
    for (const Series &s : all) {
        SCOPED_TRACE(s.subject);
        const QString subject = QString::fromLatin1(s.subject);
        const auto [notes, found, vevent] = readBack(run, s, machine);
        ASSERT_FALSE(found.isEmpty());
        EXPECT_FALSE(vevent.isEmpty()) << "readpst reads the entry";
        if (s.savedAsSeries && !(s.singleIn && QByteArray(s.singleIn) == GetParam())) {
            ++expectedItems;
            ASSERT_EQ(found.size(), 1);
            const ItemValues &values = found.first()->values;
            const DecodedSeries decoded = decodeRecurrence(values.namedValue(QStringLiteral("0x8216")).value_or(QByteArray()),
                                                           values.namedValue(QStringLiteral("0x8233")), machine);
            EXPECT_EQ(decoded.error, QString());
            EXPECT_EQ(texts(decoded.starts), texts(notes));
            EXPECT_EQ(decoded.minutes, s.minutes);
            // The appointment starts with its first occurrence.
            EXPECT_EQ(texts({fileTimeOf(values.namedValue(QStringLiteral("0x820d")).value_or(QByteArray()))}),
                      texts({notes.first()}));
            EXPECT_EQ(values.namedValue(QStringLiteral("0x8215")), QByteArray(1, s.allDay ? '\1' : '\0'));
            EXPECT_TRUE(vevent.contains("\nRRULE:FREQ=")) << vevent.toStdString();
            EXPECT_FALSE(run.log.contains(subject)) << run.log.toStdString();
        } else {
            // One appointment on each Notes date, none repeating, and a line that says so.
            expectedItems += int(s.starts.size());
            QList<QDateTime> starts;
            for (const ExportedItem *item : found) {
                starts << fileTimeOf(item->values.namedValue(QStringLiteral("0x820d")).value_or(QByteArray()));
                const QDateTime end = fileTimeOf(item->values.namedValue(QStringLiteral("0x820e")).value_or(QByteArray()));
                EXPECT_EQ(starts.last().secsTo(end), s.minutes * 60);
                EXPECT_EQ(item->values.namedValue(QStringLiteral("0x8223")), QByteArray(1, '\0'));
            }
            std::sort(starts.begin(), starts.end());
            EXPECT_EQ(texts(starts), texts(notes));
            EXPECT_FALSE(vevent.contains("\nRRULE:")) << vevent.toStdString();
            EXPECT_TRUE(run.log.contains(QStringLiteral("\"%1\" is saved as %2 single appointments, one on each of its dates")
                                         .arg(subject)
                                         .arg(s.starts.size())))
                << run.log.toStdString();
        }
    }
    EXPECT_EQ(run.items.size(), expectedItems);
    EXPECT_EQ(run.job.savedWithLoss, QByteArray(GetParam()) == "Asia/Tokyo" ? 4 : 3);
    EXPECT_TRUE(profiles().isEmpty());
}

namespace {

// The instances of a meeting every day at 09:00 in New York, for three years.
QList<LNDatetime> dailyInNewYork(const QDate &first, int days)
{
    const QTimeZone newYork("America/New_York");
    QList<LNDatetime> starts;
    for (int i = 0; i < days; ++i) {
        const QDate day = first.addDays(i);
        starts << at(day.year(), day.month(), day.day(), 9, 0,
                     newYork.offsetFromUtc(QDateTime(day, QTime(9, 0), newYork)) / 60);
    }
    return starts;
}

std::optional<qint32> int32Of(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->size() != 4)
        return std::nullopt;
    return qFromLittleEndian<qint32>(bytes->constData());
}

// A meeting of the repeated hour: where it is saved as one series, and how far
// its first start moves there (its local text names the later of two instants).
struct RepeatedHourMeeting {
    Series series;
    QList<QByteArray> seriesIn; // the machine zones in which it is one series
    int firstMovesInNewYork = 0;  // minutes
    const char *rrule = nullptr;  // readpst's, of the series
};

class RepeatedHour : public InMachineZone
{
};

} // namespace

// Where summer time ends in New York the clocks show 01:00 to 02:00 twice. Each
// meeting keeps its Notes length, an hour, whichever instant its start or end
// falls on: dates picked one by one whose end falls in that hour; a weekly
// meeting that starts in it (in New York its start text names the later
// instant, which moves the meeting an hour with the line that says so; where
// no pattern gives its first instant, one appointment per date); and a daily
// meeting of three years, 1,095 days, which is one series ending by its last
// day, more than a count can end. Read back with pffexport, our own reading of
// the blob and readpst; no line speaks of the end.
TEST_P(RepeatedHour, MeetingsKeepTheirLengthAndALongSeriesEndsByItsLastDay)
{
    const bool inNewYork = QByteArray(GetParam()) == "America/New_York";
    const int ny = kNewYorkSummer, winter = kNewYorkWinter;
    const QList<RepeatedHourMeeting> meetings = {
        {{"Picked dates into the repeated hour", "C", "", "",
          {at(2021, 11, 6, 0, 30, ny), at(2021, 11, 7, 0, 30, ny), at(2021, 11, 8, 0, 30, winter)}, 60, kEastern,
          false, true, false}, {}},
        {{"Weekly from the repeated hour", "W", "W", "0",
          {at(2021, 11, 7, 1, 30, ny), at(2021, 11, 14, 1, 30, winter), at(2021, 11, 21, 1, 30, winter)}, 60, kEastern},
         {"America/New_York"}, 60, "RRULE:FREQ=WEEKLY;COUNT=3;BYDAY=SU\n"},
        {{"Daily for three years", "D", "D", "", dailyInNewYork(QDate(2021, 1, 4), 1095), 60, kEastern},
         {"America/New_York", "Europe/Berlin"}, 0, "RRULE:FREQ=DAILY;COUNT=1095\n"},
    };
    QList<Series> all;
    for (const RepeatedHourMeeting &m : meetings)
        all << m.series;
    const CalendarRun run = runCalendarJob(QStringLiteral("repeated-hour"), all, QStringLiteral("REPEATED"));
    EXPECT_EQ(run.job.saved, meetings.size());
    EXPECT_EQ(run.job.notSavedOrFailed, 0);
    EXPECT_EQ(run.job.savedWithLoss, 2);

    for (const RepeatedHourMeeting &m : meetings) {
        const Series &s = m.series;
        SCOPED_TRACE(s.subject);
        const QString subject = QString::fromLatin1(s.subject);
        const auto [notes, found, vevent] = readBack(run, s, machine);
        ASSERT_FALSE(found.isEmpty());
        ASSERT_FALSE(vevent.isEmpty()) << "readpst reads the entry";
        if (m.seriesIn.contains(QByteArray(GetParam()))) {
            ASSERT_EQ(found.size(), 1);
            const ItemValues &values = found.first()->values;
            const DecodedSeries decoded = decodeRecurrence(values.namedValue(QStringLiteral("0x8216")).value_or(QByteArray()),
                                                           values.namedValue(QStringLiteral("0x8233")), machine,
                                                           int(notes.size()) + 1);
            EXPECT_EQ(decoded.error, QString());
            EXPECT_EQ(texts(decoded.starts), texts(notes));
            EXPECT_EQ(decoded.minutes, s.minutes);
            EXPECT_EQ(decoded.count, quint32(notes.size()));
            EXPECT_EQ(decoded.endType, notes.size() > 999 ? 0x2021u : 0x2022u);
            const QDateTime start = fileTimeOf(values.namedValue(QStringLiteral("0x820d")).value_or(QByteArray()));
            const QDateTime end = fileTimeOf(values.namedValue(QStringLiteral("0x820e")).value_or(QByteArray()));
            EXPECT_EQ(start, notes.first().addSecs(inNewYork ? m.firstMovesInNewYork * 60 : 0));
            EXPECT_EQ(start.secsTo(end), s.minutes * 60);
            EXPECT_EQ(int32Of(values.namedValue(QStringLiteral("0x8213"))), s.minutes);
            EXPECT_TRUE(vevent.contains(m.rrule)) << vevent.toStdString();
            EXPECT_FALSE(run.log.contains(QStringLiteral("\"%1\" is saved as").arg(subject))) << run.log.toStdString();
        } else {
            QList<QDateTime> starts;
            for (const ExportedItem *item : found) {
                starts << fileTimeOf(item->values.namedValue(QStringLiteral("0x820d")).value_or(QByteArray()));
                const QDateTime end = fileTimeOf(item->values.namedValue(QStringLiteral("0x820e")).value_or(QByteArray()));
                EXPECT_EQ(starts.last().secsTo(end), s.minutes * 60) << starts.last().toString(Qt::ISODate).toStdString();
                EXPECT_EQ(int32Of(item->values.namedValue(QStringLiteral("0x8213"))), s.minutes);
            }
            std::sort(starts.begin(), starts.end());
            EXPECT_EQ(texts(starts), texts(notes));
            EXPECT_TRUE(run.log.contains(QStringLiteral("\"%1\" is saved as %2 single appointments, one on each of its dates")
                                         .arg(subject)
                                         .arg(s.starts.size())))
                << run.log.toStdString();
        }
    }
    // The start that moves says so; no end is read back from its text.
    EXPECT_EQ(run.log.contains(QStringLiteral("occurs twice where summer time ends")), inNewYork) << run.log.toStdString();
    EXPECT_EQ(run.log.contains(QStringLiteral("\"STARTDATETIME\" (the start)")), inNewYork) << run.log.toStdString();
    EXPECT_FALSE(run.log.contains(QStringLiteral("\"EndDateTime\" (the end)"))) << run.log.toStdString();
    EXPECT_TRUE(profiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(MachineZones, RepeatedHour, ::testing::Values("America/New_York", "Europe/Berlin"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             QString name = QString::fromLatin1(info.param);
                             name.remove(u'/').remove(u'_');
                             return name.toStdString();
                         });

INSTANTIATE_TEST_SUITE_P(MachineZones, RepeatingMeetings, ::testing::Values("America/New_York", "Asia/Tokyo"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             QString name = QString::fromLatin1(info.param);
                             name.remove(u'/').remove(u'_');
                             return name.toStdString();
                         });
