#pragma once
// Writing a whole work file without opening what stands under its name. The
// bytes go to a new file of a name of its own beside it (created exclusively,
// mode 0600, never through a link), which then takes the name in one step
// (rename). Whatever another process put under the name - a FIFO, a device, a
// symbolic link or a hard link of a file elsewhere - is only unlinked from the
// name: it is never opened, emptied or written. Used for the files one program
// writes for another to read (the helpers' answers, the preview page) and for
// files that are written whole (the Outlook profile store); a reader that
// opens the name as a work file (work_file.h) gets the whole new file or,
// before the rename, the whole old one.

#include "platform/folders/work_file.h"

#include <QByteArrayView>
#include <QString>

namespace ferry {

enum class ReplaceSync {
    None,   // a file for the moment (an answer, a page): no wait for the disk
    ToDisk, // a file that must outlive a crash: its bytes reach the disk before the rename
};

// Writes bytes as the whole file at path, as above. False with *error (naming
// the file) when the new file cannot be written or cannot take the name (a
// folder stands under it); the name then holds what it held before and no new
// file is left behind.
bool replaceWorkFile(const QString &path, QByteArrayView bytes, WorkFileError *error = nullptr,
                     ReplaceSync sync = ReplaceSync::None);

} // namespace ferry
