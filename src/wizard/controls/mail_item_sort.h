#pragma once

// The order of the item list's rows sorted by one column, as a header click sorts
// them: dates (the Notes date form) as dates, sizes as whole numbers, every other
// text as the user's locale orders it. A cell whose date or size cannot be read
// sorts after those that can, by its text. The sort is stable: rows that compare
// equal keep their order, also when descending.
//
// Plain data in, plain data out, so that it can run on a worker thread of its own.

#include "wizard/controls/mail_item_rows.h"

#include <Qt>

#include <vector>

// rows[order[0]], rows[order[1]], ... are the rows as shown; the result is the same
// indexes sorted by column.
std::vector<quint32> SortedRowOrder(const MailItemRows &rows, const std::vector<quint32> &order, int column,
                                    Qt::SortOrder direction);
