#pragma once

// The body texts of a MIME message whose charset is not known. The import reads
// such a text as UTF-8 when it is valid UTF-8 and as the system code page
// (Windows-1252) otherwise (platform/mime/text_part.h); the text may still not be
// the one written, so the saver reports each as a loss of the item.

#include <QString>
#include <QStringList>

// One reason for each text/plain or text/html part of the message file that is
// no attachment and names a charset GMime does not know: the charset and how its
// text is read. Empty when the file cannot be read as MIME.
QStringList UnknownBodyCharsets(const QString &path);
