#pragma once
// Reading a file the user picked in a file dialog. The pick is the user's own,
// so a symbolic link the user picked leads to its file, as the dialog showed
// it. Whatever the name leads to, only a regular file is read, and only up to
// a bound fit for its use: a FIFO would hold the window until some writer came,
// a device such as the zero device never ends, and a file of gigabytes would
// exhaust the memory of the program that takes it whole. So the file is
//  - looked at first (following links), so that a device or a FIFO is not even
//    opened;
//  - opened without waiting for the other end of a FIFO (O_NONBLOCK) and
//    without becoming the controlling terminal (O_NOCTTY), and refused unless
//    what was opened is a regular file within the bound (fstat): the name may
//    have been replaced since the look;
//  - read a block at a time, never past the bound however it grows meanwhile.

#include "platform/folders/file_descriptor.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ferry {

struct PickedFileError
{
    bool refused = false; // no regular file, or one past the bound
    QString reason;       // what is wrong, naming the file: "\"/x/a.csv\" is a FIFO, not a regular file"
};

// A file the user picked, open for reading.
class PickedFile
{
public:
    // The file, at most sizeLimit bytes; `kind` names what the file is meant to
    // be in the refusal of a larger one ("a CSV file": "... more than the
    // 67108864 bytes a CSV file may hold"). Nothing, with *error, when the file
    // is refused or cannot be opened.
    static std::optional<PickedFile> open(const QString &path, qint64 sizeLimit, const QString &kind,
                                          PickedFileError *error = nullptr);

    const QString &path() const { return m_path; }

    // The next bytes from `offset` on: `most` of them, fewer only at the end of
    // the file (none there). Nothing, with *error, when a read fails, or when
    // the file has grown past its bound (refused).
    std::optional<QByteArray> read(qint64 offset, qsizetype most, PickedFileError *error = nullptr) const;

private:
    PickedFile(const QString &path, qint64 sizeLimit, const QString &kind, FileDescriptor fd);

    QString m_path;
    qint64 m_sizeLimit;
    QString m_kind;
    FileDescriptor m_fd;
};

} // namespace ferry
