// The first row with an equal row after it, as comparing each row with every
// later one in turn finds it.
#include "wizard/repeated_rows.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The pairs in order, as the job list's checks were first written.
qsizetype FirstRepeatedRowByPairs(const QStringList &a, const QStringList &b)
{
    for (qsizetype i = 0; i < a.size(); ++i)
        for (qsizetype j = i + 1; j < a.size(); ++j)
            if (a[i] == a[j] && b[i] == b[j])
                return i;
    return -1;
}

TEST(RepeatedRows, TheFirstRowOfTheFirstEqualPair)
{
    const struct {
        QStringList paths, types;
        qsizetype first;
    } cases[] = {
        {{}, {}, -1},
        {{"a"}, {"PST"}, -1},
        {{"a", "b", "a", "b"}, {"PST", "PST", "PST", "PST"}, 0},
        {{"a", "b", "c", "b"}, {"PST", "PST", "PST", "PST"}, 1},
        {{"a", "A", "a", "a "}, {"PST", "PST", "pst", "PST"}, -1},
        {{"a", "b", "b", "a"}, {"x", "y", "y", "x"}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirstRepeatedRow({&c.paths, &c.types}), c.first) << c.paths.join(u' ').toStdString();
}

TEST(RepeatedRows, FindsWhatComparingEveryPairFinds)
{
    std::mt19937 random(54);
    for (int round = 0; round < 500; ++round) {
        QStringList paths, types;
        const int rows = int(random() % 12);
        for (int row = 0; row < rows; ++row) {
            paths << QString(QChar(u'a' + int(random() % 4)));
            types << QString(QChar(u'x' + int(random() % 2)));
        }
        EXPECT_EQ(FirstRepeatedRow({&paths, &types}), FirstRepeatedRowByPairs(paths, types))
            << paths.join(u' ').toStdString() << " / " << types.join(u' ').toStdString();
    }
}

} // namespace
