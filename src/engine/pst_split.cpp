#include "engine/engine_dialog.h"
#include "engine/engine_replies.h"
#include "engine/pst_names.h"
#include "platform/outlook/pst_file.h"

#include <QFileInfo>

int CCFenraOutlookEngneDlg::CheckPstSizeLimit(const QString &currentPstPath, quint64 limit)
{
    const QFileInfo current(currentPstPath);
    const quint64 size = current.isFile() ? quint64(current.size()) : 0;
    // The item that took the file past the limit stays in it.
    if (size <= limit)
        return 0;

    CLogManager &log = m_handler.m_objLogManager;
    const auto fail = [&](const QString &target, const QString &errorText) {
        log.WriteBothLogs(QStringLiteral("Failed : PST split to %1 with error : %2").arg(target, errorText));
    };
    if (!QFileInfo(m_strTargetPstFolder).isDir()) {
        fail(m_strTargetPstFolder, QStringLiteral("the PST folder does not exist; the split is tried again before the next item"));
        return 0;
    }
    // The next number whose file does not exist yet: an existing file is never
    // taken over.
    int number = m_nPstSplitCount;
    QString name;
    do
        name = SplitFileName(m_strTargetPstName, ++number);
    while (!ExistingEntryIgnoringCase(m_strTargetPstFolder, name).isEmpty());
    const QString newPath = m_strTargetPstFolder + name;

    // The new file gets the folder of the last create-folder command, in which
    // the following items go on.
    QString errorText;
    const auto openWithFolder = [&](const QString &path, bool &opened) {
        opened = m_handler.OpenPstStore(path, 0, errorText);
        return opened
            && (m_strLastFolderPath.isEmpty()
                || m_handler.CreateFolder(m_strLastFolderPath, m_objCurrentFolder, m_nLastFolderKind,
                                          m_bLastFolderFlag, errorText));
    };
    bool opened = false;
    if (openWithFolder(newPath, opened)) {
        m_nPstSplitCount = number;
        m_strCurrentPstPath = newPath;
        m_nItemsInPstFile = 0;
        SendPstFileOpened(newPath);
        return 0;
    }
    fail(newPath, errorText + QStringLiteral("; the items go on into %1 and the split is tried again before the next item")
                                  .arg(m_strCurrentPstPath));
    // A new file the attempt made (opened, but without its folder, or left
    // half-made) is let go and removed: none stays behind, and the next attempt
    // takes its number again.
    const bool made = QFileInfo::exists(newPath);
    if (made) {
        m_objCurrentFolder.release();
        m_handler.ReleaseObjects();
        // Removed where it was made: never a file of a mailbox folder of the site.
        QString removeError;
        if (!outlook::PstFile::remove(newPath, &removeError))
            log.WriteBothLogs(QStringLiteral("Failed : removing %1 with error : %2").arg(newPath, removeError));
    }
    // A logon that got as far as letting the session of the current file go takes
    // that file up again; a failure before (no profile) left it as it was.
    if (made || opened || !m_handler.m_objIRDOPstStore) {
        errorText.clear();
        if (!openWithFolder(m_strCurrentPstPath, opened))
            log.WriteBothLogs(QStringLiteral("Failed : reopening %1 with error : %2").arg(m_strCurrentPstPath, errorText));
    }
    return 0;
}
