/*
 * Checks that shared::HeaderAddressList cuts an address list back to the last whole entry that
 * ends within kHeaderAddressChars. It also checks that shared::HeaderDate keeps a date of up to
 * kHeaderDateChars characters and gives an empty text for a longer one.
 */
#include "shared/header_lines.h"

#include <QString>

#include <gtest/gtest.h>

// An address line keeps its list within the bound, each entry whole; a date
// line keeps a date that fits a header line.
TEST(HeaderLines, KeepTheirTextsWithinTheBoundsEachEntryWhole)
{
    const qsizetype bound = shared::kHeaderAddressChars;
    const QString entry = QStringLiteral("a@x.example;");
    // The list is whole 12-character entries up to the bound, then two-character "b;" entries for
    // the rest. With a bound of 100 that is eight entries (96) and two "b;", ending in ';' exactly
    // at the bound. The assertion checks that the sum comes out even.
    const QString fits = entry.repeated(bound / entry.size()) + QStringLiteral("b;").repeated(bound % entry.size() / 2);
    ASSERT_EQ(fits.size(), bound);
    const struct {
        const char *name;
        QString list;
        QString kept;
    } cases[] = {
        {"empty", QString(), QString()},
        {"at the bound", fits, fits},
        {"one past it, the last entry left out", fits + u'c', fits},
        {"an entry across the bound", fits.first(bound - 1) + QStringLiteral("cc;"), fits.first(bound - 2)},
        {"no entry ends within it", QStringLiteral("a,").repeated(bound), QString()},
        {"the last entry without its ';'", QStringLiteral("a;b"), QStringLiteral("a;b")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shared::HeaderAddressList(c.list).toString(), c.kept) << c.name;

    const QString date = QStringLiteral("05/01/2024 10:00:00 AM");
    EXPECT_EQ(shared::HeaderDate(date).toString(), date);
    const QString longest(shared::kHeaderDateChars, u'1');
    EXPECT_EQ(shared::HeaderDate(longest).toString(), longest);
    EXPECT_TRUE(shared::HeaderDate(longest + u'1').isEmpty());
}
