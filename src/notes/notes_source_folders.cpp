/*
 * Lists the views and folders of an NSF database and the items of one of them.
 * OpenNsfAndListFolders opens the database, caches its view and folder array in m_viewFolders and
 * appends each listed name with a trailing backslash to folderList. In mode 0 it also drives the
 * wait dialog's progress bar and scan text and the folder tree. ListFolderItems relies on that
 * cache: it finds the element by name, opens it, makes it m_viewFolder and lets FillItemList fill
 * the item list.
 */
#include "notes/notes_source.h"

#include "notes/closed_on_exit.h"
#include "notes/notes_strings.h"
#include "notes/wizard_controls.h"

namespace {

// Opens the element; false when it cannot be opened.
bool TryOpen(LNViewFolder &viewFolder)
{
    // An error status and a thrown LNStatusError both count as failure, so a caller can skip the
    // element without leaving its loop.
    try {
        return viewFolder.Open(0) == LNNOERROR;
    } catch (const LNStatusError &) {
        return false;
    }
}

// Views that are always listed, whether views are shown or not.
bool IsKnownView(const QString &name)
{
    // These are substring matches: "$Draft" also matches "($Drafts)", and "$All" matches any name
    // containing it, such as "($All)".
    static const char *const kContained[] = {"$Sent",        "$Draft",       "$JunkMail",     "$ToDo",
                                             "$Journal",     "$Follow-Up",   "My Contacts",   "By Diary Date",
                                             "By Category",  "All Documents", "$All"};
    for (const char *part : kContained)
        if (name.contains(QLatin1String(part)))
            return true;
    // These, by contrast, must match exactly or, for "($People)", as a prefix.
    return name == QLatin1String("($Meetings)") || name == QLatin1String("Contacts")
        || name.startsWith(QLatin1String("($People)"));
}

} // namespace

// The counts and the name fill %1, %2 and %3 in that order, with CRLF line breaks.
QString ScanStatusText(int folderCount, int itemCount, const QString &lastFolderName)
{
    return QStringLiteral("Please wait, the file is being scanned for emails and other items ...\r\n\r\n"
                          "Total Folder Found     :%1  Total Email Found    :%2\r\n"
                          "Last Folder Found     :%3")
        .arg(folderCount)
        .arg(itemCount)
        .arg(lastFolderName);
}

// A listed name gets its own icon whatever its count: "($Inbox)" gives 8. Any other name with 5
// entries gives 2, and with 0 entries gives 1.
int TreeIconIndex(const QString &name, int entryCount)
{
    static const struct {
        const char *name;
        int icon;
    } kIcons[] = {
        {"($Inbox)", 8},    {"($Sent)", 10},    {"($Trash)", 7}, {"My Contacts", 4},    {"($Alarms)", 3},
        {"($Calendar)", 3}, {"($Meetings)", 3}, {"($JunkMail)", 7}, {"($Drafts)", 1},   {"($ToDo)", 5},
        {"By Diary Date", 9}, {"Group", 11},
    };
    for (const auto &entry : kIcons)
        if (name == QLatin1String(entry.name))
            return entry.icon;
    return entryCount > 0 ? 2 : 1;
}

int CNotesSource::OpenNsfAndListFolders(const QString &path, const QString &server, QStringList &folderList,
                                        int mode, int viewChoice)
{
    // Any earlier database is closed and its path and server forgotten first, so after a failure
    // both stay empty.
    CloseDatabase();
    m_strDatabasePath.clear();
    m_strDatabaseServer.clear();
    try {
        // ThrowIfNotesError turns an error status into the LNStatusError caught at the end. There
        // SetNotesError records it and the call returns 0.
        m_nLastStatus = m_session.GetDatabase(ToLNString(path), &m_database, ToLNString(server));
        ThrowIfNotesError(m_nLastStatus);
        // A stop between steps returns 0 without recording an error.
        if (StopRequested())
            return 0;

        m_nLastStatus = m_database.Open();
        ThrowIfNotesError(m_nLastStatus);
        // Path and server are kept only after Open succeeds; ConvertDocumentToHtml builds its C
        // interface path from them.
        m_bDatabaseOpen = 1;
        m_strDatabasePath = path;
        m_strDatabaseServer = server;
        // The result of OpenNsfDbHandle is only stored; a failure there does not stop the listing.
        m_bDbHandleOpen = OpenNsfDbHandle(path, server);
        if (StopRequested())
            return 0;

        // Resetting the array and the saved folders keeps a second call from mixing in entries
        // from the previous database.
        m_viewFolders = LNViewFolderArray();
        m_savedFolders.clear();
        m_nLastStatus = m_database.GetViewFolders(&m_viewFolders, true);
        ThrowIfNotesError(m_nLastStatus);
        if (StopRequested())
            return 0;

        // viewChoice 1 shows views, 2 hides them, and any other value uses m_bShowViewsDefault.
        bool showViews = m_bShowViewsDefault != 0;
        if (viewChoice == 1)
            showViews = true;
        else if (viewChoice == 2)
            showViews = false;

        // Outside mode 0 no control is touched; only folderList is filled.
        const bool driveControls = mode == 0;
        int folderCount = 0;
        int entryTotal = 0;
        const LNINT count = m_viewFolders.GetCount();
        // A stop inside the loop still returns 1, keeping the names listed so far.
        for (LNINT i = 0; i < count && !StopRequested(); ++i) {
            // The bar shows the share of elements reached, with integer division: the 3rd of 40
            // gives 3*100/40 = 7.
            if (driveControls && m_pWaitDlg && m_pWaitDlg->HasWindow())
                if (IProgressBar *bar = m_pWaitDlg->GetProgressCtrl())
                    bar->SetPos(int((i + 1) * 100 / count));

            // The name is known without opening the element. One that cannot be
            // opened is listed all the same: the save loop reports it, where
            // leaving it out would lose its documents without a word.
            LNViewFolder element = m_viewFolders[i];
            const QString name = ToCString(element.GetName());
            // Folders are always listed; views only when views are shown or IsKnownView accepts
            // the name.
            if (!element.IsFolder() && !showViews && !IsKnownView(name))
                continue;

            folderList.append(name + QLatin1Char('\\'));
            if (driveControls && m_pFolderTree && m_pFolderTree->HasWindow()) {
                ++folderCount;
                LNINT entryCount = 0;
                // An element that cannot be opened counts 0 entries, so an unlisted one gets icon
                // 1. An opened element is closed when `opened` leaves this block.
                if (TryOpen(element)) {
                    ClosedOnExit<LNViewFolder> opened(element);
                    entryCount = element.GetEntryCount();
                }
                entryTotal += entryCount;
                const int icon = TreeIconIndex(name, entryCount);
                const IFolderTree::Item item = m_pFolderTree->AddFolderPath(name + QLatin1Char('\\'), icon, icon);
                // Each tree item keeps its folder's entry count as item data.
                m_pFolderTree->SetItemData(item, quint64(entryCount));
                m_pFolderTree->Expand(item);
                if (m_pWaitDlg && m_pWaitDlg->HasWindow())
                    m_pWaitDlg->ShowScanStatus(folderCount, entryTotal, name);
            }
        }
        return 1;
    } catch (const LNStatusError &error) {
        SetNotesError(error.GetStatus());
        return 0;
    }
}

void CNotesSource::ListFolderItems(IItemList &itemList, const QString &folderName)
{
    if (StopRequested())
        return;
    QString name = folderName;
    // The backslash that the listing appended is removed, so "($Inbox)\" is compared as
    // "($Inbox)".
    if (name.endsWith(QLatin1Char('\\')))
        name.chop(1);
    try {
        // Names are compared as the listing showed them; only the folder found is opened.
        const LNINT count = m_viewFolders.GetCount();
        for (LNINT i = 0; i < count; ++i) {
            LNViewFolder element = m_viewFolders[i];
            // An element whose name matches but which cannot be opened is skipped, and a later
            // element of the same name is tried.
            if (ToCString(element.GetName()) != name || !TryOpen(element))
                continue;
            ClosedOnExit<LNViewFolder> opened(element);
            // FillItemList works on m_viewFolder, which stays open until `opened` closes it on
            // return. If no element matches, itemList is left unchanged.
            m_viewFolder = element;
            FillItemList(itemList);
            return;
        }
    } catch (const LNStatusError &) {
        // The rows listed so far stay; the page shows what could be read.
    }
}
