/*
 * Checks that a newly built CJobSettings, read through JobSettingsProbe, starts with every member
 * at a known value. Most strings, lists and flags start empty or 0. A few start otherwise: the
 * wizard step at 1, m_bMultipleSources, m_bNoDuplicates and m_bOnFirstPage at 1, and three preset
 * folder lists.
 */
#include "job_settings_probe.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

TEST(JobSettings, StartsWithEveryMemberDefined)
{
    // A default QString and QStringList compare equal to the empty values the members should hold,
    // whether or not those were ever assigned.
    const QString none;
    const QStringList empty;
    const Snapshot expected = {
        {"m_strSourcePath", none},
        {"m_strSourceServer", none},
        {"m_strNsfPath", none},
        {"m_nSourceMode", 0},
        {"m_bAdvancedMode", 0},
        {"m_nWizardStep", 1},
        {"m_nTargetKind", 0},
        {"m_bMultipleSources", 1},
        {"m_arrMappedSources", empty},
        {"m_arrMappedServers", empty},
        {"m_arrMappedTargets", empty},
        {"m_arrJobPaths", empty},
        {"m_arrJobTypes", empty},
        {"m_arrJobLocations", empty},
        {"m_arrJobServers", empty},
        {"m_bJobServersGiven", 0},
        {"m_arrSaveFolders", empty},
        {"m_strJobLocation", none},
        {"m_strSaveLocation", none},
        {"m_strPstFolder", none},
        {"m_strPstFileName", none},
        {"m_nPstSplitSize", qint64(0)},
        {"m_strExchServer", none},
        {"m_strExchUser", none},
        {"m_strExchPassword", none},
        {"m_strO365User", none},
        {"m_strO365Password", none},
        {"m_strExistingProfile", none},
        {"m_bExchange2013", 0},
        {"m_bManualProfile", 0},
        {"m_bSaveMails", 0},
        {"m_bSaveContacts", 0},
        {"m_bSaveCalendars", 0},
        {"m_bSaveTasks", 0},
        {"m_arrRangeStartDates", empty},
        {"m_arrRangeEndDates", empty},
        {"m_bSkipAllFolder", 0},
        {"m_bSkipSentFolder", 0},
        {"m_bSkipDeletedFolder", 0},
        {"m_bSkipHiddenFolders", 0},
        {"m_strExcludeFolders", none},
        {"m_strIncludeFolders", none},
        {"m_nShowViewFolders", 0},
        {"m_nSavingMode", 0},
        {"m_bMarkUnread", 0},
        {"m_bNoDuplicates", 1},
        {"m_strEngineTitle", none},
        {"m_strEngineLogPath", none},
        {"m_listContactFolders", QStringList{"($Contacts)\\", "(My Contacts)\\"}},
        {"m_listCalendarFolders", QStringList{"($Meetings)\\", "($Calendar)\\"}},
        {"m_listTaskFolders", QStringList{"(To Do)\\", "Task\\"}},
        {"m_bWaitShown", 0},
        {"m_bOnFirstPage", 1},
    };
    const Snapshot actual = JobSettingsProbe().snapshot();
    // QMap returns its keys sorted, so this stops on any name missing from either side before the
    // loop, where value() on an absent key would give an invalid QVariant.
    ASSERT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Adds the member's name to any failure reported in this pass, so a mismatch points at one
        // setting.
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(actual.value(it.key()), it.value());
    }
}
