// A zone by one rule: the machine's zone read as its rule for a year, and the
// rule's wall-clock times both ways, by the same rule as the machine's local time
// where the clocks change.
#include "platform/clock/zone_rule.h"
#include "scoped_time_zone.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

ferry::ZoneChange change(int month, int dayOfWeek, int week, int hour, int minute = 0)
{
    return ferry::ZoneChange{month, dayOfWeek, week, QTime(hour, minute)};
}

std::string text(const ferry::ZoneChange &c)
{
    return QStringLiteral("%1/%2/%3 %4").arg(c.month).arg(c.dayOfWeek).arg(c.week).arg(c.time.toString()).toStdString();
}

} // namespace

TEST(ZoneRule, TheMachineZoneIsReadAsTheRuleOfItsYear)
{
    const struct {
        const char *zone;
        int bias, daylightBias;
        ferry::ZoneChange daylight, standard;
    } cases[] = {
        {"America/New_York", 300, -60, change(3, 0, 2, 2), change(11, 0, 1, 2)},
        {"Europe/Paris", -60, -60, change(3, 0, 5, 2), change(10, 0, 5, 3)},
        // Summer time across the new year, in the south.
        {"Australia/Sydney", -600, -60, change(10, 0, 1, 2), change(4, 0, 1, 3)},
        // Half an hour of summer time.
        {"Australia/Lord_Howe", -630, -30, change(10, 0, 1, 2), change(4, 0, 1, 2)},
        {"Asia/Tokyo", -540, 0, {}, {}},
        {"Asia/Kolkata", -330, 0, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zone);
        const ferrytest::ScopedTimeZone zone(c.zone);
        const ferry::ZoneRule rule = ferry::machineZoneRule(QDate(2021, 6, 1));
        EXPECT_EQ(rule.bias, c.bias);
        EXPECT_EQ(rule.standardBias, 0);
        EXPECT_EQ(rule.daylightBias, c.daylightBias);
        EXPECT_EQ(text(rule.daylightDate), text(c.daylight));
        EXPECT_EQ(text(rule.standardDate), text(c.standard));
    }
}

// Every hour of two years, and every minute of the days the clocks change, is
// the same instant by the machine's rule as by the machine's local time.
TEST(ZoneRule, ItsWallClockTimesAreTheMachineZones)
{
    for (const char *name : {"America/New_York", "Europe/Paris", "Australia/Sydney", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(name);
        const ferrytest::ScopedTimeZone zone(name);
        const ferry::ZoneRule rule = ferry::machineZoneRule(QDate(2022, 1, 1));
        int failures = 0;
        for (QDate day(2021, 1, 1); day < QDate(2023, 1, 1) && failures < 5; day = day.addDays(1)) {
            const bool changes = day == rule.daylightDate.dayIn(day.year()) || day == rule.standardDate.dayIn(day.year());
            for (int minute = 0; minute < 1440 && failures < 5; minute += changes ? 1 : 60) {
                const QTime time = QTime(0, 0).addSecs(minute * 60);
                const qint64 local = ferry::instantOfLocalTime(day, time);
                const qint64 ruled = ferry::instantOfZoneTime(rule, day, time);
                const std::optional<ferry::LocalTime> shown = ferry::zoneTimeAt(rule, local);
                const std::optional<ferry::LocalTime> expected = ferry::localTimeAt(local);
                const bool same = ruled == local && shown && expected && shown->date == expected->date
                    && shown->time == expected->time;
                if (!same) {
                    ++failures;
                    ADD_FAILURE() << day.toString(Qt::ISODate).toStdString() << " " << time.toString().toStdString()
                                  << ": " << ruled << " by the rule, " << local << " by the machine";
                }
            }
        }
    }
}

TEST(ZoneRule, AZoneWithoutSummerTimeKeepsOneOffset)
{
    ferry::ZoneRule tokyo;
    tokyo.bias = -540;
    EXPECT_FALSE(tokyo.hasDaylightTime());
    const qint64 instant = ferry::instantOfZoneTime(tokyo, QDate(2021, 6, 8), QTime(8, 0));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC), QDateTime(QDate(2021, 6, 7), QTime(23, 0), Qt::UTC));
    const std::optional<ferry::LocalTime> back = ferry::zoneTimeAt(tokyo, instant);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->date, QDate(2021, 6, 8));
    EXPECT_EQ(back->time, QTime(8, 0));
}
