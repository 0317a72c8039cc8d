#include "engine/error_text.h"
#include "engine/outlook_handler.h"
#include "platform/outlook/dispids.h"

using namespace outlook;

namespace {

// MAPI store-open flags.
constexpr int kMdbNoDialog = 0x1;
constexpr int kMapiBestAccess = 0x10;
constexpr int kMdbTemporary = 0x20;
constexpr int kMdbNoMail = 0x80;
constexpr int kMdbOnline = 0x100;
constexpr int kStoreItemFlags = kMdbOnline | kMapiBestAccess;
constexpr int kTargetStoreFlags = kMdbNoDialog | kMapiBestAccess | kMdbTemporary | kMdbNoMail | kMdbOnline;
// OPENSTORE_USE_ADMIN_PRIVILEGE | OPENSTORE_TAKE_OWNERSHIP
constexpr int kAdminPrivilegeFlags = 0x1 | 0x8;

// The store kind of the primary Exchange mailbox.
constexpr int kPrimaryMailboxKind = 3;

const QString kNoTargetStoreText = QStringLiteral("Default store on Target for mailbox could not found");

// The number of stores in the collection; 0 when it cannot be read.
int storeCount(const DispatchRef &stores)
{
    int count = 0;
    if (stores)
        Guarded([&] { count = stores.getProperty(dispid::stores::Count).toInt32(); });
    return count;
}

DispatchRef storeAt(const DispatchRef &stores, int index, QString &errorText)
{
    DispatchRef store;
    Guarded([&] { store = stores.invokeMethod(dispid::stores::Item, { index, kStoreItemFlags }).toDispatch(); },
            &errorText);
    return store;
}

// The manage store of a primary mailbox store into manageStore; false with the
// reason when the store has none.
bool takeManageStore(const DispatchRef &store, DispatchRef &manageStore, QString &errorText)
{
    errorText.clear();
    return Guarded([&] { manageStore = store.getProperty(dispid::store::ExchangeManageStore).toDispatch(); },
                   &errorText);
}

// The distinguished name of the mailbox database of a server (or of the name
// the second try puts in its place).
QString storeDistinguishedName(const QString &target, const QString &server)
{
    return target + QStringLiteral("/CN=Configuration/CN=Servers/CN=") + server
        + QStringLiteral("/CN=Microsoft Private MDB");
}

// A mailbox's LegacyDN starts with "/o="; an Office 365 mailbox, which has
// none, is named by its sign-in ID, an address.
bool IsMailboxAddress(const QString &target)
{
    return !target.startsWith(u'/') && target.contains(u'@');
}

// The mailbox of the LegacyDN through an entry identifier of the manage store,
// asked for with administrative privilege: first with the database of the
// server, else with the database the second host would have. Empty on failure,
// with the reason in errorText: the first attempt's, which asked for the real
// database (the second host is only a guess, whose failure hides the cause).
DispatchRef OpenMailboxByEntryId(const DispatchRef &manageStore, const DispatchRef &stores, const QString &legacyDN,
                                 const QStringList &databaseHosts, QString &errorText)
{
    QString entryId;
    QString firstError;
    for (const QString &host : databaseHosts) {
        QString attemptError;
        Guarded(
            [&] {
                entryId = manageStore
                              .invokeMethod(dispid::store::CreateStoreEntryID,
                                            { storeDistinguishedName(legacyDN, host), legacyDN, kAdminPrivilegeFlags })
                              .toString();
            },
            &attemptError);
        if (!entryId.isEmpty())
            break;
        if (firstError.isEmpty())
            firstError = attemptError;
    }
    DispatchRef store;
    if (entryId.isEmpty()) {
        errorText = firstError;
        return store;
    }
    auto open = [&](int flags) {
        return Guarded(
            [&] { store = stores.invokeMethod(dispid::stores::GetStoreFromID, { entryId, flags }).toDispatch(); },
            &errorText);
    };
    if (!open(kTargetStoreFlags)) {
        store.release();
        open(kTargetStoreFlags & ~kMdbOnline);
    }
    return store;
}

// The mailbox of the address, when the logged-on account owns it or
// administers its server. Empty on failure, with the reason in errorText.
DispatchRef OpenMailboxByAddress(const DispatchRef &stores, const QString &address, QString &errorText)
{
    DispatchRef store;
    Guarded([&] { store = stores.invokeMethod(dispid::stores::GetSharedMailbox, { address }).toDispatch(); },
            &errorText);
    return store;
}

} // namespace

bool CFenraOutlookHandler::FindSessionManageStore(QString &errorText)
{
    m_objRDODestinationExchangeManageStore.release();
    const int count = storeCount(m_iRDOStores);
    for (int i = 1; i <= count; ++i) {
        errorText.clear();
        const DispatchRef store = storeAt(m_iRDOStores, i, errorText);
        if (!store)
            continue;
        int kind = 0;
        if (!Guarded([&] { kind = store.getProperty(dispid::store::StoreKind).toInt32(); }, &errorText))
            continue;
        if (kind == kPrimaryMailboxKind)
            return takeManageStore(store, m_objRDODestinationExchangeManageStore, errorText);
    }
    return false;
}

bool CFenraOutlookHandler::FindDestinationManageStore(QString &errorText)
{
    if (m_iRDOStores)
        m_objIRDODestinationStore = m_iRDOStores;
    m_objRDODestinationExchangeManageStore.release();
    const int count = storeCount(m_objIRDODestinationStore);
    for (int i = 1; i <= count; ++i) {
        errorText.clear();
        m_objIRDODestExchangeMailboxStore = storeAt(m_objIRDODestinationStore, i, errorText);
        int kind = 0;
        if (m_objIRDODestExchangeMailboxStore
            && Guarded([&] { kind = m_objIRDODestExchangeMailboxStore.getProperty(dispid::store::StoreKind).toInt32(); },
                       &errorText)
            && kind == kPrimaryMailboxKind)
            return takeManageStore(m_objIRDODestExchangeMailboxStore, m_objRDODestinationExchangeManageStore,
                                   errorText);
        m_objIRDODestExchangeMailboxStore.release();
    }
    return false;
}

bool CFenraOutlookHandler::OpenTargetMailboxStore(QString &errorText)
{
    if (!m_objRDODestinationExchangeManageStore)
        FindDestinationManageStore(errorText);
    // The search leaves the logged-on account's own mailbox open; only the
    // target found below may stay, so no item reaches another mailbox.
    m_objIRDODestExchangeMailboxStore.release();
    if (!m_objRDODestinationExchangeManageStore) {
        if (errorText.isEmpty())
            errorText = QStringLiteral("The Outlook session holds no Exchange mailbox store");
        return false;
    }
    if (m_iRDOStores)
        m_objIRDODestinationStore = m_iRDOStores;

    if (m_objIRDODestinationStore) {
        m_objIRDODestExchangeMailboxStore =
            IsMailboxAddress(m_strTargetMailbox)
                ? OpenMailboxByAddress(m_objIRDODestinationStore, m_strTargetMailbox, errorText)
                : OpenMailboxByEntryId(m_objRDODestinationExchangeManageStore, m_objIRDODestinationStore,
                                       m_strTargetMailbox, { m_strExchangeServer, m_strUserName }, errorText);
        if (m_objIRDODestExchangeMailboxStore
            && Guarded([&] { m_objIRDODestExchangeMailboxStore.getProperty(dispid::store::Name).toString(); }, &errorText)) {
            LogRecoveryNote(m_objIRDODestExchangeMailboxStore);
            return true;
        }
    }
    if (errorText.isEmpty())
        errorText = kNoTargetStoreText;
    m_objIRDODestExchangeMailboxStore.release();
    return false;
}
