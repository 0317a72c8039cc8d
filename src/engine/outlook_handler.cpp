/*
 * Flushes and lets go of the Outlook store and session objects the handler holds, writing failures
 * to the session log. ReleaseObjects flushes each store before releasing it, logs the session off
 * and clears the cached work folder. FlushStore calls the store's flush through Guarded and keeps
 * the last error text for each store name in m_flushFailures. A failure that repeats the same text
 * is logged once, and a later success is noted.
 */
#include "engine/outlook_handler.h"

#include "engine/engine_folders.h"
#include "engine/error_text.h"
#include "platform/outlook/dispids.h"

using namespace outlook;

namespace {

// The names the session log gives the stores.
const QString kMailboxStoreName = QStringLiteral("m_objIRDODestExchangeMailboxStore");
const QString kPstStoreName = QStringLiteral("m_objIRDOPstStore");

} // namespace

CFenraOutlookHandler::~CFenraOutlookHandler()
{
    ReleaseObjects();
}

void CFenraOutlookHandler::ReleaseObjects()
{
    // Every item is committed already; the stores' method 6 brings the commits
    // to disk before the files are let go.
    if (FlushStore(m_objIRDODestExchangeMailboxStore, kMailboxStoreName))
        m_objIRDODestExchangeMailboxStore.release();
    m_objRDODestinationExchangeManageStore.release();
    if (FlushStore(m_objIRDOPstStore, kPstStoreName))
        m_objIRDOPstStore.release();
    QString errorText;
    m_iRDOStores.release();
    if (m_IRDOSession) {
        if (!Guarded(
                [&] {
                    // Logoff is called only while the session says it is logged on. An error from
                    // either call is caught by Guarded and logged, and the session is released
                    // either way.
                    if (m_IRDOSession.getProperty(dispid::session::LoggedOn).toBool())
                        m_IRDOSession.invokeMethod(dispid::session::Logoff);
                },
                &errorText))
            m_objLogManager.WriteSessionLog(QStringLiteral("Failed : m_IRDOSession.Logoff with error : ") + errorText);
        m_IRDOSession.release();
    }
    m_objIRDOCurrentFolder.release();
    m_strWorkFolder.clear();
}

bool CFenraOutlookHandler::FlushStores()
{
    const bool mailboxFlushed = FlushStore(m_objIRDODestExchangeMailboxStore, kMailboxStoreName);
    // The PST flush is the left operand, so it runs even when the mailbox flush has failed.
    return FlushStore(m_objIRDOPstStore, kPstStoreName) && mailboxFlushed;
}

bool CFenraOutlookHandler::FlushStore(const DispatchRef &store, const QString &name)
{
    if (!store) {
        // A missing store drops its failure record, so a store set later under that name starts
        // fresh.
        m_flushFailures.remove(name);
        return true;
    }
    QString errorText;
    if (Guarded([&] { store.invokeMethod(dispid::store::Flush); }, &errorText)) {
        if (m_flushFailures.remove(name) > 0)
            m_objLogManager.WriteSessionLog(QStringLiteral("%1.Flush succeeded after it had failed").arg(name));
        return true;
    }
    // A flush tried again that fails as the last one did says nothing new.
    const auto last = m_flushFailures.constFind(name);
    // For example, two failures with the same text write one line; a different text writes again.
    if (last == m_flushFailures.constEnd() || *last != errorText)
        m_objLogManager.WriteSessionLog(QStringLiteral("Failed : %1.Flush with error : %2").arg(name, errorText));
    m_flushFailures.insert(name, errorText);
    return false;
}

void CFenraOutlookHandler::LogRecoveryNote(const DispatchRef &store)
{
    if (!store)
        return;
    QString note, errorText;
    // An error reading the note is logged. An empty note writes nothing.
    if (!Guarded([&] { note = store.getProperty(dispid::store::RecoveryNote).toString(); }, &errorText))
        m_objLogManager.WriteSessionLog(QStringLiteral("Failed : RecoveryNote with error : ") + errorText);
    else if (!note.isEmpty())
        m_objLogManager.WriteSessionLog(note);
}

QString CFenraOutlookHandler::WorkFolder(QString *error)
{
    // The folder is looked up once and cached. An empty result is not cached, so the next call
    // tries again and may set error again.
    if (m_strWorkFolder.isEmpty())
        m_strWorkFolder = GetEngineWorkFolder(error);
    return m_strWorkFolder;
}
