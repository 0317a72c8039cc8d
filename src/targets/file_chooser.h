#pragma once

// The shell's folder browser and the file open and save dialogs of the target
// dialogs. Every choice goes through one process-wide chooser, so tests and
// unattended runs can answer it; by default it shows Qt's dialogs. Each call
// returns the chosen path, or "" when the user cancelled.

#include <QString>

#include <memory>

class QWidget;

class FileChooser
{
public:
    virtual ~FileChooser() = default;

    // A folder that exists, chosen under `title`.
    virtual QString ChooseFolder(QWidget *parent, const QString &title) = 0;
    // A file to write; the user is asked before an existing file is replaced.
    virtual QString ChooseSaveFile(QWidget *parent, const QString &filter) = 0;
    // A file that exists.
    virtual QString ChooseOpenFile(QWidget *parent, const QString &filter) = 0;

    static std::shared_ptr<FileChooser> instance();
    // Replaces it; nullptr returns to Qt's dialogs.
    static void setInstance(std::shared_ptr<FileChooser> chooser);
};
