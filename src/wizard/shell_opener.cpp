/*
 * Opens files, folders and product links through the desktop shell, and tells the user in an
 * information box when a check or the open fails. One process-wide opener, created on first use
 * under a mutex and replaceable with setInstance, does the actual open through its virtual open.
 * Each public Open method checks its argument and then goes through openChecked.
 */
#include "wizard/shell_opener.h"

#include "platform/folders/user_folders.h"
#include "platform/msgbox/message_box.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace ferry::wizard {

namespace {

class DesktopShellOpener : public ShellOpener
{
protected:
    bool open(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

// Guards g_instance for instance and setInstance.
QMutex g_mutex;
std::shared_ptr<ShellOpener> g_instance;

// True when the path is a regular file (not a link) whose real place is inside
// the folder.
bool isRegularFileInside(const QString &path, const QString &folder)
{
    const QFileInfo file(path);
    // Links are refused even when they point inside the folder.
    if (path.isEmpty() || !file.isAbsolute() || file.isSymLink() || !file.isFile())
        return false;
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realFile = file.canonicalFilePath();
    // The trailing "/" keeps a sibling folder from matching by prefix, such as file "/logs2/a" for
    // folder "/logs". A missing path has an empty canonical path and fails.
    return !realFolder.isEmpty() && realFile.startsWith(realFolder + u'/');
}

} // namespace

QUrl ProductLinkUrl(ProductLink link)
{
    switch (link) {
    case ProductLink::HomePage:
        return QUrl(QStringLiteral("https://ferrymail.example.com/"));
    case ProductLink::SalesMail:
        return QUrl(QStringLiteral("mailto:sales@ferrymail.example.com"));
    case ProductLink::SupportMail:
        return QUrl(QStringLiteral("mailto:support@ferrymail.example.com"));
    }
    // A value not listed above gives an empty URL, which then fails to open.
    return QUrl();
}

std::shared_ptr<ShellOpener> ShellOpener::instance()
{
    QMutexLocker lock(&g_mutex);
    if (!g_instance)
        g_instance = std::make_shared<DesktopShellOpener>();
    return g_instance;
}

void ShellOpener::setInstance(std::shared_ptr<ShellOpener> opener)
{
    QMutexLocker lock(&g_mutex);
    // Setting nullptr makes the next instance() create the desktop opener again.
    g_instance = std::move(opener);
}

bool ShellOpener::openChecked(const QUrl &url, const QString &shownName)
{
    if (open(url))
        return true;
    ferry::showInformation(QStringLiteral("%1 could not be opened.").arg(shownName));
    return false;
}

bool ShellOpener::OpenEngineLog(const QString &path)
{
    if (path.isEmpty()) {
        ferry::showInformation(QStringLiteral("No migration log has been written yet."));
        return false;
    }
    const FolderResult logs = logFolder();
    if (!logs.ok()) {
        ferry::showInformation(logs.error);
        return false;
    }
    // The log must lie inside the log folder, or nothing is opened.
    if (!isRegularFileInside(path, logs.path)) {
        ferry::showInformation(QStringLiteral("The migration log was not opened: %1 is not a log file of this program.").arg(path));
        return false;
    }
    return openChecked(QUrl::fromLocalFile(path), path);
}

bool ShellOpener::OpenSampleCsv(const QString &programFolder)
{
    const QString path = QDir(programFolder).filePath(kSampleCsvName);
    const QFileInfo file(path);
    // A link in place of the sample file is refused.
    if (!file.isFile() || file.isSymLink()) {
        ferry::showInformation(QStringLiteral("The sample CSV file is missing: %1").arg(path));
        return false;
    }
    return openChecked(QUrl::fromLocalFile(path), path);
}

bool ShellOpener::OpenFolder(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || !QFileInfo(path).isDir()) {
        ferry::showInformation(QStringLiteral("The folder does not exist: %1").arg(path));
        return false;
    }
    return openChecked(QUrl::fromLocalFile(path), path);
}

bool ShellOpener::OpenProductLink(ProductLink link)
{
    const QUrl url = ProductLinkUrl(link);
    return openChecked(url, url.toString());
}

} // namespace ferry::wizard
