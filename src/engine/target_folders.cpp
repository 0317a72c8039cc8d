/*
 * Creates or opens, in the PST store or the Exchange target mailbox, every folder level that a
 * path names, and keeps the deepest one as the handler's current folder. CreateFolder checks the
 * store and the path depth, then hands the root's folder collection to CreateFolderPath. For each
 * level, CreateFolderPath looks up the mapped name through findFolder and then opens or adds that
 * folder. Each open or add sets m_objIRDOCurrentFolder and returns that folder's subfolder
 * collection, which is searched for the next level.
 */
#include "engine/error_text.h"
#include "engine/outlook_handler.h"
#include "platform/outlook/dispids.h"

#include <array>
#include <utility>

using namespace outlook;

namespace {

// The class of every level added above the last one.
const QString kUpperLevelClass = QStringLiteral("IPF.Note");

} // namespace

// Only kinds 2 to 6 have their own class; every other value, including 0, 1 and negatives, gives
// the mail class.
QString GetFolderClass(int kind)
{
    switch (kind) {
    case 2: return QStringLiteral("IPF.TASK");
    case 3: return QStringLiteral("IPF.CONTACT");
    case 4: return QStringLiteral("IPF.Appointment");
    case 5: return QStringLiteral("IPF.StickyNote");
    case 6: return QStringLiteral("IPF.Journal");
    default: return QStringLiteral("IPF.NOTE");
    }
}

// The match is exact and case-sensitive: "($Sent)" becomes "Sent", while "($sent)" or any name not
// in the table comes back unchanged.
QString MapNotesFolderName(const QString &name)
{
    static const std::array<std::pair<QStringView, QStringView>, 11> table { {
        { u"($Inbox)", u"Inbox" },
        { u"($All)", u"All" },
        { u"($Sent)", u"Sent" },
        { u"($Trash)", u"Trash" },
        { u"($Alarms)", u"Alarms" },
        { u"($JunkMail)", u"Junk Mails" },
        { u"($Drafts)", u"Drafts" },
        { u"($Meetings)", u"Calendar" },
        { u"($ToDo)", u"To Do" },
        { u"($Journal)", u"Journals" },
        { u"($Follow-Up)", u"Follow Up" },
    } };
    for (const auto &[notesName, targetName] : table)
        if (name == notesName)
            return targetName.toString();
    return name;
}

QStringList GetPathLevels(const QString &path)
{
    const qsizetype last = path.lastIndexOf(u'\\');
    if (last < 0)
        return {};
    return path.left(last).split(u'\\', Qt::SkipEmptyParts);
}

bool CFenraOutlookHandler::CreateFolder(const QString &path, DispatchRef &currentFolder, int kind,
                                        std::uint8_t folderFlag, QString &errorText)
{
    m_strCurrentFolderPath = path;
    m_nCurrentFolderKind = kind;
    m_bFolderFlag = folderFlag;
    // Whatever happens below, no item may land in the previous command's folder.
    m_objIRDOCurrentFolder.release();
    currentFolder.release();

    // Exchange mode writes into the destination mailbox store and PST mode into the PST store; if
    // the chosen store is not open, the call fails before any folder is touched.
    const DispatchRef &store = m_bExchangeMode ? m_objIRDODestExchangeMailboxStore : m_objIRDOPstStore;
    if (!store) {
        errorText = m_bExchangeMode ? QStringLiteral("The target mailbox is not open")
                                    : QStringLiteral("No PST store is open");
        return false;
    }
    const qsizetype levels = GetPathLevels(path).size();
    if (levels == 0) {
        errorText = QStringLiteral("The folder path names no folder");
        return false;
    }
    // The engine's folders start one level below the file's root; a deeper
    // tree than the store's check accepts would make the file unusable.
    if (levels + 1 > dispid::kMaxFolderDepth) {
        // If the limit were 8, a path of 7 levels would pass (7 + 1 = 8), while one of 8 levels
        // would be refused with "at most 7".
        errorText = QStringLiteral("The folder path has %1 levels; a store holds at most %2 below its top folder")
                        .arg(levels)
                        .arg(dispid::kMaxFolderDepth - 1);
        return false;
    }
    DispatchRef folders;
    if (!Guarded(
            [&] {
                folders = store.getProperty(dispid::store::RootFolder).toDispatch()
                              .getProperty(dispid::folder::Folders).toDispatch();
            },
            &errorText))
        return false;
    // The current folder is cleared again so that no later item goes into a level above the
    // requested one; any folders already added stay in the store.
    if (!CreateFolderPath(path, folders, kind, errorText)) {
        m_objIRDOCurrentFolder.release();
        if (errorText.isEmpty())
            errorText = QStringLiteral("The folder path could not be created");
        return false;
    }
    // The caller gets the folder of the last level, not the collection that CreateFolderPath
    // returns.
    currentFolder = m_objIRDOCurrentFolder;
    return true;
}

DispatchRef CFenraOutlookHandler::CreateFolderPath(const QString &path, const DispatchRef &folders, int kind,
                                                   QString &errorText)
{
    const QStringList levels = GetPathLevels(path);
    DispatchRef walk = folders;
    // An empty walk, from a level that could not be opened or added, ends the loop and reads as
    // failure to the caller.
    for (qsizetype level = 0; level < levels.size() && walk; ++level) {
        const QString &name = levels[level];
        // Only a last level that must be added gets the class of the kind, and an existing level
        // is reused whatever its class.
        if (FolderExists(name, walk))
            walk = OpenSubfolder(name, walk, errorText);
        else
            walk = AddSubfolder(name, walk, level + 1 == levels.size() ? GetFolderClass(kind) : kUpperLevelClass,
                                errorText);
    }
    return walk;
}

namespace {

// The first folder of the collection whose name equals the level's mapped name
// as Outlook compares folder names (without regard to case), or an empty
// reference.
DispatchRef findFolder(const QString &levelName, const DispatchRef &folders, QString &errorText)
{
    const QString name = MapNotesFolderName(levelName);
    DispatchRef found;
    Guarded(
        [&] {
            // GetFirst restarts the collection's cursor for each search; a failing call ends the
            // search with its error in errorText and found still empty.
            for (DispatchRef folder = folders.invokeMethod(dispid::folders::GetFirst).toDispatch(); folder;
                 folder = folders.invokeMethod(dispid::folders::GetNext).toDispatch()) {
                if (folder.getProperty(dispid::folder::Name).toString().compare(name, Qt::CaseInsensitive) == 0) {
                    found = folder;
                    return;
                }
            }
        },
        &errorText);
    return found;
}

} // namespace

bool CFenraOutlookHandler::FolderExists(const QString &levelName, const DispatchRef &folders)
{
    // Lookup errors are dropped here, so a collection that cannot be read counts as lacking the
    // folder, and the caller then tries to add it.
    QString ignored;
    return bool(findFolder(levelName, folders, ignored));
}

DispatchRef CFenraOutlookHandler::OpenSubfolder(const QString &levelName, const DispatchRef &folders,
                                                QString &errorText)
{
    // The collection is searched a second time after FolderExists. If the folder's subfolders
    // cannot be read, the current folder is cleared and an empty collection is returned.
    m_objIRDOCurrentFolder = findFolder(levelName, folders, errorText);
    DispatchRef subfolders;
    if (m_objIRDOCurrentFolder
        && !Guarded([&] { subfolders = m_objIRDOCurrentFolder.getProperty(dispid::folder::Folders).toDispatch(); },
                    &errorText))
        m_objIRDOCurrentFolder.release();
    if (!m_objIRDOCurrentFolder && errorText.isEmpty())
        errorText = QStringLiteral("The folder \"%1\" cannot be found").arg(MapNotesFolderName(levelName));
    return subfolders;
}

DispatchRef CFenraOutlookHandler::AddSubfolder(const QString &levelName, const DispatchRef &folders,
                                               const QString &folderClass, QString &errorText)
{
    const QString name = MapNotesFolderName(levelName);
    DispatchRef subfolders;
    DispatchRef added;
    if (!Guarded(
            [&] {
                // Add gets the mapped name, so "($Inbox)" is created as "Inbox". If this step
                // fails, the current folder is left unchanged and the empty result ends the walk.
                added = folders.invokeMethod(dispid::folders::Add, { name, folderClass }).toDispatch();
                subfolders = added.getProperty(dispid::folder::Folders).toDispatch();
            },
            &errorText))
        return {};
    m_objIRDOCurrentFolder = added;
    return subfolders;
}
