#pragma once

// Rows of a list given as its columns, each column one text per row.

#include <QStringList>

#include <initializer_list>

// The first row that has an equal row after it, rows being equal when their
// texts in every column are (exact comparison, case included): the first row
// of the first equal pair when each row is compared with every later one in
// turn. -1 when no two rows are equal. Linear in the rows (a hash of each
// row's texts). Every column holds as many texts as the first.
qsizetype FirstRepeatedRow(std::initializer_list<const QStringList *> columns);
