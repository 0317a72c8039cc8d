/*
 * Supplies the one process-wide FileChooser. instance() creates a chooser that shows Qt's dialogs
 * on first use, and setInstance() replaces it. A null chooser makes the next instance() create the
 * Qt one again. Both calls hold one mutex, so a replacement never overlaps the creation of the
 * default.
 */
#include "targets/file_chooser.h"

#include <QFileDialog>
#include <QMutex>

namespace {

class QtFileChooser : public FileChooser
{
public:
    QString ChooseFolder(QWidget *parent, const QString &title) override
    {
        return QFileDialog::getExistingDirectory(parent, title);
    }
    QString ChooseSaveFile(QWidget *parent, const QString &filter) override
    {
        // DontUseNativeDialog makes the save and open choices use Qt's own dialog instead of the
        // platform's.
        return QFileDialog::getSaveFileName(parent, QString(), QString(), filter, nullptr,
                                            QFileDialog::DontUseNativeDialog);
    }
    QString ChooseOpenFile(QWidget *parent, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter, nullptr,
                                            QFileDialog::DontUseNativeDialog);
    }
};

QMutex g_mutex;
std::shared_ptr<FileChooser> g_chooser;

} // namespace

std::shared_ptr<FileChooser> FileChooser::instance()
{
    QMutexLocker lock(&g_mutex);
    if (!g_chooser)
        g_chooser = std::make_shared<QtFileChooser>();
    return g_chooser;
}

void FileChooser::setInstance(std::shared_ptr<FileChooser> chooser)
{
    QMutexLocker lock(&g_mutex);
    g_chooser = std::move(chooser);
}
