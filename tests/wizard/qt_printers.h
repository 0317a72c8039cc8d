#pragma once

// How the tests print Qt texts in their failure messages. Every test file of
// this program includes it, so that one printer is used throughout.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << "{ ";
    for (const QString &text : list)
        *os << '"' << text.toStdString() << "\" ";
    *os << "}";
}
