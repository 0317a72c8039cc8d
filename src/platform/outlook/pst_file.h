#pragma once
// A PST file of the user, opened (or made) for a store where the site's mailbox
// folders cannot be reached (mailbox_folders.h): AddPSTStore, a profile's PST
// service, GetStoreFromID and the engine's PST job all open their files here.
//
// The folder the path leads to is opened once, as the kernel walks the path
// (every symbolic link followed where it stands, however deep the walk), and
// checked with every folder above it; the file is then opened or made
// relative to that open folder, with O_NOFOLLOW on its name, and checked as
// opened. A symbolic link under the file's name is followed as an open follows
// it (at most 40 links): its text is taken from the checked folder and its own
// folder opened and checked in turn. A new file is never made through a link.
// Between the check and the open nothing is looked up by name again, so a
// link flipped meanwhile changes nothing.
//
// A new file is made in the checked folder without its name
// (new_file_in_folder.h) and takes the name only once it is whole
// (giveName()), never over what stands under the name by then: a process
// killed while it makes the file leaves no part of a file under the name.

#include "platform/folders/file_descriptor.h"
#include "platform/folders/new_file_in_folder.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/stat.h>

namespace outlook {

class PstFile {
public:
    enum class Mode {
        Existing,     // open the file that is there
        OpenOrCreate, // open it, or make a new one (mode 0600) when nothing has the name
        CreateNew,    // make a new one; something under the name is a failure
    };
    enum class Naming {
        Named, // the new file has its name
        Taken, // something stands under the name by now: the new file stays unnamed, and goes with this object
    };

    // The file opened for reading and writing; nothing when Mode::Existing
    // finds nothing under the name (or its folder is missing). Raises
    // DispatchException E_ACCESSDENIED with the refusal of the mailbox folders
    // (also when the folders above the file's cannot be walked up to the root),
    // and MAPI_E_CORRUPT_DATA "\"path\" cannot be opened as an Outlook data
    // file: ..." when the open or the making fails.
    static std::optional<PstFile> open(const QString &path, Mode mode);

    // Why the PST file at path may not be used, looked at as open() would
    // open it ("" when it may, or when nothing is there to decide on yet). A
    // first answer only: open() decides again on what it opens.
    static QString refusal(const QString &path);

    // Removes the file (or the link) that has the name, when it lies in no
    // mailbox folder and is no mailbox store; true when it was removed or
    // nothing had the name, else false with *error.
    static bool remove(const QString &path, QString *error);

    // The open file; takeDescriptor() hands over that of a file this open
    // did not make (the caller closes it).
    int descriptor() const { return m_new ? m_new->descriptor() : m_fd.get(); }
    int takeDescriptor();
    // Whether this open made the file: it has no name yet (or a temporary
    // one) until giveName().
    bool created() const { return m_new.has_value(); }
    // The opened file's device and inode.
    const struct stat &info() const { return m_info; }
    // Gives the file this open made its name in the checked folder, once the
    // caller wrote it whole and synced it. Raises MAPI_E_CORRUPT_DATA
    // "\"path\" cannot be opened as an Outlook data file: ..." when the name
    // cannot be given.
    Naming giveName();

private:
    PstFile() = default;

    QString m_path;
    ferry::FileDescriptor m_fd;
    std::optional<ferry::NewFileInFolder> m_new; // the file, when this open made it
    struct stat m_info {};
};

} // namespace outlook
