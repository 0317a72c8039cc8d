#include "wizard/job_settings.h"

// Every member starts defined: a preview or a dialog may read a setting before
// any run has written it.
CJobSettings::CJobSettings()
    : m_nWizardStep(1)
    , m_bMultipleSources(1)
    , m_bExchange2013(0)
    , m_bManualProfile(0)
    , m_bNoDuplicates(1)
    , m_bWaitShown(0)
    , m_listContactFolders{QStringLiteral("($Contacts)\\"), QStringLiteral("(My Contacts)\\")}
    , m_listCalendarFolders{QStringLiteral("($Meetings)\\"), QStringLiteral("($Calendar)\\")}
    , m_listTaskFolders{QStringLiteral("(To Do)\\"), QStringLiteral("Task\\")}
    , m_nSourceMode(0)
    , m_bAdvancedMode(0)
    , m_nTargetKind(0)
    , m_bJobServersGiven(0)
    , m_nPstSplitSize(0)
    , m_bSaveMails(0)
    , m_bSaveContacts(0)
    , m_bSaveCalendars(0)
    , m_bSaveTasks(0)
    , m_bSkipAllFolder(0)
    , m_bSkipSentFolder(0)
    , m_bSkipDeletedFolder(0)
    , m_bSkipHiddenFolders(0)
    , m_nShowViewFolders(0)
    , m_nSavingMode(0)
    , m_bMarkUnread(0)
    , m_bOnFirstPage(1)
{
}

CJobSettings::~CJobSettings() = default;
