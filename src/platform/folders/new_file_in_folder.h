#pragma once
// A new file that shows under its name only whole (a PST file: a process
// killed while it is made must not leave a file that no reader opens under
// the name that a later run would take up).
//
// The file is made in an open folder without a name (O_TMPFILE) or, where
// the file system cannot make such a file or the process cannot name it
// (/proc is not mounted), under a temporary name of its own beside the name
// ("<name>.<8 hex digits>.new", made exclusively, never through a link, mode
// 0600; for a name too long to take those 13 bytes more, the longest start of
// it that leaves room for them). Its maker writes it whole and syncs it;
// giveName() then gives it the name in one step that never replaces what
// stands under the name by then (a link of the unnamed file, or a rename that
// refuses to replace), and syncs the folder, so that the name outlives a
// crash too. A file that was not named is dropped: an unnamed one goes with
// its last descriptor, a temporary name is removed. Only a process killed
// between the making and the naming of a file under a temporary name leaves
// something behind: that name, never a part of a file under the name. The
// next making of the file in that folder removes such leftovers: a maker
// holds an exclusive flock() on its file under a temporary name until it is
// named or dropped, and the kernel lets go of it when the maker dies, so a
// file under a temporary name of the file whose lock is free is a dead
// maker's (new_file_in_folder.cpp says how it is told and removed).

#include "platform/folders/file_descriptor.h"

#include <QByteArray>

#include <optional>

namespace ferry {

class NewFileInFolder
{
public:
    // Makes the file, open for reading and writing, in `folder` (a descriptor
    // of the folder; one opened with O_PATH will do) for the plain file name
    // `name`. Nothing, with the errno in *code, when it cannot be made.
    static std::optional<NewFileInFolder> make(int folder, const QByteArray &name, int *code);

    NewFileInFolder(NewFileInFolder &&other) noexcept = default;
    NewFileInFolder &operator=(NewFileInFolder &&) = delete;
    NewFileInFolder(const NewFileInFolder &) = delete;
    NewFileInFolder &operator=(const NewFileInFolder &) = delete;
    ~NewFileInFolder();

    int descriptor() const { return m_fd.get(); }
    // Whether the file was made without a name (else under a temporary one).
    bool unnamed() const { return m_temporaryName.isEmpty(); }

    enum class Naming {
        Named,  // the file has the name, and the folder is synced
        Taken,  // something stood under the name: left as it is; this file stays unnamed and is dropped
        Failed, // *code holds the errno; the file has the name only when the folder's sync failed
    };
    // Gives the file its name in the folder; call it once the file is whole
    // and synced.
    Naming giveName(int *code);

private:
    NewFileInFolder() = default;

    FileDescriptor m_folder; // a copy of the folder's descriptor
    QByteArray m_name;
    QByteArray m_temporaryName; // empty when made without a name
    FileDescriptor m_fd;
    bool m_named = false;
};

} // namespace ferry
