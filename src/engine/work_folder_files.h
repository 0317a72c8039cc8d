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

// A plain file name (platform/folders/plain_file_name.h) holding neither "\"
// nor a control character.
bool IsPlainWorkFileName(const QString &name);

// folder (ending in "/") followed by name when name is a plain file name;
// empty otherwise.
QString WorkFolderFile(const QString &folder, const QString &name);

// True when path names a plain file name directly inside folder.
bool IsWorkFolderPath(const QString &folder, const QString &path);

// The whole file as UTF-8 text. Bytes and UTF-16LE text are read with
// ferry::readFileNoFollow and ferry::readUtf16File.
std::optional<QString> ReadUtf8Text(const QString &path);
