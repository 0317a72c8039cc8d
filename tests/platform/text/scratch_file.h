#pragma once

#include "test_env.h"

#include <QDir>
#include <QFile>

// A file path in this test program's sandbox, and the raw bytes of a file.
inline QString scratchFile(const QString &name)
{
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/text/");
    QDir().mkpath(folder);
    return folder + name;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline void putBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
