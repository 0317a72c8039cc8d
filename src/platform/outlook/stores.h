#pragma once
// The store collection of a session, its stores (PST files and Exchange
// mailboxes, each a PST file) and the Exchange manage store of a mailbox.

#include "platform/outlook/directory.h"
#include "platform/outlook/dispatch.h"
#include "platform/outlook/member_table.h"
#include "platform/outlook/open_store.h"
#include "platform/outlook/session_state.h"

namespace outlook {

class StoreObject : public TableObject<StoreObject> {
public:
    // kind: dispid::kStoreKindPst, ...; mailbox: set for Exchange stores.
    StoreObject(std::shared_ptr<OpenStore> store, int32_t kind, std::weak_ptr<SessionState> session,
                std::optional<DirectoryMailbox> mailbox = std::nullopt);
    static MemberTable<StoreObject> members();

    const std::shared_ptr<OpenStore> &openStore() const { return m_store; }
    int32_t kind() const { return m_kind; }
    const std::optional<DirectoryMailbox> &mailbox() const { return m_mailbox; }

private:
    std::shared_ptr<OpenStore> m_store;
    int32_t m_kind;
    std::weak_ptr<SessionState> m_session;
    std::optional<DirectoryMailbox> m_mailbox;
};

std::shared_ptr<DispatchObject> makeStores(std::shared_ptr<SessionState> session);

// Opens a mailbox's store (creating its PST file in the site on first use) for a
// session whose account may open it; raises DispatchException otherwise.
std::shared_ptr<StoreObject> openMailboxStore(const std::shared_ptr<SessionState> &session,
                                              const DirectoryMailbox &mailbox, int32_t kind);

} // namespace outlook
