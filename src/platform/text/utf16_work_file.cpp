/*
 * Reads and writes work files as UTF-16LE text by putting the byte conversions of utf16_file.h
 * around the byte-level work-file read and write.
 */
#include "platform/text/utf16_work_file.h"

#include "platform/text/utf16_file.h"

namespace ferry {

std::optional<QString> readUtf16WorkFile(const QString &path, WorkFileError *error)
{
    const std::optional<QByteArray> bytes = readWorkFile(path, error);
    // A failed read returns here with *error untouched by this function, and no decoding is tried.
    if (!bytes)
        return std::nullopt;
    return fromUtf16Le(*bytes);
}

bool writeUtf16WorkFile(const QString &path, QStringView text, WorkFileMode mode, WorkFileError *error)
{
    return writeWorkFile(path, toUtf16Le(text), mode, error);
}

} // namespace ferry
