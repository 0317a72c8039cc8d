#include "wizard/repeated_rows.h"

#include <QHashFunctions>

#include <unordered_set>
#include <vector>

qsizetype FirstRepeatedRow(std::initializer_list<const QStringList *> list)
{
    const std::vector<const QStringList *> columns(list);
    if (columns.empty())
        return -1;
    const qsizetype rows = columns.front()->size();
    const auto hash = [&](qsizetype row) {
        size_t seed = 0;
        for (const QStringList *column : columns)
            seed = qHashMulti(seed, column->at(row));
        return seed;
    };
    const auto equal = [&](qsizetype a, qsizetype b) {
        for (const QStringList *column : columns)
            if (column->at(a) != column->at(b))
                return false;
        return true;
    };
    // From the last row back: a row whose equal is already among the later
    // ones has a later equal; the last such row found is the first in order.
    std::unordered_set<qsizetype, decltype(hash), decltype(equal)> later(size_t(rows), hash, equal);
    qsizetype first = -1;
    for (qsizetype row = rows - 1; row >= 0; --row)
        if (!later.insert(row).second)
            first = row;
    return first;
}
