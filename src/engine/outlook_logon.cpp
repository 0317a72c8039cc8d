/*
 * Logs the handler's Redemption session on for a job. A PST job goes through a temporary profile
 * and a PST store added to the session's stores; an Exchange job goes through a profile made for
 * the user and server, then takes the session's stores and manage store. OpenPstStore runs
 * LogOnPstProfile, and LogOnCreateProfile ends in InitSessionStores, which runs
 * FindSessionManageStore. Each dispatch call is guarded, so a failure returns false with its
 * reason in errorText instead of raising.
 */
#include "engine/error_text.h"
#include "engine/outlook_handler.h"
#include "engine/vosmark_profman.h"
#include "platform/outlook/dispids.h"

#include <QFileInfo>

using namespace outlook;

namespace {

const QString kSessionProgId = QStringLiteral("Redemption.RDOSession");

// A new session in session; false with the reason when it cannot be created.
bool createSession(DispatchRef &session, QString &errorText)
{
    // The earlier session is let go before a new one is asked for, and a failure of that release
    // is ignored.
    Guarded([&] { session.release(); });
    QString failure;
    if (session.createDispatch(kSessionProgId, &failure))
        return true;
    errorText = QStringLiteral("The Outlook session cannot be created: %1").arg(failure);
    return false;
}

} // namespace

bool CFenraOutlookHandler::OpenPstStore(const QString &pstPath, int parentWindow, QString &errorText)
{
    CVosmarkProfman profman;
    QString profileName;
    // Only the result 1 counts as made; on any other value errorText holds what the profile
    // manager gave, and there is no profile to delete.
    if (profman.CreatePstProfile(pstPath, profileName, errorText, parentWindow) != 1)
        return false;
    // The store is named after the file, without its extension.
    QString storeName = QFileInfo(pstPath).fileName().toUpper().remove(QStringLiteral(".PST"));
    // No store password, and callStoreMethod true, so the opened store is validated.
    const bool ok = LogOnPstProfile(profileName, pstPath, QString(), parentWindow, errorText, storeName, true);
    // The logged-on session keeps the file open; the profile is not needed again.
    QString deleteError;
    // The profile is deleted whether or not the logon succeeded; a failed deletion is only logged
    // and does not change the result.
    if (!profman.DeleteProfile(profileName, &deleteError))
        m_objLogManager.WriteSessionLog(
            QStringLiteral("Failed : DeleteProfile %1 with error : %2").arg(profileName, deleteError));
    return ok;
}

bool CFenraOutlookHandler::LogOnPstProfile(const QString &profileName, const QString &pstPath,
                                           const QString &storePassword, int parentWindow, QString &errorText,
                                           QString &storeName, bool callStoreMethod)
{
    // A second PST logon (the split) lets the previous session, its stores and
    // its folder go first.
    bool loggedOn = false;
    // The && skips the read on an empty reference, and a failed read counts as not logged on, so
    // nothing is released then.
    Guarded([&] { loggedOn = m_IRDOSession && m_IRDOSession.getProperty(dispid::session::LoggedOn).toBool(); });
    if (loggedOn)
        ReleaseObjects();
    if (!createSession(m_IRDOSession, errorText))
        return false;

    Guarded([&] {
        // The version is read and discarded; failures in this block are ignored, unlike the Logon
        // call below.
        m_IRDOSession.getProperty(dispid::session::OutlookVersion);
        m_IRDOSession.setProperty(dispid::session::ParentWindow, parentWindow);
    });
    // The logon uses an empty password; a failure of the call ends it with the reason in
    // errorText.
    if (!Guarded([&] { m_IRDOSession.invokeMethod(dispid::session::Logon, { profileName, QString(), 1, 1, parentWindow, 1 }); },
                 &errorText))
        return false;
    bool sessionLoggedOn = false;
    // A Logon call that returns without raising is not taken as proof of a logon: LoggedOn is read
    // back.
    if (!Guarded([&] { sessionLoggedOn = m_IRDOSession.getProperty(dispid::session::LoggedOn).toBool(); }, &errorText))
        return false;
    if (!sessionLoggedOn) {
        errorText = QStringLiteral("The Outlook session did not log on with the profile %1").arg(profileName);
        return false;
    }
    if (!Guarded([&] { m_iRDOStores = m_IRDOSession.getProperty(dispid::session::Stores).toDispatch(); }, &errorText))
        return false;
    if (!m_iRDOStores) {
        errorText = QStringLiteral("The Outlook session has no store collection");
        return false;
    }
    // Copied because storeName is an out parameter and is overwritten with the store's actual name
    // below.
    const QString wantedName = storeName;
    if (!Guarded(
            [&] {
                // An empty password picks AddPSTStore, any other the password variant.
                m_objIRDOPstStore = storePassword.isEmpty()
                    ? m_iRDOStores.invokeMethod(dispid::stores::AddPSTStore, { pstPath, 1, wantedName }).toDispatch()
                    : m_iRDOStores.invokeMethod(dispid::stores::AddPstStoreWithPassword,
                                                { pstPath, 1, wantedName, storePassword, 1, 2 })
                          .toDispatch();
            },
            &errorText))
        return false;
    // The recovery note is logged before validation, so it is written even when validation then
    // fails.
    LogRecoveryNote(m_objIRDOPstStore);
    if (callStoreMethod) {
        // The check of the opened file: a damaged folder tree is not written to.
        if (!Guarded([&] { m_objIRDOPstStore.invokeMethod(dispid::store::Validate); }, &errorText)) {
            // A store that fails validation is released, leaving m_objIRDOPstStore empty; the
            // session itself stays logged on.
            m_objIRDOPstStore.release();
            return false;
        }
    }
    QString name;
    Guarded([&] { name = m_objIRDOPstStore.getProperty(dispid::store::Name).toString(); });
    // A store whose name differs from the wanted one is renamed and read back; if the rename fails
    // the old name is kept and returned. With no wanted name the store keeps its own.
    if (!wantedName.isEmpty() && name != wantedName) {
        Guarded([&] { m_objIRDOPstStore.setProperty(dispid::store::Name, wantedName); });
        Guarded([&] { name = m_objIRDOPstStore.getProperty(dispid::store::Name).toString(); });
    }
    storeName = name;
    // A store without a name is released and the logon counts as failed.
    if (name.isEmpty()) {
        errorText = QStringLiteral("The PST store %1 has no name").arg(pstPath);
        m_objIRDOPstStore.release();
        return false;
    }
    return true;
}

int CFenraOutlookHandler::CreateExchangeProfile(const QString &user, const QString &server,
                                                std::uint8_t manualProfileOption, std::uint8_t exchange2013Option,
                                                QString &profileName, QString &errorText, std::uint64_t parentWindow)
{
    CVosmarkProfman profman;
    const int window = int(parentWindow);
    // Only the value 1 picks the HTTP profile, and only that path passes manualProfileOption on.
    if (exchange2013Option == 1)
        return profman.CreateExchangeHttpProfile(user, server, profileName, errorText, window, manualProfileOption);
    return profman.CreateExchangeProfile(user, server, profileName, errorText, window);
}

bool CFenraOutlookHandler::LogOnCreateProfile(const QString &profileName, std::uint64_t parentWindow,
                                              QString &errorText)
{
    if (!createSession(m_IRDOSession, errorText))
        return false;
    // No password: the Exchange logon authenticates with the process's network
    // credentials.
    if (!Guarded(
            [&] {
                // Prompts are switched off in the same guarded block as the Logon call, so a
                // failure of either ends the logon.
                m_IRDOSession.setProperty(dispid::session::AllowLogonPrompts, false);
                m_IRDOSession.invokeMethod(dispid::session::Logon, { profileName, QString(), 1, 1, parentWindow, 1 });
            },
            &errorText))
        return false;
    // Unlike the PST logon, LoggedOn is not checked here but in InitSessionStores.
    return InitSessionStores(errorText);
}

bool CFenraOutlookHandler::InitSessionStores(QString &errorText)
{
    bool loggedOn = false;
    // A failed read fills errorText; the generic text is used only when the read gave no reason.
    Guarded([&] { loggedOn = m_IRDOSession && m_IRDOSession.getProperty(dispid::session::LoggedOn).toBool(); },
            &errorText);
    if (!loggedOn) {
        if (errorText.isEmpty())
            errorText = QStringLiteral("The Outlook session is not logged on");
        return false;
    }
    // These reads and settings are best effort: their failures are neither reported nor stop the
    // setup.
    Guarded([&] { m_strServerVersion = m_IRDOSession.getProperty(dispid::session::ExchangeMailboxServerVersion).toString(); });
    Guarded([&] { m_strOutlookVersion = m_IRDOSession.getProperty(dispid::session::OutlookVersion).toString(); });
    Guarded([&] { m_IRDOSession.setProperty(dispid::session::ConnectEncryptData, true); });
    Guarded([&] { m_IRDOSession.setProperty(dispid::session::ConnectIgnoreNoPF, true); });
    // A failure to read the store collection is kept in errorText but does not make the result
    // false.
    Guarded([&] { m_iRDOStores = m_IRDOSession.getProperty(dispid::session::Stores).toDispatch(); }, &errorText);
    if (m_iRDOStores) {
        DispatchRef defaultStore;
        QString storeName;
        // errorText is cleared only when the default store and a non-empty name of it can be read.
        if (Guarded([&] { defaultStore = m_iRDOStores.getProperty(dispid::stores::DefaultStore).toDispatch(); }, &errorText)
            && defaultStore
            && Guarded([&] { storeName = defaultStore.getProperty(dispid::store::Name).toString(); }, &errorText)
            && !storeName.isEmpty())
            errorText.clear();
    }
    // The result is ignored: a session with no primary mailbox store still returns true, with the
    // manage store left empty; the search clears errorText before each store it looks at.
    FindSessionManageStore(errorText);
    return true;
}
