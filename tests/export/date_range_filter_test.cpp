#include "export/date_range_filter.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(DateRangeFilter, RangesReadMonthFirstWhateverTheLocale)
{
    // A day-first locale must not change how the texts are read.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case { const char *start, *end, *date; bool in; };
    const Case cases[] = {
        {"1/1/2010", "12/31/2010", "12/31/2010 11:00:00 PM", true},  // both ends included, time ignored
        {"1/1/2010", "12/31/2010", "01/01/2010 12:00:00 AM", true},
        {"1/1/2010", "12/31/2010", "01/01/2011 12:00:01 AM", false},
        {"1/1/2010", "12/31/2010", "12/31/2009", false},
        {"3/4/2010", "3/4/2010", "03/04/2010 08:00:00 AM", true},     // March 4th, not April 3rd
        {"3/4/2010", "3/4/2010", "04/03/2010 08:00:00 AM", false},
        {"1/1/2010", "12/31/2010", "", false},                         // empty date
        {"1/1/2010", "not a date", "06/06/2010", false},               // end not a date
        {"12/31/2010", "1/1/2010", "06/06/2010", false},               // start after end
        {"2/30/2010", "12/31/2010", "06/06/2010", false},              // no such day
        {"1/1/1", "12/31/9999", "06/06/2010 08:00:00 AM", true},       // the widest range: years as numbers
        {"1/1/1", "12/31/9999", "01/01/0001", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsDateInRange(QString::fromLatin1(c.start), QString::fromLatin1(c.end), QString::fromLatin1(c.date)), c.in)
            << c.start << " " << c.end << " " << c.date;
    QLocale::setDefault(before);
}

TEST(DateRangeFilter, AnyRangeLetsADocumentThrough)
{
    const QStringList none;
    EXPECT_TRUE(IsDateInAnyRange(nullptr, nullptr, QStringLiteral("")));
    EXPECT_TRUE(IsDateInAnyRange(&none, &none, QStringLiteral("01/01/2000")));
    const QStringList starts{QStringLiteral("1/1/2010"), QStringLiteral("1/1/2020")};
    const QStringList ends{QStringLiteral("bad"), QStringLiteral("12/31/2020")};
    EXPECT_FALSE(IsDateInAnyRange(&starts, &ends, QStringLiteral("06/06/2010")));  // its range's end is no date
    EXPECT_TRUE(IsDateInAnyRange(&starts, &ends, QStringLiteral("06/06/2020 01:00:00 PM")));
    EXPECT_FALSE(IsDateInAnyRange(&starts, &ends, QString()));
    const QStringList shortEnds{QStringLiteral("12/31/2010")};
    EXPECT_FALSE(IsDateInAnyRange(&starts, &shortEnds, QStringLiteral("06/06/2020")));  // no end: no range
}
