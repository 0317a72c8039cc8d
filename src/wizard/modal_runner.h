#pragma once

// The wizard's modal questions that are not message boxes: dialogs and the file
// picker. Every one goes through here, so that tests and unattended runs can
// answer it as a user would. Message boxes have their own service
// (platform/msgbox).
//
// Without a script a dialog runs with QDialog::exec() and the file picker is the
// platform's file dialog. With a script, the dialog is shown (modal, not blocking)
// and handed to the script, which works its controls as a user would and returns
// the result; a dialog still open after the script is ended with that result.
// Scripts run on the user-interface thread, the only thread that asks.

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace ferry::wizard {

using DialogScript = std::function<int(QDialog &dialog)>;

// Runs the dialog modally; returns how it ended (QDialog::Accepted, Rejected or
// the code given to done()).
int RunModal(QDialog &dialog);
// Replaces how dialogs are answered; an empty script goes back to exec().
void SetDialogScript(DialogScript script);

struct FileRequest {
    QString title;
    QString filter;  // in the form "NSF File(*.nsf)"
    bool several = false;
};

using FileScript = std::function<QStringList(const FileRequest &request)>;

// The files the user picked, in the order the picker gives them; empty after Cancel.
QStringList AskOpenFileNames(QWidget *parent, const FileRequest &request);
// Replaces the picker; an empty script goes back to the file dialog.
void SetFileScript(FileScript script);

} // namespace ferry::wizard
