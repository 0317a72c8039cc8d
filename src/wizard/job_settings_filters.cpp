// Accessors of the item and folder filters, the conversion choices and the
// engine link.

#include "wizard/job_settings.h"

#include <algorithm>

void CJobSettings::SetDateRanges(const QStringList &starts, const QStringList &ends)
{
    // Only complete ranges are kept: a start without its end (or the reverse)
    // cannot bound anything, and both lists must stay of equal length.
    m_arrRangeStartDates.clear();
    m_arrRangeEndDates.clear();
    // For example, three starts and two ends keep two ranges and drop the third start; an empty
    // list on either side leaves no range.
    const qsizetype ranges = std::min(starts.size(), ends.size());
    for (qsizetype i = 0; i < ranges; ++i) {
        m_arrRangeStartDates.append(starts.at(i));
        m_arrRangeEndDates.append(ends.at(i));
    }
}

// The pointers stay valid for the object's life, and a later SetDateRanges changes what they show
// rather than handing out new lists.
const QStringList *CJobSettings::GetRangeStartDates() const { return &m_arrRangeStartDates; }
const QStringList *CJobSettings::GetRangeEndDates() const { return &m_arrRangeEndDates; }
// The flags are stored as given, not narrowed to 0 or 1, and the Is getters return them unchanged.
void CJobSettings::SetSaveMails(int save) { m_bSaveMails = save; }
void CJobSettings::SetSaveContacts(int save) { m_bSaveContacts = save; }
void CJobSettings::SetSaveCalendars(int save) { m_bSaveCalendars = save; }
void CJobSettings::SetSaveTasks(int save) { m_bSaveTasks = save; }
int CJobSettings::IsSaveMails() const { return m_bSaveMails; }
int CJobSettings::IsSaveContacts() const { return m_bSaveContacts; }
int CJobSettings::IsSaveCalendars() const { return m_bSaveCalendars; }
int CJobSettings::IsSaveTasks() const { return m_bSaveTasks; }

// All four folder flags are replaced together; no setter changes one of them alone.
void CJobSettings::SetFolderFilters(int skipAll, int skipSent, int skipDeleted, int skipHidden)
{
    m_bSkipAllFolder = skipAll;
    m_bSkipSentFolder = skipSent;
    m_bSkipDeletedFolder = skipDeleted;
    m_bSkipHiddenFolders = skipHidden;
}

int CJobSettings::IsSkipAllFolder() const { return m_bSkipAllFolder; }
int CJobSettings::IsSkipSentFolder() const { return m_bSkipSentFolder; }
int CJobSettings::IsSkipDeletedFolder() const { return m_bSkipDeletedFolder; }
int CJobSettings::IsSkipHiddenFolders() const { return m_bSkipHiddenFolders; }
// Both folder lists are kept as the raw comma-separated text; nothing here splits, trims or checks
// them.
void CJobSettings::SetExcludeFolders(const QString &folders) { m_strExcludeFolders = folders; }
QString CJobSettings::GetExcludeFolders() const { return m_strExcludeFolders; }
void CJobSettings::SetIncludeFolders(const QString &folders) { m_strIncludeFolders = folders; }
QString CJobSettings::GetIncludeFolders() const { return m_strIncludeFolders; }
void CJobSettings::SetShowViewFolders(int show) { m_nShowViewFolders = show; }

// This base version only stores the mode; values outside 1 to 3 are kept as given.
void CJobSettings::SetSavingMode(int mode) { m_nSavingMode = mode; }
int CJobSettings::GetSavingMode() const { return m_nSavingMode; }
void CJobSettings::SetMarkUnread(int unread) { m_bMarkUnread = unread; }
void CJobSettings::SetNoDuplicates(int noDuplicates) { m_bNoDuplicates = noDuplicates; }

QString CJobSettings::GetEngineTitle() const { return m_strEngineTitle; }
// The copy is made under the lock, so the caller's string cannot change when SetEngineLogPath runs
// on another thread.
QString CJobSettings::GetEngineLogPath() const
{
    std::lock_guard lock(m_engineLogMutex);
    return m_strEngineLogPath;
}

void CJobSettings::SetEngineLogPath(const QString &path)
{
    // The lock covers only the assignment, and only these two methods take it, so neither waits
    // long on the other.
    std::lock_guard lock(m_engineLogMutex);
    m_strEngineLogPath = path;
}
