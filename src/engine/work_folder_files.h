#pragma once

// The item files of a save-item command lie in the engine's own work folder
// (GetEngineWorkFolder). Names that come out of those files (attachment and
// image lists, MIME content IDs, item-line values) are used as file names only
// when they are plain names of that folder; anything else is refused, so no file
// outside the work folder is ever read, written or deleted. Files are read
// without following a symbolic link, each in the one encoding its writer uses.

#include <QByteArray>
#include <QString>

#include <optional>

// Not empty, not "." or "..", no "/" or "\" and no control character.
bool IsPlainWorkFileName(const QString &name);

// folder (ending in "/") followed by name when name is a plain file name;
// empty otherwise.
QString WorkFolderFile(const QString &folder, const QString &name);

// True when path names a plain file name directly inside folder.
bool IsWorkFolderPath(const QString &folder, const QString &path);

// The whole file, or nothing when it cannot be read (a symbolic link included).
std::optional<QByteArray> ReadFileBytes(const QString &path);
// The whole file as UTF-16LE text without byte-order mark.
std::optional<QString> ReadUtf16Text(const QString &path);
// The whole file as UTF-8 text.
std::optional<QString> ReadUtf8Text(const QString &path);
