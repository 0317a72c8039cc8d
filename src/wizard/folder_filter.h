#pragma once

// Which Notes folders of a file the saving run saves, and the name it shows for
// each. Folder paths are as the Notes source lists them: the levels joined and
// ended by "\" (for example "($Inbox)\" or "Projects\Old\").

#include <QString>

class CJobSettings;

// The name the run shows for a folder path and that the folder filters compare:
// a known system folder becomes its friendly name ("($Inbox)\" gives "Inbox\");
// any other path is upper-cased and gets one more "\".
QString MapFolderName(const QString &path);

// True when the job's folder filters keep the folder: the hidden-folder, "All",
// Sent and Deleted switches, then the exclude list or, when that is empty, the
// include list. The tree's root (an empty path) is never a folder to save.
bool ShouldSaveFolder(const CJobSettings &settings, const QString &path);
