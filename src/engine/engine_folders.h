#pragma once

// The folders the engine shares with the wizard. Both programs compute them the
// same way (platform/folders/user_folders.h), so the engine reads the item files
// where the wizard wrote them. Each path ends in "/"; it is empty when the folder
// cannot be used, with the reason in *error.

#include <QString>

// The work folder "Temp" that holds the item files of one command.
QString GetEngineWorkFolder(QString *error = nullptr);

// The folder "Log" that holds the session logs and the step log.
QString GetEngineLogFolder(QString *error = nullptr);
