/*
 * Opens a migration target through the owned engine client and creates folders on it, classifying
 * each folder by substrings of its path. TargetFolderKind tests fixed substring lists and lets
 * later categories overwrite earlier ones. The PST and mailbox openers both go through the same
 * StartEngine call, filling the parameters of the other kind of target with empty strings or
 * zeros. The stop flag is read only by OpenPstTarget, which then returns 0 without calling the
 * client.
 */
#include "export/target_session.h"

#include "shared/item_kinds.h"

#include <QStringList>

namespace {

bool containsAny(const QString &path, const QStringList &parts)
{
    // The first part found ends the scan; an empty list of parts gives false.
    for (const QString &part : parts)
        if (path.contains(part))
            return true;
    return false;
}

} // namespace

int TargetFolderKind(const QString &folderPath)
{
    static const QStringList contacts = {
        QStringLiteral("Contacts\\"), QStringLiteral("(My Contacts)\\"), QStringLiteral("People\\"),
        QStringLiteral("By Company\\"), QStringLiteral("Groups\\"), QStringLiteral("(Recent Contacts)\\"),
        QStringLiteral("By Category\\"), QStringLiteral("(By Category)\\"), QStringLiteral("($Contacts)\\"),
        QStringLiteral("($Users)\\"), QStringLiteral("(By Person)\\"), QStringLiteral("(iNotes_Contacts)\\"),
        QStringLiteral("(Meine Kontakte)\\"), QStringLiteral("($ByCategory)\\"),
        QStringLiteral("($CompanyAddressLookup)\\"),
    };
    static const QStringList tasks = { QStringLiteral("Tasks\\"), QStringLiteral("To Do\\") };
    static const QStringList journal = { QStringLiteral("Journal\\") };
    static const QStringList calendar = {
        QStringLiteral("Calendar\\"), QStringLiteral("Appointment\\"), QStringLiteral("Alarms\\"),
        QStringLiteral("($Calendar)\\"),
    };

    // Every list is tested and each match overwrites kind, so the last matching category wins:
    // "Calendar\Contacts\" matches contacts, then calendar, and ends as calendar.
    int kind = shared::FolderKindMail;
    if (containsAny(folderPath, contacts))
        kind = shared::FolderKindContacts;
    if (containsAny(folderPath, tasks))
        kind = shared::FolderKindTasks;
    if (containsAny(folderPath, journal))
        kind = shared::FolderKindJournal;
    if (containsAny(folderPath, calendar))
        kind = shared::FolderKindCalendar;
    return kind;
}

CTargetSession::CTargetSession(IEngineFrame &frame)
    : m_engineClient(frame)
{
}

// The client's destruction closes the engine.
CTargetSession::~CTargetSession() = default;

int CTargetSession::OpenPstTarget(const QString &pstFolder, const QString &pstFileName, qint64 splitSize,
                                  const QString &jobLocation)
{
    if (m_bStopRequested.load())
        return 0;
    return m_engineClient.StartEngine(pstFolder, pstFileName, splitSize, QString(), QString(), QString(),
                                      jobLocation, 0, 0);
}

int CTargetSession::OpenMailboxTarget(const QString &userName, const QString &serverName,
                                      const QString &jobLocation, const QString &password, quint8 reuse)
{
    return m_engineClient.StartEngine(QString(), QString(), 0, userName, serverName, password, jobLocation, 0,
                                      reuse);
}

int CTargetSession::CreateTargetFolder(const QString &folderPath)
{
    // The kind is derived here from the path alone, so the same path always reaches the engine
    // with the same kind.
    return m_engineClient.SendCreateFolder(folderPath, TargetFolderKind(folderPath));
}
