#pragma once
// A CSV file the user picked (a job list, a mailbox mapping): read as a picked
// file (platform/folders/picked_file.h: a regular file, also through a link the
// user picked, never a FIFO or a device, at most kCsvFileSizeLimit bytes), its
// text decoded as text that names no character set (unlabelled_text.h) and
// split into lines and fields (csv_text.h): at most kCsvLineLimit lines of at
// most kCsvLineFieldLimit fields, each field at most kCsvFieldLimit characters.
// The file is read a block at a time and the reading ends at the first bound
// the text crosses, so a refused file costs little whatever follows; text
// without a byte-order mark that turns out not to be UTF-8 is read a second
// time, one byte per character. Every line is read before any is given, so a
// file that cannot be read changes nothing. The reading takes a stop, asked
// between its blocks, so that it can run apart from a window that may close.

#include "platform/text/csv_text.h"

#include <QString>

#include <atomic>
#include <optional>

namespace ferry {

// 64 MiB: a job list or a mapping of a hundred thousand files takes a few
// megabytes.
inline constexpr qint64 kCsvFileSizeLimit = qint64(64) << 20;
// Far above any path (at most 4096 bytes here, 260 characters in a Windows
// path), mailbox name or legacy DN; a field of megabytes would freeze the
// lists that show it.
inline constexpr qsizetype kCsvFieldLimit = 8192;
// Twice a job list or a mapping of a hundred thousand files: each line read
// becomes a row of the list that shows it (about a kilobyte a row), and 64 MiB
// of line ends alone would be tens of millions of rows.
inline constexpr qsizetype kCsvLineLimit = 200000;
// Far above the six columns of a mapping; with the bound of lines it keeps
// the fields of a file (each a text of its own) to a few million.
inline constexpr qsizetype kCsvLineFieldLimit = 16;

struct CsvFileError
{
    // The file is no CSV file to read: no regular file, past the bound, its
    // text wrongly marked, too many lines, too many fields on a line, a field
    // too long or a quote not closed. Otherwise
    // it could not be opened or read.
    bool refused = false;
    QString reason; // naming the file: "\"/x/a.csv\" holds a field of more than 8192 characters on line 3"
};

// The lines of the file, read with the quoting and the most fields of a line
// that its kind uses (the field bound is kCsvFieldLimit). A stop set meanwhile
// ends the reading with nothing (not refused).
std::optional<QList<CsvLine>> readCsvFile(const QString &path, CsvQuotes quotes, qsizetype mostFields = 0,
                                          CsvFileError *error = nullptr, const std::atomic<bool> *stop = nullptr);

} // namespace ferry
