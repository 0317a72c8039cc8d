/*
 * Keeps the dialog script and the file script as function-local statics, made on first use. Each
 * dialog or file request goes to its script when one is set, and otherwise to QDialog::exec() or
 * the platform's file dialog.
 */
#include "wizard/modal_runner.h"

#include <QDialog>
#include <QFileDialog>

namespace ferry::wizard {

namespace {

DialogScript &dialogScript()
{
    static DialogScript script;
    return script;
}

FileScript &fileScript()
{
    static FileScript script;
    return script;
}

} // namespace

int RunModal(QDialog &dialog)
{
    // An empty std::function tests false, so clearing the script brings back the blocking exec().
    if (!dialogScript())
        return dialog.exec();
    dialog.setModal(true);
    dialog.show();
    // The script may replace itself (a dialog that opens the next question).
    const DialogScript script = dialogScript();
    // Calling a copy keeps the running function alive even while the script replaces the stored
    // one.
    const int result = script(dialog);
    // A script that closed the dialog itself (accept, reject, done) keeps that result; result()
    // then returns it.
    if (dialog.isVisible())
        dialog.done(result);
    return dialog.result();
}

void SetDialogScript(DialogScript script)
{
    dialogScript() = std::move(script);
}

QStringList AskOpenFileNames(QWidget *parent, const FileRequest &request)
{
    if (fileScript())
        return fileScript()(request);
    if (request.several)
        return QFileDialog::getOpenFileNames(parent, request.title, QString(), request.filter);
    const QString file = QFileDialog::getOpenFileName(parent, request.title, QString(), request.filter);
    // For a single file, Cancel gives an empty name, which becomes an empty list so both modes
    // answer alike.
    return file.isEmpty() ? QStringList() : QStringList{file};
}

void SetFileScript(FileScript script)
{
    fileScript() = std::move(script);
}

} // namespace ferry::wizard
