#include "engine/outlook_handler.h"

#include "engine/engine_folders.h"
#include "engine/error_text.h"
#include "platform/outlook/dispids.h"

using namespace outlook;

CFenraOutlookHandler::~CFenraOutlookHandler()
{
    ReleaseObjects();
}

void CFenraOutlookHandler::ReleaseObjects()
{
    m_objIRDODestExchangeMailboxStore.release();
    m_objRDODestinationExchangeManageStore.release();
    QString errorText;
    if (m_objIRDOPstStore) {
        // Every item is committed already; the store's method 6 brings the
        // commits to disk before the file is let go. A store that refuses it is
        // kept until the handler ends, as its file may still be in use.
        if (Guarded([&] { m_objIRDOPstStore.invokeMethod(dispid::store::Flush); }, &errorText))
            m_objIRDOPstStore.release();
        else
            m_objLogManager.WriteSessionLog(QStringLiteral("Failed : m_objIRDOPstStore.Flush with error : ") + errorText);
    }
    m_iRDOStores.release();
    if (m_IRDOSession) {
        if (!Guarded(
                [&] {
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

QString CFenraOutlookHandler::WorkFolder(QString *error)
{
    if (m_strWorkFolder.isEmpty())
        m_strWorkFolder = GetEngineWorkFolder(error);
    return m_strWorkFolder;
}
