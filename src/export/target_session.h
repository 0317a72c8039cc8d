#pragma once

// CTargetSession: the target of one migration job, a PST file or a mailbox on
// Exchange or Office 365. It owns the engine client through which the job's
// engine is started, addressed and finally closed, and it decides the kind of a
// target folder from its path before the engine creates it. Deleting the session
// closes its engine.
//
// The stop flag is set from the user-interface thread while the saving worker
// uses the session, so it is atomic.

#include "export/engine_client.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

class CTargetSession
{
public:
    explicit CTargetSession(IEngineFrame &frame);
    virtual ~CTargetSession();
    CTargetSession(const CTargetSession &) = delete;
    CTargetSession &operator=(const CTargetSession &) = delete;

    // Starts the engine of a PST job; 1 when it opened the PST file. A stop
    // requested before makes it return 0 without starting anything.
    int OpenPstTarget(const QString &pstFolder, const QString &pstFileName, qint64 splitSize,
                      const QString &jobLocation);
    // reuse 0: starts the engine of a mailbox job (1 when it logged on);
    // reuse 1: points the running engine at a new target mailbox (1 when opened).
    int OpenMailboxTarget(const QString &userName, const QString &serverName, const QString &jobLocation,
                          const QString &password, quint8 reuse);
    // Has the engine create or open the folder, with the kind its path implies;
    // 0 when the engine could not be reached.
    int CreateTargetFolder(const QString &folderPath);

    CEngineClient &GetEngineClient() { return m_engineClient; }

    std::atomic<int> m_bStopRequested { 0 };

private:
    CEngineClient m_engineClient;
};

// The kind of the target folder of this path (levels ending in "\"): case-
// sensitive substrings anywhere in the path decide, calendar over journal over
// tasks over contacts; anything else is a mail folder.
int TargetFolderKind(const QString &folderPath);
