#pragma once

// The item files of a save-item command lie in the engine's own work folder
// (GetEngineWorkFolder). Names that come out of those files (attachment and
// image lists, MIME content IDs, item-line values) are used as file names only
// when they are plain names of that folder; anything else is refused, so no file
// outside the work folder is ever read, written or deleted. Every file of the
// folder is opened as a work file (platform/folders/work_file.h): never through
// a link, never a FIFO or a device, never one larger than the work-file limit,
// and each is read in the one encoding its writer uses. A file that is there
// but refused leaves its part out of the item, which is a loss naming the file
// and the reason; the engine goes on with the rest.

#include "platform/folders/work_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class CLogManager;

// A plain file name (platform/folders/plain_file_name.h) holding neither "\"
// nor a control character.
bool IsPlainWorkFileName(const QString &name);

// folder (ending in "/") followed by name when name is a plain file name;
// empty otherwise.
QString WorkFolderFile(const QString &folder, const QString &name);

// True when path names a plain file name directly inside folder.
bool IsWorkFolderPath(const QString &folder, const QString &path);

// True when something has the name, whatever it is (a FIFO, a link...): reading
// it then says what is wrong with it.
bool WorkFileExists(const QString &path);

// The bytes of a work file. Nothing when it is missing; nothing, and with a log
// a loss of the item naming the file and the reason, when it is refused or
// cannot be read.
std::optional<QByteArray> ReadWorkFile(const QString &path, CLogManager *log);

// The same as UTF-16LE text (platform/text/utf16_file.h) and as UTF-8 text.
std::optional<QString> ReadUtf16WorkFile(const QString &path, CLogManager *log);
std::optional<QString> ReadUtf8Text(const QString &path, CLogManager *log);

// Writes a work file of the engine's own (the whole file or after its end);
// false, and with a log a loss of the item, when it is refused or cannot be
// written.
bool WriteWorkFile(const QString &path, QByteArrayView bytes, ferry::WorkFileMode mode, CLogManager *log);
