#pragma once
// Reading and planting whole files in a test, through plain QFile opens.

#include <QByteArray>
#include <QString>

namespace ferrytest {

// The bytes of the file, or "<unreadable>" when it cannot be opened.
QByteArray fileContents(const QString &path);

// Writes bytes as the whole file at path; false when not all of them were written.
bool plantFile(const QString &path, const QByteArray &bytes);

} // namespace ferrytest
