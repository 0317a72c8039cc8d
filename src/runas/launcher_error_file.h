#pragma once

// The launcher's error file: "ErrorInExchange.txt" in the "qTemp" folder of the
// per-user data folder (platform/folders/user_folders.h). It holds the reason
// of the last failed run as UTF-16LE without byte-order mark, ended by CR LF,
// and is written only when the "qTemp" folder already exists (as the caller's
// own folder, not a symbolic link); the launcher never creates that folder.

#include <QString>
#include <QStringView>

namespace runas {

inline constexpr QStringView kLauncherErrorFile = u"ErrorInExchange.txt";

// The "qTemp" folder, ending in "/", or "" when it does not exist or is not ours.
QString GetErrorFolder();

// Replaces the error file's content with `message` and CR LF. False with the
// reason when the folder exists and the file cannot be written; true also when
// there is no folder (nothing is written then).
bool writeLauncherError(const QString &message, QString *error);

// Removes the error file of an earlier failed run, if there is one. False with
// the reason when it exists and cannot be removed.
bool removeLauncherError(QString *error);

} // namespace runas
