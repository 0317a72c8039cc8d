/*
 * Whole-file helpers over QFile: one reads a file back, the other writes bytes as a file and
 * reports whether every byte went in.
 */
#include "file_bytes.h"

#include <QFile>

namespace ferrytest {

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool plantFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace ferrytest
