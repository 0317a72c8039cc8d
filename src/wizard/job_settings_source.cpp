// Accessors of the source file, the wizard state and the job list.

#include "wizard/job_settings.h"

// Plain stores and reads: nothing checks that a path exists or that the server belongs to it.
void CJobSettings::SetSourcePath(const QString &path) { m_strSourcePath = path; }
QString CJobSettings::GetSourcePath() const { return m_strSourcePath; }
void CJobSettings::SetSourceServer(const QString &server) { m_strSourceServer = server; }
QString CJobSettings::GetSourceServer() const { return m_strSourceServer; }
// Called through a base reference, the frame's override still runs; this version only stores the
// path.
void CJobSettings::SetNsfPath(const QString &path) { m_strNsfPath = path; }
QString CJobSettings::GetNsfPath() const { return m_strNsfPath; }
void CJobSettings::SetSourceMode(int mode) { m_nSourceMode = mode; }
int CJobSettings::GetSourceMode() const { return m_nSourceMode; }
void CJobSettings::SetAdvancedMode(int advanced) { m_bAdvancedMode = advanced; }
int CJobSettings::IsAdvancedMode() const { return m_bAdvancedMode; }
void CJobSettings::SetTargetKind(int kind) { m_nTargetKind = kind; }
int CJobSettings::GetTargetKind() const { return m_nTargetKind; }
void CJobSettings::SetMultipleSources(int multiple) { m_bMultipleSources = multiple; }

// The three mapped lists are replaced separately, so nothing here keeps them the same length; code
// indexing them by row must check each size.
void CJobSettings::SetMappedSourceFiles(const QStringList &sources) { m_arrMappedSources = sources; }
void CJobSettings::SetMappedFileServers(const QStringList &servers) { m_arrMappedServers = servers; }
void CJobSettings::SetMappedTargets(const QStringList &targets) { m_arrMappedTargets = targets; }
const QStringList *CJobSettings::GetMappedSources() const { return &m_arrMappedSources; }
const QStringList *CJobSettings::GetMappedServers() const { return &m_arrMappedServers; }
const QStringList *CJobSettings::GetMappedTargets() const { return &m_arrMappedTargets; }

void CJobSettings::SetJobList(const QStringList &paths, const QStringList &types, const QStringList &locations)
{
    // One type and one location per path, so the run can index both by the
    // path's row; a row the caller gave no value for gets an empty one.
    m_arrJobTypes.clear();
    m_arrJobLocations.clear();
    // Rows follow the paths: three paths with two types give types t0, t1 and "", and types or
    // locations past the last path are dropped.
    for (qsizetype row = 0; row < paths.size(); ++row) {
        m_arrJobTypes.append(types.value(row));
        m_arrJobLocations.append(locations.value(row));
    }
}

// SetJobList sizes types and locations by the paths passed to it, not by this list, so the rows
// line up only when both get the same paths.
void CJobSettings::SetJobPaths(const QStringList &paths) { m_arrJobPaths = paths; }
void CJobSettings::SetJobServers(const QStringList &servers) { m_arrJobServers = servers; }
// This flag is separate from the list: SetJobServers does not set it, and HasJobServers returns it
// whether or not the list is empty.
void CJobSettings::SetJobServersGiven(int given) { m_bJobServersGiven = given; }
const QStringList *CJobSettings::GetJobPaths() const { return &m_arrJobPaths; }
const QStringList *CJobSettings::GetJobTypes() const { return &m_arrJobTypes; }
const QStringList *CJobSettings::GetJobLocations() const { return &m_arrJobLocations; }
const QStringList *CJobSettings::GetJobServers() const { return &m_arrJobServers; }
int CJobSettings::HasJobServers() const { return m_bJobServersGiven; }
void CJobSettings::SetSaveFolders(const QStringList &folders) { m_arrSaveFolders = folders; }
const QStringList *CJobSettings::GetSaveFolders() const { return &m_arrSaveFolders; }
void CJobSettings::SetJobLocation(const QString &location) { m_strJobLocation = location; }
