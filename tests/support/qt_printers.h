/*
 * Each value is printed in double quotes after toStdString; a list prints its items, each quoted,
 * inside brackets, so "a" and "b" print as ["a", "b"].
 */
#pragma once

// Readable GoogleTest output for Qt's text types.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray &bytes, std::ostream *os) { *os << '"' << bytes.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << "[\"" << list.join(QStringLiteral("\", \"")).toStdString() << "\"]";
}
