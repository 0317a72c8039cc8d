// The local time of the machine's zone both ways, and the one rule for the
// wall-clock times that occur twice or never where the zone's offset changes.
#include "platform/clock/local_time.h"
#include "scoped_time_zone.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

QDateTime instantOf(const QDate &date, const QTime &time)
{
    return QDateTime::fromMSecsSinceEpoch(ferry::instantOfLocalTime(date, time), Qt::UTC);
}

} // namespace

// Each wall-clock time names the same instant whatever was converted before it:
// every case is converted after a time in summer and after one in winter.
TEST(LocalTime, EveryWallClockTimeNamesOneInstantByTheRule)
{
    const struct {
        const char *zone;
        QDate date;
        QTime time;
        const char *instant;
    } cases[] = {
        {"America/New_York", QDate(2021, 1, 15), QTime(9, 0), "2021-01-15T14:00:00Z"},
        {"America/New_York", QDate(2021, 7, 1), QTime(12, 0), "2021-07-01T16:00:00Z"},
        // Repeated when summer time ends: the later instant, in standard time.
        {"America/New_York", QDate(2021, 11, 7), QTime(0, 59), "2021-11-07T04:59:00Z"},
        {"America/New_York", QDate(2021, 11, 7), QTime(1, 0), "2021-11-07T06:00:00Z"},
        {"America/New_York", QDate(2021, 11, 7), QTime(1, 30), "2021-11-07T06:30:00Z"},
        {"America/New_York", QDate(2021, 11, 7), QTime(1, 59, 59, 500), "2021-11-07T06:59:59.500Z"},
        {"America/New_York", QDate(2021, 11, 7), QTime(2, 0), "2021-11-07T07:00:00Z"},
        // Skipped when summer time begins: the offset before the skip.
        {"America/New_York", QDate(2021, 3, 14), QTime(1, 59), "2021-03-14T06:59:00Z"},
        {"America/New_York", QDate(2021, 3, 14), QTime(2, 30), "2021-03-14T07:30:00Z"},
        {"America/New_York", QDate(2021, 3, 14), QTime(3, 0), "2021-03-14T07:00:00Z"},
        // Lord Howe Island moves its clocks by half an hour.
        {"Australia/Lord_Howe", QDate(2021, 4, 4), QTime(1, 29), "2021-04-03T14:29:00Z"},
        {"Australia/Lord_Howe", QDate(2021, 4, 4), QTime(1, 45), "2021-04-03T15:15:00Z"},
        {"Australia/Lord_Howe", QDate(2021, 4, 4), QTime(2, 0), "2021-04-03T15:30:00Z"},
        {"Australia/Lord_Howe", QDate(2021, 10, 3), QTime(2, 15), "2021-10-02T15:45:00Z"},
        {"UTC", QDate(2021, 11, 7), QTime(1, 30), "2021-11-07T01:30:00Z"},
        // Far from today: the zone's earliest and latest rules.
        {"America/New_York", QDate(1, 1, 1), QTime(0, 0), "0001-01-01T04:56:02Z"},
        {"America/New_York", QDate(9999, 12, 31), QTime(23, 0), "9999-12-31T23:00:00-05:00"},
    };
    for (const auto &c : cases) {
        const ferrytest::ScopedTimeZone zone(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " " + c.date.toString(Qt::ISODate).toStdString() + " "
                     + c.time.toString(Qt::ISODateWithMs).toStdString());
        const QDateTime expected = utc(c.instant);
        for (const QDate &before : {QDate(2021, 7, 1), QDate(2021, 1, 15), QDate(2021, 7, 1)}) {
            instantOf(before, QTime(1, 30));
            QDateTime(before, QTime(1, 30)).toMSecsSinceEpoch(); // the C library's own conversion too
            EXPECT_EQ(instantOf(c.date, c.time), expected) << "after " << before.toString(Qt::ISODate).toStdString();
        }
    }
}

// The wall-clock time of an instant, and back: where the clocks show a time twice,
// only the later instant comes back as itself.
TEST(LocalTime, TheWallClockTimeOfAnInstantAndBack)
{
    const ferrytest::ScopedTimeZone zone("America/New_York");
    const struct {
        const char *instant;
        QDate date;
        QTime time;
        bool comesBack;
    } cases[] = {
        {"2021-11-07T05:30:00.250Z", QDate(2021, 11, 7), QTime(1, 30, 0, 250), false},
        {"2021-11-07T06:30:00.250Z", QDate(2021, 11, 7), QTime(1, 30, 0, 250), true},
        {"2021-03-14T07:30:00Z", QDate(2021, 3, 14), QTime(3, 30), true},
        {"1969-12-31T23:59:59.999Z", QDate(1969, 12, 31), QTime(18, 59, 59, 999), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.instant);
        const qint64 msecs = utc(c.instant).toMSecsSinceEpoch();
        const std::optional<ferry::LocalTime> local = ferry::localTimeAt(msecs);
        ASSERT_TRUE(local.has_value());
        EXPECT_EQ(local->date, c.date);
        EXPECT_EQ(local->time, c.time);
        EXPECT_EQ(ferry::instantOfLocalTime(local->date, local->time) == msecs, c.comesBack);
    }
    // A local day beyond the year 9999 is none.
    EXPECT_FALSE(ferry::localTimeAt(utc("9999-12-31T12:00:00Z").toMSecsSinceEpoch() + 86400000LL * 2).has_value());
}
