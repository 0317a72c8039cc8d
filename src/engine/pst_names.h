#pragma once

// The names of a PST job's files. The job names its file (as a rule the source
// file's name in upper case and ".pst"); the engine decides with the name in upper
// case whether it already ends in an extension, and names the split files after
// it: NAME.pst, NAME1.pst, NAME2.pst ...
//
// File names and letter case: the engine compares file names without regard to
// case, as the file system the product was made for does, but it never changes
// the case of a name it is given, so the wizard, which knows the name it sent,
// and the engine name the same file. A file already in the folder whose name
// differs only in case is that file.

#include <QString>

// The job's file name: the name as sent, with ".pst" appended when ".PST" occurs
// nowhere in its upper-case form.
QString PstFileNameOf(const QString &jobName);

// The entry of the folder whose name equals name without regard to case (an exact
// match first), or "" when there is none.
QString ExistingEntryIgnoringCase(const QString &folder, const QString &name);

// The file of the job in the folder: the existing file of that name in any case,
// else PstFileNameOf(jobName).
QString PstFileIn(const QString &folder, const QString &jobName);

// The name of the n-th split file: the job name before its last "." (the whole
// name when it has none), n, and ".pst" unless ".PST" occurs in that text in upper
// case.
QString SplitFileName(const QString &jobName, int n);
