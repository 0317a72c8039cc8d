// The item lines of calendar entries, tasks, journal entries, contacts and
// distribution lists applied to new items of the Outlook layer.
#include "engine/calendar_series.h"
#include "engine/item_lines.h"

#include "engine/item_categories.h"

#include "engine/item_recipients.h"
#include "engine/record_dates.h"
#include "import_test_support.h"
#include "platform/outlook/dispids.h"
#include "scoped_time_zone.h"

#include <QFile>
#include <QScopeGuard>

#include <functional>

using namespace enginetest;
using outlook::DispatchRef;
using outlook::Variant;
namespace item = outlook::dispid::item;
namespace recurrence = outlook::dispid::recurrence;

namespace {

QString lines(std::initializer_list<std::pair<const char *, QString>> pairs)
{
    QString body;
    for (const auto &[key, value] : pairs)
        body += QStringLiteral("<ITEM>") + QString::fromUtf8(key) + QStringLiteral(" : ") + value + QStringLiteral("</ITEM>\r");
    return body;
}

ItemRecordFields withBody(const QString &body)
{
    ItemRecordFields fields;
    fields.m_strBody = body;
    return fields;
}

double date(int year, int month, int day, int hour = 0, int minute = 0)
{
    return *ParseCreationDate(QStringLiteral("%1/%2/%3 %4:%5:00 %6")
                                  .arg(month, 2, 10, QLatin1Char('0'))
                                  .arg(day, 2, 10, QLatin1Char('0'))
                                  .arg(year)
                                  .arg(hour % 12 == 0 ? 12 : hour % 12, 2, 10, QLatin1Char('0'))
                                  .arg(minute, 2, 10, QLatin1Char('0'))
                                  .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM")));
}

// Milliseconds since 1970 of a time in UTC.
qint64 instant(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

// An appointment's start and end as the instants they are.
QPair<qint64, qint64> spanOf(const DispatchRef &appointment)
{
    const auto at = [&](outlook::DispId id) {
        const ferry::LocalTime utc = outlook::automationWallClock(appointment.getProperty(id).toDate());
        return QDateTime(utc.date, utc.time, Qt::UTC).toMSecsSinceEpoch();
    };
    return {at(item::StartUTC), at(item::EndUTC)};
}

class ItemLines : public ImportTest
{
protected:
    DispatchRef apply(const QString &messageClass, int kind, const QString &body)
    {
        const DispatchRef created = newItem(messageClass);
        ApplyItemLines(created, withBody(body), kind,
                       ItemLineContext{work(), &handler.m_objLogManager, &handler.m_refusedDates});
        return created;
    }
};

} // namespace

TEST(ItemLineText, LinesAreCutAtTheirMarkersAndSplitAtTheFirstSeparator)
{
    const QString body = QStringLiteral("<ITEM>Location : Room : 4</ITEM>\r<ITEM>no separator</ITEM>\r</ITEM>");
    EXPECT_EQ(CountItemLines(body), 3);
    const QStringList lines = GetItemLines(body);
    ASSERT_EQ(lines.size(), 3);
    const QString expected[][2] = {{"Location", "Room : 4"}, {"", ""}, {"", ""}};
    for (int i = 0; i < 3; ++i) {
        QString key, value;
        SplitItemLine(lines[i], key, value);
        EXPECT_EQ(key, expected[i][0]) << i;
        EXPECT_EQ(value, expected[i][1]) << i;
    }
}

TEST(ItemLineText, EveryLineRunsFromItsOpeningMarkerToTheNextClosingOne)
{
    struct Case {
        const char *text;
        QStringList lines;
    };
    const Case cases[] = {
        // An opening marker inside a line ends it and opens a line of its own.
        {"<ITEM>a<ITEM>b</ITEM><ITEM>c</ITEM>", {"a", "b"}},
        {"<ITEM>a<ITEM>b</ITEM></ITEM>", {"a", "b"}},
        // A line without its closing marker runs to the end; there is one line per closing marker.
        {"<ITEM>a</ITEM><ITEM>b</ITEM>x<ITEM>c", {"a", "b"}},
        {"</ITEM></ITEM><ITEM>a", {"a", ""}},
        {"<ITEM>a", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetItemLines(QString::fromUtf8(c.text)), c.lines) << c.text;

    // Nested lines share no text: a record of n of them gives n characters,
    // not the n * (n + 1) / 2 that would keep a planted record busy for minutes.
    constexpr qsizetype kNested = 20000;
    const QStringList nested =
        GetItemLines(QStringLiteral("<ITEM>x").repeated(kNested) + QStringLiteral("</ITEM>").repeated(kNested));
    ASSERT_EQ(nested.size(), kNested);
    EXPECT_EQ(nested.join(QString()), QString(kNested, u'x'));
}

TEST_F(ItemLines, CalendarLinesSetTimesPlaceKindAndCategories)
{
    struct Case {
        const char *type;
        bool allDay;
        int meeting;
    };
    for (const Case &c : {Case{"2", true, 0}, Case{"3", false, 1}, Case{"0", false, 0}}) {
        SCOPED_TRACE(c.type);
        const DispatchRef appointment =
            apply(QStringLiteral("IPM.Appointment"), LinesCalendar,
                  lines({{"Start Date", QStringLiteral("05/01/2024 10:00:00 AM")},
                         {"End Date", QStringLiteral("05/01/2024 11:30:00 AM")},
                         {"Location", QStringLiteral("Room : 4")},
                         {"AppointmentType", QString::fromLatin1(c.type)},
                         {"Categories", QStringLiteral("Work;Travel")}}));
        EXPECT_DOUBLE_EQ(appointment.getProperty(item::Start).toDate(), date(2024, 5, 1, 10));
        EXPECT_DOUBLE_EQ(appointment.getProperty(item::End).toDate(), date(2024, 5, 1, 11, 30));
        EXPECT_EQ(appointment.getProperty(item::Location).toString(), QStringLiteral("Room : 4"));
        EXPECT_EQ(appointment.getProperty(item::AllDayEvent).isEmpty() ? false : appointment.getProperty(item::AllDayEvent).toBool(),
                  c.allDay);
        EXPECT_EQ(appointment.getProperty(item::MeetingStatus).toInt32(), c.meeting);
        EXPECT_EQ(appointment.getProperty(item::Categories).toString(), QStringLiteral("Work; Travel"));
    }
    // A date that does not parse leaves the time unset, never 30 December 1899.
    const DispatchRef undated = apply(QStringLiteral("IPM.Appointment"), LinesCalendar,
                                      lines({{"Start Date", QStringLiteral("sometime")}}));
    EXPECT_TRUE(undated.getProperty(item::Start).isEmpty());
}

TEST_F(ItemLines, TheRecurrenceTakesEveryPieceTheRecordGives)
{
    struct Case {
        const char *value;
        int type;
        int mask;
        int instance;
        int dayOfMonth;
        int month;
        int interval;
        int occurrences;
        bool endDate;
    };
    const Case cases[] = {
        {"W,Monday;;;;;;;", 1, 2, 0, 0, 0, 1, 0, false},
        {"W,1,3;;;;;;W;", 1, 2 | 8, 0, 0, 0, 1, 0, false},
        {"W,Tue,fri;;;;;;W;", 1, 4 | 32, 0, 0, 0, 1, 0, false},
        {"M,2.3;;;;;;M;", 3, 8, 2, 0, 0, 1, 0, false},
        {"M,15;;;;;;M;", 2, 0, 0, 15, 0, 1, 0, false},
        {"Y,12;;;;;;Y;", 5, 0, 0, 0, 12, 1, 0, false},
        {"D,;09:00:00 AM;2;5;06/01/2021;06/30/2021;D;", 0, 0, 0, 0, 0, 2, 5, true},
        // An end before the start is no end.
        {"D,;;;;06/30/2021;06/01/2021;D;", 0, 0, 0, 0, 0, 1, 0, false},
        // A first piece without a unit: the unit of the last piece.
        {",;;;;;;W;", 1, 0, 0, 0, 0, 1, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const DispatchRef appointment = apply(QStringLiteral("IPM.Appointment"), LinesCalendar,
                                              lines({{"Start Date", QStringLiteral("06/01/2021 09:00:00 AM")},
                                                     {"RecurrencePattern", QString::fromLatin1(c.value)}}));
        const DispatchRef pattern = appointment.invokeMethod(item::GetRecurrencePattern).toDispatch();
        EXPECT_EQ(pattern.getProperty(recurrence::RecurrenceType).toInt32(), c.type);
        EXPECT_EQ(pattern.getProperty(recurrence::DayOfWeekMask).toInt32(), c.mask);
        EXPECT_EQ(pattern.getProperty(recurrence::Instance).toInt32(), c.instance);
        EXPECT_EQ(pattern.getProperty(recurrence::DayOfMonth).toInt32(), c.dayOfMonth);
        EXPECT_EQ(pattern.getProperty(recurrence::MonthOfYear).toInt32(), c.month);
        EXPECT_EQ(pattern.getProperty(recurrence::Interval).toInt32(), c.interval);
        EXPECT_EQ(pattern.getProperty(recurrence::Occurrences).toInt32(), c.occurrences);
        EXPECT_EQ(!pattern.getProperty(recurrence::PatternEndDate).isEmpty(), c.endDate);
        EXPECT_FALSE(pattern.getProperty(recurrence::NoEndDate).toBool());
        // The occurrences last as long as the appointment: no duration is imposed.
        EXPECT_EQ(pattern.getProperty(recurrence::Duration).toInt32(), -1);
    }
}

// The record's occurrences decide the series: a Monday evening in New York,
// migrated in Tokyo where it is Tuesday morning, repeats on Mondays at 20:30 in
// the zone it was made in, or, when the record names no zone, on Tuesdays at
// 09:30 in the machine's; occurrences no pattern gives are one appointment each.
TEST_F(ItemLines, TheOccurrencesDecideTheSeriesInItsZone)
{
    const ferrytest::ScopedTimeZone zone("Asia/Tokyo");
    const QString occurrences =
        QStringLiteral("06/08/2021 09:30:00 AM;06/15/2021 09:30:00 AM;06/22/2021 09:30:00 AM");
    struct Case {
        const char *zone;
        int mask;
        QDate first;
        QTime time;
    };
    for (const Case &c : {Case{"Z=5$DO=1$DL=3 2 1 11 1 1$ZX=11$ZN=Eastern", 2, QDate(2021, 6, 7), QTime(20, 30)},
                          Case{"", 4, QDate(2021, 6, 8), QTime(9, 30)}}) {
        SCOPED_TRACE(c.zone);
        const DispatchRef appointment =
            apply(QStringLiteral("IPM.Appointment"), LinesCalendar,
                  lines({{"Start Date", QStringLiteral("06/08/2021 09:30:00 AM")},
                         {"End Date", QStringLiteral("06/08/2021 10:30:00 AM")},
                         {"RecurrencePattern", QStringLiteral("W,1;06/08/2021 09:30:00 AM;1;3;06/08/2021;;W;")},
                         {"RepeatInstanceDates", occurrences},
                         {"StartTimeZone", QString::fromLatin1(c.zone)}}));
        ASSERT_TRUE(appointment.getProperty(item::IsRecurring).toBool());
        const DispatchRef pattern = appointment.invokeMethod(item::GetRecurrencePattern).toDispatch();
        EXPECT_EQ(pattern.getProperty(recurrence::RecurrenceType).toInt32(), 1);
        EXPECT_EQ(pattern.getProperty(recurrence::DayOfWeekMask).toInt32(), c.mask);
        EXPECT_EQ(pattern.getProperty(recurrence::PatternStartDate).toDateTime().date(), c.first);
        EXPECT_EQ(pattern.getProperty(recurrence::StartTime).toDateTime().time(), c.time);
        EXPECT_EQ(pattern.getProperty(recurrence::Occurrences).toInt32(), 3);
        EXPECT_EQ(pattern.getProperty(recurrence::Duration).toInt32(), 60);
        EXPECT_DOUBLE_EQ(appointment.getProperty(item::Start).toDate(), date(2021, 6, 8, 9, 30));
        const int structTag = GetAppointmentPropTag(appointment, 0x8233, 0x0102);
        EXPECT_EQ(appointment.getProperty(item::Fields, {structTag}).toBytes().size(), 48);
    }

    // The 1st and the 15th: no pattern gives both, so each date is an appointment.
    CalendarSeries series;
    const DispatchRef twice = newItem(QStringLiteral("IPM.Appointment"));
    // A subject that holds a placeholder of its own keeps it.
    twice.setProperty(item::Subject, QStringLiteral("Twice a month, 100%1"));
    ApplyItemLines(twice,
                   withBody(lines({{"Start Date", QStringLiteral("06/01/2021 09:00:00 AM")},
                                   {"End Date", QStringLiteral("06/01/2021 09:45:00 AM")},
                                   {"RecurrencePattern", QStringLiteral("M,1,15;09:00:00 AM;1;4;06/01/2021;;M;")},
                                   {"RepeatInstanceDates", QStringLiteral("06/01/2021 09:00:00 AM;06/15/2021 09:00:00 "
                                                                          "AM;07/01/2021 09:00:00 AM;07/15/2021 09:00:00 AM")}})),
                   LinesCalendar, ItemLineContext{work(), &handler.m_objLogManager, &handler.m_refusedDates, &series});
    EXPECT_FALSE(twice.getProperty(item::IsRecurring).toBool());
    EXPECT_DOUBLE_EQ(twice.getProperty(item::Start).toDate(), date(2021, 6, 1, 9));
    EXPECT_DOUBLE_EQ(twice.getProperty(item::End).toDate(), date(2021, 6, 1, 9, 45));
    // 09:00 in Tokyo is midnight UTC.
    const QList<QPair<qint64, qint64>> copies = {{instant(2021, 6, 15, 0), instant(2021, 6, 15, 0, 45)},
                                                 {instant(2021, 7, 1, 0), instant(2021, 7, 1, 0, 45)},
                                                 {instant(2021, 7, 15, 0), instant(2021, 7, 15, 0, 45)}};
    EXPECT_EQ(series.copies, copies);
    EXPECT_TRUE(sessionLog().contains(
        QStringLiteral("The repeating entry \"Twice a month, 100%1\" is saved as 4 single appointments, one on each of its dates "
                       "(06/01/2021 09:00:00 AM to 07/15/2021 09:00:00 AM): its repeat pattern gives 07/01/2021 09:00:00 AM "
                       "where it has 06/15/2021 09:00:00 AM.")))
        << sessionLog().toStdString();
}

// Where summer time ends in New York the clocks show 01:00 to 02:00 twice, and
// a local text names the later instant. An entry keeps the length it has in
// Notes: a single appointment, each appointment of dates picked one by one and
// each occurrence of a series ends that long after its start, whichever of the
// two instants its end falls on; a start read as the later one moves the whole
// entry. A record without the length ends a single appointment at its end text,
// and the others as long after their starts as the first lasts.
TEST_F(ItemLines, AnEntryKeepsItsNotesLengthThroughTheRepeatedHour)
{
    const ferrytest::ScopedTimeZone zone("America/New_York");
    // Dates picked one by one, 00:30 to 01:30 each.
    const QString pickedDates = lines({{"RecurrencePattern", QStringLiteral(",;;1;3;11/06/2021;;C;")},
                                       {"RepeatInstanceDates", QStringLiteral("11/06/2021 12:30:00 AM;11/07/2021 "
                                                                              "12:30:00 AM;11/08/2021 12:30:00 AM")}});
    const QList<QPair<qint64, qint64>> pickedSpans = {{instant(2021, 11, 6, 4, 30), instant(2021, 11, 6, 5, 30)},
                                                      {instant(2021, 11, 7, 4, 30), instant(2021, 11, 7, 5, 30)},
                                                      {instant(2021, 11, 8, 5, 30), instant(2021, 11, 8, 6, 30)}};
    const QString eastern = QStringLiteral("Z=5$DO=1$DL=3 2 1 11 1 1$ZX=11$ZN=Eastern");
    struct Case {
        const char *name;
        QString body;
        QList<QPair<qint64, qint64>> spans; // the appointment's, then its copies'
        int seriesMinutes;                  // -1: no series
    };
    const QList<Case> cases = {
        // 00:30 to 01:30 summer time: the end text names 01:30 standard time.
        {"a single appointment ending in the repeated hour",
         lines({{"Start Date", QStringLiteral("11/07/2021 12:30:00 AM")},
                {"End Date", QStringLiteral("11/07/2021 01:30:00 AM")},
                {"DurationSeconds", QStringLiteral("3600")}}),
         {{instant(2021, 11, 7, 4, 30), instant(2021, 11, 7, 5, 30)}}, -1},
        // 01:30 summer time to 01:30 standard time: the start text names the later.
        {"a single appointment starting in the repeated hour",
         lines({{"Start Date", QStringLiteral("11/07/2021 01:30:00 AM")},
                {"End Date", QStringLiteral("11/07/2021 01:30:00 AM")},
                {"DurationSeconds", QStringLiteral("3600")}}),
         {{instant(2021, 11, 7, 6, 30), instant(2021, 11, 7, 7, 30)}}, -1},
        {"dates picked one by one",
         lines({{"Start Date", QStringLiteral("11/06/2021 12:30:00 AM")},
                {"End Date", QStringLiteral("11/06/2021 01:30:00 AM")},
                {"DurationSeconds", QStringLiteral("3600")}})
             + pickedDates,
         pickedSpans, -1},
        {"dates picked one by one, the record without their length",
         lines({{"Start Date", QStringLiteral("11/06/2021 12:30:00 AM")},
                {"End Date", QStringLiteral("11/06/2021 01:30:00 AM")}})
             + pickedDates,
         pickedSpans, -1},
        {"a weekly series starting in the repeated hour",
         lines({{"Start Date", QStringLiteral("11/07/2021 01:30:00 AM")},
                {"End Date", QStringLiteral("11/07/2021 01:30:00 AM")},
                {"DurationSeconds", QStringLiteral("3600")},
                {"RecurrencePattern", QStringLiteral("W,0;01:30:00 AM;1;3;11/07/2021;;W;")},
                {"RepeatInstanceDates",
                 QStringLiteral("11/07/2021 01:30:00 AM;11/14/2021 01:30:00 AM;11/21/2021 01:30:00 AM")},
                {"StartTimeZone", eastern}}),
         {{instant(2021, 11, 7, 6, 30), instant(2021, 11, 7, 7, 30)}}, 60},
        // A length that is no number of seconds: the end text, and a loss.
        {"a length that is no number",
         lines({{"Start Date", QStringLiteral("11/07/2021 12:30:00 AM")},
                {"End Date", QStringLiteral("11/07/2021 12:45:00 AM")},
                {"DurationSeconds", QStringLiteral("an hour")}}),
         {{instant(2021, 11, 7, 4, 30), instant(2021, 11, 7, 4, 45)}}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CalendarSeries series;
        const DispatchRef appointment = newItem(QStringLiteral("IPM.Appointment"));
        ApplyItemLines(appointment, withBody(c.body), LinesCalendar,
                       ItemLineContext{work(), &handler.m_objLogManager, &handler.m_refusedDates, &series});
        const QList<QPair<qint64, qint64>> spans = QList<QPair<qint64, qint64>>{spanOf(appointment)} + series.copies;
        EXPECT_EQ(spans, c.spans);
        EXPECT_EQ(appointment.getProperty(item::IsRecurring).toBool(), c.seriesMinutes >= 0);
        if (c.seriesMinutes >= 0) {
            const DispatchRef pattern = appointment.invokeMethod(item::GetRecurrencePattern).toDispatch();
            EXPECT_EQ(pattern.getProperty(recurrence::Duration).toInt32(), c.seriesMinutes);
        }
    }
    EXPECT_TRUE(sessionLog().contains(QStringLiteral("Refused : the length \"an hour\" (the item line "
                                                     "\"DurationSeconds\") is no number of seconds: the entry ends at its "
                                                     "end date")))
        << sessionLog().toStdString();
}

// A series that ends after a count holds at most 999 occurrences: a longer one
// ends by the day of its last occurrence, which gives the same dates (a daily
// meeting of three years, 1,095 days). Only dates that no repeat pattern names
// (one past the last day a pattern can name) make single appointments, and
// the line says so.
TEST_F(ItemLines, ASeriesLongerThanACountCanEndEndsByItsLastDay)
{
    const ferrytest::ScopedTimeZone zone("America/New_York");
    const auto daily = [](int count) {
        QStringList dates;
        for (int i = 0; i < count; ++i)
            dates << QDate(2021, 1, 4).addDays(i).toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" 09:00:00 AM");
        return dates.join(u';');
    };
    struct Case {
        const char *name;
        QString pattern, occurrences;
        int occurrenceCount; // -1: no series
        QDate endDay;        // of a series that ends by its last day
        const char *line;    // of one that is saved as single appointments
    };
    const Case cases[] = {
        {"three years", QStringLiteral("D,;09:00:00 AM;1;1095;01/04/2021;;D;"), daily(1095), 0, QDate(2024, 1, 3), nullptr},
        {"the most a count ends", QStringLiteral("D,;09:00:00 AM;1;999;01/04/2021;;D;"), daily(999), 999, QDate(), nullptr},
        {"past the last day a pattern names", QStringLiteral("Y,1;09:00:00 AM;1;3;01/04/9766;;Y;"),
         QStringLiteral("01/04/9766 09:00:00 AM;01/04/9767 09:00:00 AM;01/04/9768 09:00:00 AM"), -1, QDate(),
         "is saved as 3 single appointments, one on each of its dates (01/04/9766 09:00:00 AM to 01/04/9768 09:00:00 "
         "AM): its occurrences run past 02/16/9767, the last day a repeat pattern can name."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CalendarSeries series;
        const QString first = c.occurrences.section(u';', 0, 0);
        const DispatchRef appointment = newItem(QStringLiteral("IPM.Appointment"));
        ApplyItemLines(appointment,
                       withBody(lines({{"Start Date", first},
                                       {"End Date", QString(first).replace(QStringLiteral("09:"), QStringLiteral("10:"))},
                                       {"RecurrencePattern", c.pattern},
                                       {"RepeatInstanceDates", c.occurrences}})),
                       LinesCalendar, ItemLineContext{work(), &handler.m_objLogManager, &handler.m_refusedDates, &series});
        EXPECT_EQ(appointment.getProperty(item::IsRecurring).toBool(), c.occurrenceCount >= 0);
        if (c.occurrenceCount >= 0) {
            const DispatchRef pattern = appointment.invokeMethod(item::GetRecurrencePattern).toDispatch();
            EXPECT_EQ(pattern.getProperty(recurrence::Occurrences).toInt32(), c.occurrenceCount);
            EXPECT_EQ(pattern.getProperty(recurrence::PatternEndDate).isEmpty() ? QDate()
                                                                                 : pattern.getProperty(recurrence::PatternEndDate).toDateTime().date(),
                      c.endDay);
            EXPECT_TRUE(series.copies.isEmpty());
        } else {
            EXPECT_EQ(series.copies.size(), 2);
        }
        if (c.line) {
            EXPECT_TRUE(sessionLog().contains(QString::fromLatin1(c.line))) << sessionLog().toStdString();
        }
    }
    EXPECT_FALSE(sessionLog().contains(QStringLiteral("01/04/2021"))) << sessionLog().toStdString();
}

TEST_F(ItemLines, TimeZoneValuesNameFilesOfTheWorkFolderOnly)
{
    const QString outside = work() + QStringLiteral("../outside.bin");
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("outside");
    file.close();
    writeFile(QStringLiteral("zone.bin"), QByteArray("\x02\x01zone", 6));
    const DispatchRef appointment =
        apply(QStringLiteral("IPM.Appointment"), LinesCalendar,
              lines({{"AppointmentTimeZoneDefinitionStartDisplay", QStringLiteral("07/01/2021 05:00:00 PM")},
                     {"AppointmentTimeZoneDefinitionEndDisplay", QStringLiteral("../outside.bin")},
                     {"AppointmentTimeZoneDefinitionRecur", QStringLiteral("zone.bin")}}));
    const auto zone = [&](int number) {
        return appointment.getProperty(item::Fields, {GetAppointmentPropTag(appointment, number, 0x0102)});
    };
    EXPECT_TRUE(zone(0x825E).isEmpty());
    EXPECT_TRUE(zone(0x825F).isEmpty());
    EXPECT_EQ(zone(0x8260).toBytes(), QByteArray("\x02\x01zone", 6));
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("zone.bin"))));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(sessionLog().contains(QStringLiteral("Refused : the time-zone file \"../outside.bin\"")));
}

TEST_F(ItemLines, TaskAndJournalLinesSetTheirProperties)
{
    const DispatchRef task = apply(QStringLiteral("IPM.Task"), LinesTask,
                                   lines({{"Owner", QStringLiteral("Ann")},
                                          {"Milage", QStringLiteral("12 km")},
                                          {"Billing Information", QStringLiteral("ACME-1")},
                                          {"Compnies", QStringLiteral("Acme")},
                                          {"Catagories", QStringLiteral("Work")},
                                          {"Start Date time", QStringLiteral("04/01/2021")},
                                          {"Due Date Time", QStringLiteral("04/30/2021")}}));
    EXPECT_EQ(task.getProperty(item::Owner).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(task.getProperty(item::Mileage).toString(), QStringLiteral("12 km"));
    EXPECT_EQ(task.getProperty(item::BillingInformation).toString(), QStringLiteral("ACME-1"));
    EXPECT_EQ(task.getProperty(item::Companies).toString(), QStringLiteral("Acme"));
    EXPECT_EQ(task.getProperty(item::Categories).toString(), QStringLiteral("Work"));
    EXPECT_DOUBLE_EQ(task.getProperty(item::StartDate).toDate(), date(2021, 4, 1));
    EXPECT_DOUBLE_EQ(task.getProperty(item::DueDate).toDate(), date(2021, 4, 30));

    // The wizard's "Categories" applies as the older "Catgories" does.
    for (const char *key : {"Categories", "Catgories"}) {
        SCOPED_TRACE(key);
        const DispatchRef entry = apply(QStringLiteral("IPM.Activity"), LinesJournal,
                                        lines({{key, QStringLiteral("Diary")},
                                               {"Entry Type", QStringLiteral("Phone call")},
                                               {"Start Date Time", QString()}}));
        EXPECT_EQ(entry.getProperty(item::Categories).toString(), QStringLiteral("Diary"));
        EXPECT_EQ(entry.getProperty(item::Type).toString(), QStringLiteral("Phone call"));
        EXPECT_TRUE(entry.getProperty(item::Start).isEmpty());
    }
}

TEST_F(ItemLines, DistributionListsTakeTheirMembersByPositionAndTheGroupLine)
{
    struct Case {
        const char *name;
        QString body;
        int members;
    };
    const QString member = lines({{"name", QStringLiteral("a@x.org")}, {"type", QStringLiteral("SMTP")}, {"email", QStringLiteral("a@x.org")}});
    const Case cases[] = {
        // Seven fields after the marker: two members; the seventh is dropped.
        {"members", lines({{"ListName", QStringLiteral("Team")}, {"Distribution List", QStringLiteral("Group")}}) + member + member
                        + lines({{"Name", QStringLiteral("c")}}),
         2},
        {"group of three", lines({{"Group", QStringLiteral("A;B;C")}}), 3},
        {"group of one", lines({{"Group", QStringLiteral("A")}}), 1},
        {"group ending in a separator", lines({{"Group", QStringLiteral("A;B;")}}), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DispatchRef list = apply(QStringLiteral("IPM.DistList"), LinesDistList, c.body);
        EXPECT_EQ(list.getProperty(item::MemberCount).toInt32(), c.members);
    }
    const DispatchRef list = apply(QStringLiteral("IPM.DistList"), LinesDistList,
                                   lines({{"ListName", QStringLiteral("Team")},
                                          {"Description", QStringLiteral("Everyone")},
                                          {"Categories", QStringLiteral("Work")}}));
    EXPECT_EQ(list.getProperty(item::DLName).toString(), QStringLiteral("Team"));
    EXPECT_EQ(list.getProperty(item::Description).toString(), QStringLiteral("Everyone"));
    EXPECT_EQ(list.getProperty(item::Categories).toString(), QStringLiteral("Work"));
}

// One list takes the first kMaxListMembers members of its "Group" line and its
// member lines; the others are left out, a loss that names the list and counts
// them, also for a Group line at the record's bound (2 million names, which
// would take the engine about a gigabyte).
TEST_F(ItemLines, AListTakesTheMembersOfItsBoundAndTheLossCountsTheOthers)
{
    constexpr int kBound = kMaxListMembers;
    const QString member = lines({{"name", QStringLiteral("a@x.org")}, {"type", QStringLiteral("SMTP")}, {"email", QStringLiteral("a@x.org")}});
    const qsizetype atRecordBound = (kItemRecordSizeLimit / 2 - 256) / 2;
    const struct {
        const char *name;
        QString body;
        qsizetype members; // that the lines name
        const char *loss;  // the list as the loss names it
    } cases[] = {
        {"a Group line at the bound", lines({{"Group", QStringLiteral("a;").repeated(kBound - 1) + u'b'}}), kBound, nullptr},
        {"a Group line one past it", lines({{"ListName", QStringLiteral("Everyone")}, {"Group", QStringLiteral("a;").repeated(kBound) + u'b'}}),
         kBound + 1, "\"Everyone\""},
        {"member lines one past it", lines({{"ListName", QStringLiteral("Team")}, {"Distribution List", QStringLiteral("Group")}})
                                         + member.repeated(kBound + 1),
         kBound + 1, "\"Team\""},
        {"a Group line at the record's bound", lines({{"Group", QStringLiteral("a;").repeated(atRecordBound)}}), atRecordBound,
         "without a name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        handler.m_objLogManager.ClearItemLosses();
        const DispatchRef list = apply(QStringLiteral("IPM.DistList"), LinesDistList, c.body);
        EXPECT_EQ(list.getProperty(item::MemberCount).toInt32(), kBound);
        const QStringList losses = handler.m_objLogManager.ItemLosses();
        if (!c.loss) {
            EXPECT_TRUE(losses.isEmpty()) << losses.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(losses.size(), 1) << losses.join(u'\n').toStdString();
        EXPECT_EQ(losses.front(), QStringLiteral("Failed : the distribution list %1 has %2 members, more than the 50000 one "
                                                 "list takes: the last %3 of them are left out")
                                      .arg(QString::fromUtf8(c.loss))
                                      .arg(c.members)
                                      .arg(c.members - kBound));
    }
}

// An item takes the first kMaxItemCategories names of its categories line,
// whatever its kind and whatever the separators and blanks between them; the
// others are left out, a loss that names the item and counts them, also for a
// line at the record's bound (2 million names, each built and written whole
// before).
TEST_F(ItemLines, AnItemTakesTheCategoriesOfItsBoundAndTheLossCountsTheOthers)
{
    constexpr int kBound = kMaxItemCategories;
    const qsizetype atRecordBound = (kItemRecordSizeLimit / 2 - 256) / 2;
    const struct {
        const char *messageClass;
        int kind;
        const char *key;
        const char *subject;
        const char *named; // the item as the loss names it
    } kinds[] = {
        {"IPM.Appointment", LinesCalendar, "Categories", "Review", "the item \"Review\""},
        {"IPM.Task", LinesTask, "Catagories", "", "the item without a subject"},
        {"IPM.Activity", LinesJournal, "Catgories", "Call", "the item \"Call\""},
        {"IPM.DistList", LinesDistList, "Categories", "", "the distribution list \"Team\""},
        {"IPM.Contact", LinesContact, "Categories         ", "Ann", "the item \"Ann\""},
    };
    const struct {
        const char *name;
        QString value;
        qsizetype categories; // that the value names
        QString last;         // the last name the item takes
    } values[] = {
        {"at the bound", QStringLiteral("a;").repeated(kBound - 1) + QStringLiteral("b"), kBound, QStringLiteral("b")},
        // Empty and blank names are no categories; a comma separates as ";" does.
        {"one past it, with empty names", QStringLiteral(" ; ,") + QStringLiteral("a, ").repeated(kBound - 1)
                                              + QStringLiteral("b ;; c ;"),
         kBound + 1, QStringLiteral("b")},
        {"at the record's bound", QStringLiteral("a;").repeated(atRecordBound), atRecordBound, QStringLiteral("a")},
    };
    for (const auto &k : kinds) {
        for (const auto &v : values) {
            SCOPED_TRACE(std::string(k.messageClass) + ", " + v.name);
            handler.m_objLogManager.ClearItemLosses();
            ItemRecordFields fields = withBody(lines({{"ListName", QStringLiteral("Team")}, {k.key, v.value}}));
            fields.m_strSubject = QString::fromUtf8(k.subject);
            const DispatchRef created = newItem(QString::fromLatin1(k.messageClass));
            ApplyItemLines(created, fields, k.kind, ItemLineContext{work(), &handler.m_objLogManager, &handler.m_refusedDates});
            const QStringList taken = created.getProperty(item::Categories).toString().split(QStringLiteral("; "));
            EXPECT_EQ(taken.size(), kBound);
            EXPECT_EQ(taken.last(), v.last);
            const QStringList losses = handler.m_objLogManager.ItemLosses();
            if (v.categories == kBound) {
                EXPECT_TRUE(losses.isEmpty()) << losses.join(u'\n').toStdString();
                continue;
            }
            ASSERT_EQ(losses.size(), 1) << losses.join(u'\n').toStdString();
            EXPECT_EQ(losses.front(), QStringLiteral("Failed : %1 has %2 categories, more than the 50000 one item takes: "
                                                     "the last %3 of them are left out")
                                          .arg(QString::fromUtf8(k.named), QString::number(v.categories),
                                               QString::number(v.categories - kBound)));
        }
    }
}

TEST_F(ItemLines, ContactLinesMatchTheirKeysExactly)
{
    struct Case {
        const char *key;
        outlook::DispId property;
        const char *value;
        const char *expected;
    };
    const Case cases[] = {
        {"First Name", item::FirstName, "Ann", "Ann"},
        {"First Name ", item::FirstName, "Bea", ""},
        {"Phone Number Busness     ", item::BusinessTelephoneNumber, "+1 555 0110", "+1 555 0110"},
        {"Phone Number Company     ", item::CompanyMainTelephoneNumber, "+1 555 0100", "+1 555 0100"},
        {"Busness Address contry/region ", item::BusinessAddressCountry, "USA", "USA"},
        {"Other po box", item::OtherAddressPostOfficeBox, "PO 7", "PO 7"},
        {"Home Address location\t", item::HomeAddressStreet, "1 Main Street", ""},
        {"Webpage Address 2", item::WebPage, "https://x.org", "https://x.org"},
        {"Email Address 2 display as ", item::Email2DisplayName, "Ann (work)", "Ann (work)"},
        {"Nicek Name         ", item::NickName, "alee", "alee"},
        {"personal field language     ", item::Language, "de", "de"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const DispatchRef contact = newItem(QStringLiteral("IPM.Contact"));
        SetContactProperty(QString::fromLatin1(c.key), QString::fromUtf8(c.value), contact, ItemLineContext{});
        EXPECT_EQ(contact.getProperty(c.property).toString(), QString::fromUtf8(c.expected));
    }
    // The address type of the first e-mail address; the wizard's composed name,
    // whose line feeds the record keeps, and a full name that follows it.
    const DispatchRef contact = apply(QStringLiteral("IPM.Contact"), LinesContact,
                                      lines({{"Email Address 1   ", QStringLiteral("ann@x.org")},
                                             {"File As 1", QStringLiteral("Lee\nAnn\nB")}}));
    EXPECT_EQ(contact.getProperty(item::Email1AddressType).toString(), QStringLiteral("SMTP"));
    EXPECT_EQ(contact.getProperty(item::FullName).toString(), QStringLiteral("Ann B Lee"));
    EXPECT_EQ(contact.getProperty(item::FileAs).toString(), QStringLiteral("Lee, Ann B"));
    SetContactProperty(QStringLiteral("Full Name"), QStringLiteral("Dr. Ann Lee"), contact, ItemLineContext{});
    EXPECT_EQ(contact.getProperty(item::FullName).toString(), QStringLiteral("Dr. Ann Lee"));
    EXPECT_EQ(contact.getProperty(item::FileAs).toString(), QStringLiteral("Dr. Ann Lee"));
}

// Once calls are refused (the engine is ending), a long list of item lines,
// members or recipients ends at once instead of having each entry's call
// refused: a planted record of millions of them must not hold the engine.
TEST_F(ItemLines, OnceCallsAreRefusedALongListEndsAtOnce)
{
    constexpr int kEntries = 10000;
    constexpr int kAllowed = 4; // the calls made before the refusal starts
    const QString contactLines = lines({{"First Name", QStringLiteral("Ann")}}).repeated(kEntries);
    const QString members = lines({{"Distribution List", QStringLiteral("Group")}})
        + lines({{"name", QStringLiteral("a@x.org")}}).repeated(3 * kEntries);
    const QString group = lines({{"Group", QStringLiteral("a;").repeated(kEntries) + QStringLiteral("b")}});
    const QString recipients = QStringLiteral("a@x.org;").repeated(kEntries);
    const ItemLineContext context{work(), &handler.m_objLogManager, &handler.m_refusedDates};
    struct Case {
        const char *name;
        const char *messageClass;
        std::function<void(const DispatchRef &)> fill;
    };
    const Case cases[] = {
        {"contact lines", "IPM.Contact", [&](const DispatchRef &i) { ApplyItemLines(i, withBody(contactLines), LinesContact, context); }},
        {"members", "IPM.DistList", [&](const DispatchRef &i) { ApplyItemLines(i, withBody(members), LinesDistList, context); }},
        {"group line", "IPM.DistList", [&](const DispatchRef &i) { ApplyItemLines(i, withBody(group), LinesDistList, context); }},
        {"recipients", "IPM.Note", [&](const DispatchRef &i) { SetFields(i, recipients, QString(), QString(), QString(), QString(), QString()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DispatchRef created = newItem(QString::fromLatin1(c.messageClass));
        handler.m_objLogManager.ClearItemLosses();
        int asked = 0;
        outlook::setCallStop([&asked] { return ++asked > kAllowed; });
        {
            const auto noStop = qScopeGuard([] { outlook::setCallStop({}); });
            c.fill(created);
        }
        EXPECT_LE(asked, kAllowed + 3);
        EXPECT_LE(handler.m_objLogManager.ItemLosses().size(), 1);
    }
}

TEST_F(ItemLines, ALineThatCannotBeSetIsALossAndTheNextLineFollows)
{
    handler.m_objLogManager.ClearItemLosses();
    // A mail has no owner: the task's line cannot be set on it.
    const DispatchRef mail = apply(QStringLiteral("IPM.Note"), LinesTask,
                                   lines({{"Owner", QStringLiteral("Ann")}, {"Catagories", QStringLiteral("Work")}}));
    EXPECT_EQ(mail.getProperty(item::Categories).toString(), QStringLiteral("Work"));
    const QStringList losses = handler.m_objLogManager.ItemLosses();
    ASSERT_EQ(losses.size(), 1);
    EXPECT_TRUE(losses.first().startsWith(QStringLiteral("Failed : the item line \"Owner\" cannot be set with error : ")))
        << losses.first().toStdString();
    EXPECT_TRUE(sessionLog().contains(losses.first()));

    // A line that is set is no loss.
    handler.m_objLogManager.ClearItemLosses();
    apply(QStringLiteral("IPM.Task"), LinesTask, lines({{"Owner", QStringLiteral("Ann")}}));
    EXPECT_TRUE(handler.m_objLogManager.ItemLosses().isEmpty());
}
