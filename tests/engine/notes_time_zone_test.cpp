// The zone a Notes calendar entry was made in, read from its "StartTimeZone" text.
#include "engine/notes_time_zone.h"

#include <gtest/gtest.h>

namespace {

// The values one case expects of a parsed zone. The bias is the text's Z in minutes: Z=5 gives 300
// and Z=-5.5 gives -330.
struct Expected {
    int bias;
    int daylightBias;
    // From the cases, the text's DL holds six numbers, three for each change. "3 2 1" becomes {3,
    // 0, 2, 2:00}, and a week of -1 becomes 5, so "10 -1 1" gives {10, 0, 5, 2:00}.
    ferry::ZoneChange daylight, standard;
    const char *name;
};

} // namespace

TEST(NotesTimeZone, TheTextGivesTheZoneAndItsSummerTime)
{
    // A default change, expected for both dates when DO=0.
    const ferry::ZoneChange none;
    // Without ZN, the name is made from the bias with the sign turned: Z=-5.5 gives "UTC+05:30".
    // The cases that give no zone cover a missing or non-numeric Z, DO=1 without a full DL, a
    // month of 13, a day of 8, DO=2 and Z=25.
    const struct {
        const char *text;
        std::optional<Expected> zone;
    } cases[] = {
        {"Z=5$DO=1$DL=3 2 1 11 1 1$ZX=11$ZN=Eastern",
         Expected{300, -60, {3, 0, 2, QTime(2, 0)}, {11, 0, 1, QTime(2, 0)}, "Eastern"}},
        // An older rule: the first Sunday of April to the last one of October.
        {"Z=5$DO=1$DL=4 1 1 10 -1 1$ZX=25$ZN=Eastern",
         Expected{300, -60, {4, 0, 1, QTime(2, 0)}, {10, 0, 5, QTime(2, 0)}, "Eastern"}},
        {"Z=-1$DO=1$DL=3 -1 1 10 -1 1$ZX=32$ZN=W. Europe", Expected{-60, -60, {3, 0, 5, QTime(2, 0)}, {10, 0, 5, QTime(2, 0)}, "W. Europe"}},
        {"Z=-9$DO=0$ZX=35$ZN=Tokyo", Expected{-540, 0, none, none, "Tokyo"}},
        // Settings separated by blanks; a name of several words.
        {"Z=-9 DO=0 ZX=35 ZN=Tokyo Standard Time", Expected{-540, 0, none, none, "Tokyo Standard Time"}},
        {"Z=-5.5$DO=0$ZX=48", Expected{-330, 0, none, none, "UTC+05:30"}},
        {"Z=0$DO=0", Expected{0, 0, none, none, "UTC+00:00"}},
        // Not wholly given: no zone.
        {"", std::nullopt},
        {"ZN=Eastern", std::nullopt},
        {"Z=five$DO=0", std::nullopt},
        {"Z=5$DO=1$ZN=Eastern", std::nullopt},
        {"Z=5$DO=1$DL=3 2 1 11 1$ZN=Eastern", std::nullopt},
        {"Z=5$DO=1$DL=13 2 1 11 1 1", std::nullopt},
        {"Z=5$DO=1$DL=3 2 8 11 1 1", std::nullopt},
        {"Z=5$DO=2", std::nullopt},
        {"Z=25$DO=0", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<NotesTimeZone> zone = ParseNotesTimeZone(QString::fromLatin1(c.text));
        // An ASSERT ends the test at a mismatch, so c.zone below is read only when a zone was
        // expected.
        ASSERT_EQ(zone.has_value(), c.zone.has_value());
        if (!zone)
            continue;
        EXPECT_EQ(zone->rule.bias, c.zone->bias);
        // No case sets a standard bias; it stays 0.
        EXPECT_EQ(zone->rule.standardBias, 0);
        EXPECT_EQ(zone->rule.daylightBias, c.zone->daylightBias);
        EXPECT_TRUE(zone->rule.daylightDate == c.zone->daylight);
        EXPECT_TRUE(zone->rule.standardDate == c.zone->standard);
        EXPECT_EQ(zone->name, QString::fromLatin1(c.zone->name));
    }
}
