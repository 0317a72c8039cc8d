#pragma once
// Opening the files that the programs keep and hand each other in a private
// folder (the item files of the work folder and the preview page, the
// launcher's error file, the engine's and the wizard's logs, the helper
// programs' requests and answers, the Outlook profile store).
// Another process of the same user can put anything under such a name: a
// symbolic or hard link to a file elsewhere, a FIFO that never opens or never
// ends, a device such as the zero device, a sparse file of a hundred gigabytes.
// None of them may hang a program, exhaust its memory or lead a read or a write
// to another file, so a work file is opened
//  - without following a symbolic link (O_NOFOLLOW) and without waiting for the
//    other end of a FIFO (O_NONBLOCK), after a look at what the name is, so that
//    a device is never opened at all;
//  - only when the open file is a regular file with a single link (a hard link
//    of an outside file is refused as a symbolic link is);
//  - for reading, only when it holds at most kWorkFileSizeLimit bytes (or the
//    smaller bound of its kind), and read up to that bound however it grows
//    meanwhile.
// A file opened for writing is emptied only after these checks and only when it
// holds bytes, and a missing one is created with mode 0600 (the folders are
// private). It never becomes the program's controlling terminal (O_NOCTTY).

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <optional>

namespace ferry {

// The most a work file may hold: 1 GiB. Far above any real item: mail
// systems cap a message at tens of megabytes (Exchange at 150 MB at the most),
// and the wizard hands a rich-text body of 51 MiB over as an HTML page already.
// The PST format would take a value of up to 4 GiB, but the engine holds an
// item's files in memory, some of them more than once (the bytes, their text,
// the item's data), so a larger bound would let one planted file exhaust it.
inline constexpr qint64 kWorkFileSizeLimit = qint64(1) << 30;

enum class WorkFileMode {
    Read,
    Replace, // write the whole file: created, or emptied once it passed the checks
    Append,  // write after its end: created when missing
};

// Why a work file was not opened, read or written.
struct WorkFileError
{
    bool missing = false; // nothing has the name (reading)
    bool refused = false; // the name holds no work file: a link, FIFO, device, folder, a file of several links or past the bound
    bool tooLarge = false; // refused as a file past the bound
    QString reason;       // what is wrong, naming the file: "... is a FIFO, not a regular file"
};

// Opens the work file at path into `file` (ReadOnly, or WriteOnly with Append
// for WorkFileMode::Append; unbuffered for writing, so that one write is one
// system call). False with *error when the name is missing or refused or the
// open fails.
bool openWorkFile(QFile &file, const QString &path, WorkFileMode mode, WorkFileError *error = nullptr);

// The whole work file, at most sizeLimit bytes (at most kWorkFileSizeLimit); a
// larger file, or one that grows past the limit while it is read, is refused.
std::optional<QByteArray> readWorkFile(const QString &path, WorkFileError *error = nullptr,
                                       qint64 sizeLimit = kWorkFileSizeLimit);

// Writes bytes as the whole file (Replace) or after its end (Append).
bool writeWorkFile(const QString &path, QByteArrayView bytes, WorkFileMode mode, WorkFileError *error = nullptr);

// A work file opened for reading now and read later, on any thread: its name
// may go meanwhile (what was opened is read), and it is read up to
// kWorkFileSizeLimit as readWorkFile reads.
class OpenedWorkFile
{
public:
    // Opens the work file; not open when the name is missing or refused
    // (*error says why).
    explicit OpenedWorkFile(const QString &path, WorkFileError *error = nullptr);
    ~OpenedWorkFile();
    OpenedWorkFile(const OpenedWorkFile &) = delete;
    OpenedWorkFile &operator=(const OpenedWorkFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Its size when it was opened; 0 when not open.
    qint64 size() const { return m_size; }
    // The whole file, once; nothing when it is not open, cannot be read or has
    // grown past the limit (*error says why).
    std::optional<QByteArray> readAll(WorkFileError *error = nullptr);

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
};

} // namespace ferry
