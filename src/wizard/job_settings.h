#pragma once

// The settings of a migration job. They are not one record: the wizard pages and
// the target dialogs write them one by one before a run, and the saving run, the
// main frame's engine operations and the conversion code read them. The main
// frame derives from this class, so the settings live as long as the frame and a
// value left by one run stays for the next unless a page overwrites it.
//
// Members that other classes read or write by name are public; the rest are
// reached through the accessors. Lists are replaced as a whole by their setters;
// the "address" getters hand out the list itself, read-only.
//
// The members are plain data: writers run while no worker of the same run is
// active. The exceptions are m_bWaitShown, which workers and the user-interface
// thread touch at any time, so it is atomic, and the engine's log path, which is
// locked. The stop request is the main frame's (CMainFrameCore::RequestStop): it
// reaches the loops that poll it.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <mutex>

class CJobSettings
{
public:
    CJobSettings();
    virtual ~CJobSettings();
    CJobSettings(const CJobSettings &) = delete;
    CJobSettings &operator=(const CJobSettings &) = delete;

    // Source of the current file and wizard state.
    void SetSourcePath(const QString &path);
    QString GetSourcePath() const;
    void SetSourceServer(const QString &server);
    QString GetSourceServer() const;
    // The frame overrides it to start the Notes source's per-file state afresh.
    virtual void SetNsfPath(const QString &path);
    QString GetNsfPath() const;
    void SetSourceMode(int mode);
    int GetSourceMode() const;
    void SetAdvancedMode(int advanced);
    int IsAdvancedMode() const;
    void SetTargetKind(int kind);
    int GetTargetKind() const;
    void SetMultipleSources(int multiple);

    // Job list of a run.
    void SetMappedSourceFiles(const QStringList &sources);
    void SetMappedFileServers(const QStringList &servers);
    void SetMappedTargets(const QStringList &targets);
    const QStringList *GetMappedSources() const;
    const QStringList *GetMappedServers() const;
    const QStringList *GetMappedTargets() const;
    // Takes one saving type and one location per path; the paths themselves are
    // stored by SetJobPaths.
    void SetJobList(const QStringList &paths, const QStringList &types, const QStringList &locations);
    void SetJobPaths(const QStringList &paths);
    void SetJobServers(const QStringList &servers);
    void SetJobServersGiven(int given);
    const QStringList *GetJobPaths() const;
    const QStringList *GetJobTypes() const;
    const QStringList *GetJobLocations() const;
    const QStringList *GetJobServers() const;
    int HasJobServers() const;
    void SetSaveFolders(const QStringList &folders);
    const QStringList *GetSaveFolders() const;
    void SetJobLocation(const QString &location);

    // PST target.
    void SetSaveLocation(const QString &folder);
    QString GetSaveLocation() const;
    void SetPstFolder(const QString &folder);
    QString GetPstFolder() const;
    // Also empties the source server: a caller that needs one sets it afterwards.
    void SetPstFileName(const QString &name);
    QString GetPstFileName() const;
    void SetPstSplitSize(quint32 low, quint32 high);
    qint64 GetPstSplitSize() const;

    // Exchange and Office 365 target.
    void SetExchangeServer(const QString &server);
    void SetExchangeUser(const QString &user);
    void SetExchangePassword(const QString &password);
    QString GetExchangeServer() const;
    QString GetExchangeUser() const;
    QString GetExchangePassword() const;
    void SetO365Credentials(const QString &user, const QString &password);
    QString GetO365User() const;
    QString GetO365Password() const;
    void SetExistingProfile(const QString &profile);

    // Item filters.
    void SetDateRanges(const QStringList &starts, const QStringList &ends);
    const QStringList *GetRangeStartDates() const;
    const QStringList *GetRangeEndDates() const;
    void SetSaveMails(int save);
    void SetSaveContacts(int save);
    void SetSaveCalendars(int save);
    void SetSaveTasks(int save);
    int IsSaveMails() const;
    int IsSaveContacts() const;
    int IsSaveCalendars() const;
    int IsSaveTasks() const;

    // Folder filters.
    void SetFolderFilters(int skipAll, int skipSent, int skipDeleted, int skipHidden);
    int IsSkipAllFolder() const;
    int IsSkipSentFolder() const;
    int IsSkipDeletedFolder() const;
    int IsSkipHiddenFolders() const;
    void SetExcludeFolders(const QString &folders);
    QString GetExcludeFolders() const;
    void SetIncludeFolders(const QString &folders);
    QString GetIncludeFolders() const;
    void SetShowViewFolders(int show);

    // Conversion choices. The frame overrides the first two to copy the value
    // into the Notes source as well.
    virtual void SetSavingMode(int mode);
    int GetSavingMode() const;
    virtual void SetMarkUnread(int unread);
    void SetNoDuplicates(int noDuplicates);

    // Engine link.
    QString GetEngineTitle() const;
    // The log path arrives with the engine's reply on the saving worker while
    // the user-interface thread may read it, so both go through a lock.
    QString GetEngineLogPath() const;
    void SetEngineLogPath(const QString &path);

    // Read or written by name by the pages, the dialogs and the engine client.
    int m_nWizardStep;              // page that receives forwarded keys: 1, 2, 3
    int m_bMultipleSources;         // 0 when the run has exactly one source file
    QString m_strExistingProfile;   // Outlook profile to log on with; "" = the engine makes one
    quint8 m_bExchange2013;         // target is Exchange 2013 or later
    quint8 m_bManualProfile;        // the Outlook profile is configured by hand
    int m_bNoDuplicates;            // flag byte of every save-item command
    std::atomic<int> m_bWaitShown;  // 1 while the wait dialog shows or a run is in progress
    // Notes folders saved as contact, calendar and task folders.
    QStringList m_listContactFolders;
    QStringList m_listCalendarFolders;
    QStringList m_listTaskFolders;

protected:
    // Source of the current file and wizard state.
    QString m_strSourcePath;   // NSF file listed or being saved
    QString m_strSourceServer; // Domino server of that file; "" = local file
    QString m_strNsfPath;      // NSF file being saved, set at the start of each file
    int m_nSourceMode;         // 1 = one file prepared on page 2, 2 = the list of page 1
    int m_bAdvancedMode;       // 1 while page 1 shows the job list with type and location
    int m_nTargetKind;         // 1 PST, 2 Exchange, 3 Office 365

    // Job list of a run.
    QStringList m_arrMappedSources;
    QStringList m_arrMappedServers;
    QStringList m_arrMappedTargets; // PST path or mailbox per row; "" = row not mapped
    QStringList m_arrJobPaths;
    QStringList m_arrJobTypes;      // "pst"/"PST" or an Exchange token per row
    QStringList m_arrJobLocations;  // PST folder, or server\user\password
    QStringList m_arrJobServers;
    int m_bJobServersGiven;
    QStringList m_arrSaveFolders;   // folder paths of the file being saved, each ending in "\"
    QString m_strJobLocation;       // mapped target of the file being saved

    // PST target.
    QString m_strSaveLocation; // PST folder of a Standard Mode list run
    QString m_strPstFolder;
    QString m_strPstFileName;  // without ".pst"
    qint64 m_nPstSplitSize;    // bytes at which the engine starts a new PST; 0 = no split

    // Exchange and Office 365 target.
    QString m_strExchServer;
    QString m_strExchUser; // user name with domain
    QString m_strExchPassword;
    QString m_strO365User;
    QString m_strO365Password;

    // Item filters.
    int m_bSaveMails;
    int m_bSaveContacts;
    int m_bSaveCalendars;
    int m_bSaveTasks;
    QStringList m_arrRangeStartDates; // "%d/%d/%d" month/day/year
    QStringList m_arrRangeEndDates;   // entry i closes the range opened by start i

    // Folder filters.
    int m_bSkipAllFolder;      // folders whose path holds "($All)"
    int m_bSkipSentFolder;     // ... "($Sent)"
    int m_bSkipDeletedFolder;  // ... "$Trash)"
    int m_bSkipHiddenFolders;  // names beginning "(" other than the known system folders
    QString m_strExcludeFolders; // comma-separated
    QString m_strIncludeFolders; // comma-separated; used only without an exclude list
    int m_nShowViewFolders;      // 0 not chosen, 1 list views as folders, 2 do not

    // Conversion choices.
    int m_nSavingMode;  // 1 TEXT, 2 RTF low quality, 3 RTF best quality
    int m_bMarkUnread;  // 1 mark all messages unread, 0 all read

    // Engine link and window state.
    QString m_strEngineTitle;   // window title of the running engine
    QString m_strEngineLogPath; // engine session log named by the engine's reply; under m_engineLogMutex
    mutable std::mutex m_engineLogMutex;
    quint8 m_bOnFirstPage;      // 1 while page 1 is shown
};
