#pragma once

// CFenraOutlookHandler: the engine's Outlook writer, one object that lives as
// long as the engine's command window. It holds the Redemption session of the
// job, the stores and the current target folder, the target fields of the job
// and the two engine logs. Every object of the Outlook layer is reached through a
// dispatch reference (platform/outlook/dispatch.h) and called by dispatch
// identifier; every such call is guarded (error_text.h), so no failure of the
// layer leaves an operation.
//
// Operations by topic, each in a file of its own:
//   outlook_handler.cpp  construction, release, the job setters
//   outlook_logon.cpp    PST and Exchange logon
//   store_lookup.cpp     the Exchange manage store and the target mailbox store
//   target_folders.cpp   folder creation (command 1125)
//   import_*.cpp, item_*.cpp  the item import (commands 1126 and 1127)

#include "engine/log_manager.h"
#include "engine/refused_dates.h"
#include "platform/outlook/dispatch.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

struct ItemRecordFields;
struct ItemSaverKind;

class CFenraOutlookHandler
{
public:
    CFenraOutlookHandler() = default;
    // Releases what ReleaseObjects releases; the remaining references release
    // themselves.
    virtual ~CFenraOutlookHandler();
    CFenraOutlookHandler(const CFenraOutlookHandler &) = delete;
    CFenraOutlookHandler &operator=(const CFenraOutlookHandler &) = delete;

    // Releases, in this order and each guarded on its own: the target mailbox
    // store (after FlushStores), the manage store, the PST store, the store
    // collection, the session (logged off when it is logged on) and the
    // current folder. A store whose flush failed is kept until the handler
    // ends, as its file may still be in use. Also run before a second PST logon.
    void ReleaseObjects();

    // Method 6 of the stores items go into (the PST store, the target mailbox
    // store): every commit reaches the disk and the file's header, so other
    // programs reading the file see every item saved. A failure goes to the
    // session log; false when there was one (the store still holds commits
    // that are not on the disk).
    bool FlushStores();

    // The work folder of the job: resolved and checked at its first use and kept
    // until ReleaseObjects. Empty, with the reason in *error, when it cannot be used.
    QString WorkFolder(QString *error = nullptr);

    // The job fields of the save-item command and of the target mailbox.
    void SetNoDuplicateItems(std::uint8_t flag) { m_bNoDuplicateItems = flag; }
    void SetUserName(const QString &name) { m_strUserName = name; }
    void SetExchangeServer(const QString &server) { m_strExchangeServer = server; }
    void SetTargetEmailAddress(const QString &address) { m_strTargetEmailAddress = address; }
    void SetTargetMailbox(const QString &mailbox) { m_strTargetMailbox = mailbox; }

    // --- Logon (outlook_logon.cpp) ---

    // A PST job: a temporary profile for the file, a new logged-on session with
    // the file opened as its store (created when missing), the profile deleted
    // again whatever the logon gave. False with the reason in errorText.
    bool OpenPstStore(const QString &pstPath, int parentWindow, QString &errorText);
    // Logs a new session on with the profile and opens the PST file as a store
    // named storeName (in: the name wanted; out: the store's name). A session
    // that is logged on is released first, with its stores and folder.
    bool LogOnPstProfile(const QString &profileName, const QString &pstPath, const QString &storePassword,
                         int parentWindow, QString &errorText, QString &storeName, bool callStoreMethod);
    // Makes an Exchange profile for the user and server (the RPC-over-HTTP
    // variant when exchange2013Option is 1); non-zero when made, its name in
    // profileName.
    int CreateExchangeProfile(const QString &user, const QString &server, std::uint8_t manualProfileOption,
                              std::uint8_t exchange2013Option, QString &profileName, QString &errorText,
                              std::uint64_t parentWindow);
    // Logs a new session on with the Exchange profile (no password: the session
    // authenticates with the process's network credentials) and takes its stores.
    bool LogOnCreateProfile(const QString &profileName, std::uint64_t parentWindow, QString &errorText);
    // The logged-on session's versions, connection settings, store collection and
    // manage store. False only when the session is not logged on.
    bool InitSessionStores(QString &errorText);

    // --- Store lookup (store_lookup.cpp) ---

    // The manage store of the session's first primary mailbox store (kind 3).
    bool FindSessionManageStore(QString &errorText);
    // The same search, which leaves the mailbox store found open as the target.
    bool FindDestinationManageStore(QString &errorText);
    // Opens the target mailbox (m_strTargetMailbox on m_strExchangeServer; an
    // Office 365 mailbox by its address) into m_objIRDODestExchangeMailboxStore
    // with administrative privilege. On failure that member is empty: nothing is
    // written into any other mailbox.
    bool OpenTargetMailboxStore(QString &errorText);

    // --- Folders (target_folders.cpp) ---

    // Command 1125: makes the folder path exist in the target store and makes its
    // last level the current folder; currentFolder then refers to it. False, with
    // no current folder and the reason in errorText, when no target store is open
    // or a level can be neither found nor added.
    bool CreateFolder(const QString &path, outlook::DispatchRef &currentFolder, int kind, std::uint8_t folderFlag,
                      QString &errorText);
    // Walks the levels from the collection, opening or adding each; the
    // subfolder collection of the last level, or an empty reference.
    outlook::DispatchRef CreateFolderPath(const QString &path, const outlook::DispatchRef &folders, int kind,
                                          QString &errorText);
    bool FolderExists(const QString &levelName, const outlook::DispatchRef &folders);
    outlook::DispatchRef OpenSubfolder(const QString &levelName, const outlook::DispatchRef &folders,
                                       QString &errorText);
    outlook::DispatchRef AddSubfolder(const QString &levelName, const outlook::DispatchRef &folders,
                                      const QString &folderClass, QString &errorText);

    // --- Item import (defined by the item import, import_*.cpp) ---

    // Command 1126: builds the item whose files lie in workFolder in the current
    // folder (never empty: the command refuses an item without one) and saves
    // it; true when it was saved, else false with the reason in errorText, which
    // the command writes to both logs. Never raises.
    bool ImportItem(const outlook::DispatchRef &currentFolder, const QString &workFolder, const QString &reservedPath,
                    const QString &attachmentListPath, QString &errorText);
    // Command 1127: writes the image page into the work folder.
    bool BuildImagePage(const QString &folder);

    // The savers (item_savers.cpp): each adds one item of its kind to the
    // collection, fills it from the record and the files of workFolder and saves
    // it; 1 when it was saved, else 0 with the reason in errorText.
    int SaveEmailItem(const outlook::DispatchRef &items, const QString &workFolder, const ItemRecordFields &fields,
                      QString &errorText);
    int SaveCalenderItem(const outlook::DispatchRef &items, const QString &workFolder, const ItemRecordFields &fields,
                         QString &errorText);
    int SaveTaskItem(const outlook::DispatchRef &items, const QString &workFolder, const ItemRecordFields &fields,
                     QString &errorText);
    int SaveJournalItem(const outlook::DispatchRef &items, const QString &workFolder, const ItemRecordFields &fields,
                        QString &errorText);
    int SaveNoteItem(const outlook::DispatchRef &items, const QString &workFolder, const ItemRecordFields &fields,
                     QString &errorText);
    int SaveContactItem(const outlook::DispatchRef &items, const QString &workFolder, const ItemRecordFields &fields,
                        QString &errorText);
    int SaveDistListItem(const outlook::DispatchRef &items, const QString &workFolder, const ItemRecordFields &fields,
                         QString &errorText);
    // The fields every kind shares: recipients, sender, dates, subject, body and
    // attachments (item_filling.cpp). Failures are logged; the item is not saved.
    void SetToFromBodyCreationDateProrityReadSubject(const QString &workFolder, const outlook::DispatchRef &item,
                                                     const ItemRecordFields &fields, const QString &attachmentListPath);

    // --- State ---

    std::uint8_t m_bFolderFlag = 0;               // folder flag of the job; kept only
    outlook::DispatchRef m_IRDOSession;           // "Redemption.RDOSession"
    outlook::DispatchRef m_iRDOStores;            // the session's store collection
    outlook::DispatchRef m_objIRDOPstStore;       // PST mode: the store folders are made in
    outlook::DispatchRef m_objIRDOCurrentFolder;  // the folder of the next item
    QString m_strWorkFolder;                      // of the job, once resolved
    QString m_strAttachmentListPath;              // of the item in progress
    QString m_strCurrentFolderPath;               // of the last create-folder command
    int m_nCurrentFolderKind = 0;
    CLogManager m_objLogManager;
    RefusedDates m_refusedDates;                  // of the item in progress
    outlook::DispatchRef m_objIRDODestinationStore;         // the collection target stores are opened on
    outlook::DispatchRef m_objIRDODestExchangeMailboxStore; // Exchange mode: the target mailbox store
    bool m_bExchangeMode = false;
    outlook::DispatchRef m_objRDODestinationExchangeManageStore; // builds store entry identifiers
    QString m_strTargetMailbox;      // LegacyDN of the target mailbox, or its address (Office 365)
    QString m_strExchangeServer;
    QString m_strUserName;
    QString m_strTargetEmailAddress; // the wizard sends it empty
    QString m_strServerVersion;      // reported at logon; kept only
    QString m_strOutlookVersion;     // reported at logon; kept only
    std::uint8_t m_bNoDuplicateItems = 1; // of the last save-item command; kept only

private:
    QMap<QString, QString> m_flushFailures; // by store name: the error of its last flush, when it failed
    // Method 6 of one store, if any; its failure goes to the session log under
    // the store's name, unless the store's last flush failed alike, and a
    // flush that succeeds after a failure says so.
    bool FlushStore(const outlook::DispatchRef &store, const QString &name);
    // The session log learns when opening the store's file passed over commits
    // that did not all reach the disk (the store's recovery note).
    void LogRecoveryNote(const outlook::DispatchRef &store);
    // The pattern every saver follows (item_savers.cpp).
    int SaveItemOfKind(const ItemSaverKind &kind, const outlook::DispatchRef &items, const QString &workFolder,
                       const ItemRecordFields &fields, QString &errorText);
};

// The folder class of a folder kind: 2 "IPF.TASK", 3 "IPF.CONTACT",
// 4 "IPF.Appointment", 5 "IPF.StickyNote", 6 "IPF.Journal", else "IPF.NOTE".
QString GetFolderClass(int kind);
// The engine's own mapping of Notes system folder names ("($Inbox)" to "Inbox",
// "($Journal)" to "Journals" ...); any other name passes unchanged.
QString MapNotesFolderName(const QString &name);
// The levels of a folder path: the texts between backslashes, each level
// followed by one, text after the last backslash ignored, empty levels skipped.
QStringList GetPathLevels(const QString &path);
