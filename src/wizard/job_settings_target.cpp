// Accessors of the PST, Exchange and Office 365 targets.

#include "wizard/job_settings.h"

void CJobSettings::SetSaveLocation(const QString &folder) { m_strSaveLocation = folder; }
QString CJobSettings::GetSaveLocation() const { return m_strSaveLocation; }
void CJobSettings::SetPstFolder(const QString &folder) { m_strPstFolder = folder; }
QString CJobSettings::GetPstFolder() const { return m_strPstFolder; }

void CJobSettings::SetPstFileName(const QString &name)
{
    m_strPstFileName = name;
    // Call order matters: a source server set after this call stays, one set before it is lost.
    m_strSourceServer.clear();
}

QString CJobSettings::GetPstFileName() const { return m_strPstFileName; }

void CJobSettings::SetPstSplitSize(quint32 low, quint32 high)
{
    // The 64-bit size is rebuilt from two 32-bit halves: high 1 and low 0 give 4294967296 bytes,
    // and both zero give 0, no split.
    m_nPstSplitSize = static_cast<qint64>((static_cast<quint64>(high) << 32) | low);
}

qint64 CJobSettings::GetPstSplitSize() const { return m_nPstSplitSize; }

// Exchange values live apart from the Office 365 pair, so changing the target kind leaves the
// other target's credentials in place.
void CJobSettings::SetExchangeServer(const QString &server) { m_strExchServer = server; }
void CJobSettings::SetExchangeUser(const QString &user) { m_strExchUser = user; }
void CJobSettings::SetExchangePassword(const QString &password) { m_strExchPassword = password; }
QString CJobSettings::GetExchangeServer() const { return m_strExchServer; }
QString CJobSettings::GetExchangeUser() const { return m_strExchUser; }
QString CJobSettings::GetExchangePassword() const { return m_strExchPassword; }

// The two Office 365 values are only ever set together.
void CJobSettings::SetO365Credentials(const QString &user, const QString &password)
{
    m_strO365User = user;
    m_strO365Password = password;
}

QString CJobSettings::GetO365User() const { return m_strO365User; }
QString CJobSettings::GetO365Password() const { return m_strO365Password; }
void CJobSettings::SetExistingProfile(const QString &profile) { m_strExistingProfile = profile; }
