#pragma once

// Shared by the table-driven tests of the name functions: readable QString output
// in failure messages and one loop that runs a table through a function.

#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

struct TextCase {
    const char *input;    // UTF-8 source text
    const char *expected; // UTF-8
};

template <typename Function>
void expectEachCase(const std::vector<TextCase> &cases, Function function)
{
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(function(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}
