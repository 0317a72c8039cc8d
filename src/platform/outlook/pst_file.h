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

#include "platform/folders/file_descriptor.h"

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

    // The open file; takeDescriptor() hands it over (the caller closes it).
    int descriptor() const { return m_fd.get(); }
    int takeDescriptor();
    // Whether this open made the file.
    bool created() const { return m_created; }
    // The opened file's device and inode.
    const struct stat &info() const { return m_info; }
    // Removes the file this open made (by its name in its opened folder).
    void removeCreated();

private:
    PstFile() = default;

    ferry::FileDescriptor m_folder;
    QByteArray m_name;
    ferry::FileDescriptor m_fd;
    bool m_created = false;
    struct stat m_info {};
};

} // namespace outlook
