/*
 * Lets the tests read members of CJobSettings from a class derived from it, copying each member
 * into a map keyed by the member's name. A test builds a probe, takes snapshot() and compares the
 * result with an expected map key by key. The names and value kinds here must match those in the
 * expected maps exactly. The PrintTo overload makes GoogleTest show those QVariant values readably
 * when a comparison fails.
 */
#pragma once

// A view of every job setting by member name, as the main frame (which derives
// from CJobSettings) sees them; the tests compare such snapshots.

#include "wizard/job_settings.h"

#include <QMap>
#include <QVariant>

#include <ostream>

// GoogleTest uses this PrintTo overload for QVariant values in failure messages. A string list is
// joined inside brackets, so {"a", "b"} prints as [a | b]. Any other value prints through
// QVariant::toString().
inline void PrintTo(const QVariant &value, std::ostream *os)
{
    if (value.typeId() == QMetaType::QStringList)
        *os << "[" << value.toStringList().join(QStringLiteral(" | ")).toStdString() << "]";
    else
        *os << value.toString().toStdString();
}

using Snapshot = QMap<QString, QVariant>;

class JobSettingsProbe : public CJobSettings
{
public:
    // Each value keeps the member's own type unless converted here, so an expected map must give
    // matching kinds of values, such as qint64 for the split size.
    Snapshot snapshot() const
    {
        // m_bExchange2013, m_bManualProfile and m_bOnFirstPage are converted to int, and the
        // atomic m_bWaitShown is read with load(). Each entry therefore holds a plain value to set
        // against the 0 or 1 an expected map gives.
        return {
            {"m_strSourcePath", m_strSourcePath},
            {"m_strSourceServer", m_strSourceServer},
            {"m_strNsfPath", m_strNsfPath},
            {"m_nSourceMode", m_nSourceMode},
            {"m_bAdvancedMode", m_bAdvancedMode},
            {"m_nWizardStep", m_nWizardStep},
            {"m_nTargetKind", m_nTargetKind},
            {"m_bMultipleSources", m_bMultipleSources},
            {"m_arrMappedSources", m_arrMappedSources},
            {"m_arrMappedServers", m_arrMappedServers},
            {"m_arrMappedTargets", m_arrMappedTargets},
            {"m_arrJobPaths", m_arrJobPaths},
            {"m_arrJobTypes", m_arrJobTypes},
            {"m_arrJobLocations", m_arrJobLocations},
            {"m_arrJobServers", m_arrJobServers},
            {"m_bJobServersGiven", m_bJobServersGiven},
            {"m_arrSaveFolders", m_arrSaveFolders},
            {"m_strJobLocation", m_strJobLocation},
            {"m_strSaveLocation", m_strSaveLocation},
            {"m_strPstFolder", m_strPstFolder},
            {"m_strPstFileName", m_strPstFileName},
            {"m_nPstSplitSize", m_nPstSplitSize},
            {"m_strExchServer", m_strExchServer},
            {"m_strExchUser", m_strExchUser},
            {"m_strExchPassword", m_strExchPassword},
            {"m_strO365User", m_strO365User},
            {"m_strO365Password", m_strO365Password},
            {"m_strExistingProfile", m_strExistingProfile},
            {"m_bExchange2013", int(m_bExchange2013)},
            {"m_bManualProfile", int(m_bManualProfile)},
            {"m_bSaveMails", m_bSaveMails},
            {"m_bSaveContacts", m_bSaveContacts},
            {"m_bSaveCalendars", m_bSaveCalendars},
            {"m_bSaveTasks", m_bSaveTasks},
            {"m_arrRangeStartDates", m_arrRangeStartDates},
            {"m_arrRangeEndDates", m_arrRangeEndDates},
            {"m_bSkipAllFolder", m_bSkipAllFolder},
            {"m_bSkipSentFolder", m_bSkipSentFolder},
            {"m_bSkipDeletedFolder", m_bSkipDeletedFolder},
            {"m_bSkipHiddenFolders", m_bSkipHiddenFolders},
            {"m_strExcludeFolders", m_strExcludeFolders},
            {"m_strIncludeFolders", m_strIncludeFolders},
            {"m_nShowViewFolders", m_nShowViewFolders},
            {"m_nSavingMode", m_nSavingMode},
            {"m_bMarkUnread", m_bMarkUnread},
            {"m_bNoDuplicates", m_bNoDuplicates},
            {"m_strEngineTitle", m_strEngineTitle},
            {"m_strEngineLogPath", m_strEngineLogPath},
            {"m_listContactFolders", m_listContactFolders},
            {"m_listCalendarFolders", m_listCalendarFolders},
            {"m_listTaskFolders", m_listTaskFolders},
            {"m_bWaitShown", m_bWaitShown.load()},
            {"m_bOnFirstPage", int(m_bOnFirstPage)},
        };
    }
};
