/*
 * Implements the RDOStores collection, the RDOStore objects in it and the RDOExchangeManageStore
 * of a mailbox store, each as a member table of dispatch lambdas. The collection shares the
 * session's state and appends to its ordered store list, handing back an already open store
 * instead of a duplicate. A store and its manage store hold that state only weakly and check that
 * it is still logged on where they need it. PST stores are opened or created from a path. Mailbox
 * stores come from the directory after the session's account is checked against it, and their
 * files must lie inside the directory's site.
 */
#include "platform/outlook/stores.h"

#include "platform/folders/private_folder.h"
#include "platform/outlook/dispids.h"
#include "platform/outlook/entry_ids.h"
#include "platform/outlook/folders.h"
#include "platform/outlook/member_table.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace outlook {
namespace {

// The bit of the CreateStoreEntryID flags that lets the account open a mailbox other than its own;
// storeFromId passes it.
constexpr int32_t kOpenStoreUseAdminPrivilege = 1;

// Throws NotInitialized both when the session state is already destroyed and when it has been
// logged off.
std::shared_ptr<SessionState> liveSession(const std::weak_ptr<SessionState> &weak)
{
    std::shared_ptr<SessionState> session = weak.lock();
    if (!session || !session->loggedOn)
        throw DispatchException(scode::NotInitialized, QStringLiteral("The session is not logged on"));
    return session;
}

// Reads the whole folder tree (the store's check after opening).
void walk(const pst::Folder &folder, int depth)
{
    // The root is depth 0, so a folder more than kMaxFolderDepth levels below it fails the whole
    // walk with CorruptData instead of recursing further.
    if (depth > dispid::kMaxFolderDepth)
        throw OleException(scode::CorruptData, QStringLiteral("The folder tree is deeper than %1 levels").arg(dispid::kMaxFolderDepth));
    // Reads each folder's properties so every folder of the tree is read once; the values are
    // discarded.
    folder.properties();
    for (const pst::Folder &child : folder.children())
        walk(child, depth + 1);
}

// True when path, as far as it exists, lies inside the site folder once every
// symbolic link on the way is followed (a link that leads out of the site, or
// nowhere, does not).
bool staysInside(const QString &site, const QString &path)
{
    // A site folder that does not exist has an empty canonical path, so nothing counts as inside
    // it.
    const QString root = QFileInfo(site).canonicalFilePath();
    if (root.isEmpty())
        return false;
    QString existing = QFileInfo(path).absoluteFilePath();
    // Walks up to the nearest part of the path that exists or is a link. For site "/srv/site" and
    // path "/srv/site/stores/a.pst" with only "/srv/site" existing, it stops at the root itself,
    // which counts as inside. Reaching the top of the file system without a match gives false.
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink()) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return false;
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // A dangling link has no canonical path and fails here. The added slash keeps "/srv/site2"
    // from passing as inside "/srv/site".
    return !canonical.isEmpty() && (canonical == root || canonical.startsWith(root + QLatin1Char('/')));
}

// The server named in a mailbox database's distinguished name
// ".../cn=Configuration/cn=Servers/cn=NAME/cn=Microsoft Private MDB".
QString databaseServer(const QString &storeDN)
{
    static const QString servers = QStringLiteral("/cn=Configuration/cn=Servers/cn=");
    static const QString database = QStringLiteral("/cn=Microsoft Private MDB");
    // Takes the last occurrence of the servers part, and the text must end with the database part,
    // both case-insensitively. ".../cn=Configuration/cn=Servers/cn=EX1/cn=Microsoft Private MDB"
    // gives "EX1".
    const qsizetype at = storeDN.lastIndexOf(servers, -1, Qt::CaseInsensitive);
    if (at < 0 || !storeDN.endsWith(database, Qt::CaseInsensitive))
        return {};
    const qsizetype start = at + servers.size();
    const QString name = storeDN.mid(start, storeDN.size() - database.size() - start);
    // A name holding a slash gives an empty text, as a text of any other form does.
    return name.contains(QLatin1Char('/')) ? QString() : name;
}

// A host counts as known when it is a server of the directory or matches, case-insensitively, the
// name or address of any domain controller.
bool knownHost(const Directory &directory, const QString &host)
{
    if (directory.findServer(host))
        return true;
    for (const DirectoryDomain &d : directory.domains())
        for (const DirectoryDomainController &dc : d.controllers)
            if (dc.name.compare(host, Qt::CaseInsensitive) == 0 || dc.address.compare(host, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

// The mailbox of a store entry identifier of this layer, after the checks that
// Exchange makes: the database's server exists and the account may open it.
const DirectoryMailbox &checkedMailbox(const SessionState &session, const QString &storeDN, const QString &mailboxDN,
                                       int32_t flags)
{
    // The account and directory are set only by an Exchange logon, so a session of PST stores
    // alone cannot open a mailbox.
    if (!session.account || !session.directory)
        throw DispatchException(scode::NoSupport, QStringLiteral("Only an Exchange session can open other mailboxes"));
    const QString server = databaseServer(storeDN);
    if (server.isEmpty())
        throw DispatchException(scode::InvalidArg,
                                QStringLiteral("\"%1\" is not the distinguished name of a mailbox database").arg(storeDN));
    if (!knownHost(*session.directory, server))
        throw DispatchException(scode::NetworkError, QStringLiteral("The server %1 cannot be found").arg(server));
    const DirectoryMailbox *mailbox = session.directory->findMailboxByLegacyDN(mailboxDN);
    if (!mailbox)
        throw DispatchException(scode::NotFound, QStringLiteral("No mailbox has the distinguished name \"%1\"").arg(mailboxDN));
    // A mailbox is the account's own when its account matches the sign-in case-insensitively. Any
    // other mailbox also needs the admin privilege bit: with flags 0, another user's mailbox is
    // refused even when mayOpen allows it.
    const bool own = mailbox->account.compare(session.account->signIn, Qt::CaseInsensitive) == 0;
    if (!session.directory->mayOpen(*session.account, *mailbox) || (!own && !(flags & kOpenStoreUseAdminPrivilege)))
        throw DispatchException(scode::AccessDenied, QStringLiteral("%1 has no right to open the mailbox of %2")
                                                         .arg(session.account->signIn, mailbox->displayName));
    return *mailbox;
}

class ManageStoreObject : public TableObject<ManageStoreObject> {
public:
    explicit ManageStoreObject(std::weak_ptr<SessionState> session) : m_session(std::move(session)) {}
    static MemberTable<ManageStoreObject> members()
    {
        MemberTable<ManageStoreObject> t(QStringLiteral("RDOExchangeManageStore"));
        t.method(dispid::store::CreateStoreEntryID, QStringLiteral("CreateStoreEntryID"), 2, 3,
                 [](ManageStoreObject &self, const Args &a) {
                     const std::shared_ptr<SessionState> session = liveSession(self.m_session);
                     const QString storeDN = a.string(0);
                     const QString mailboxDN = a.string(1);
                     const int32_t flags = a.has(2) ? a.int32(2) : 0;
                     // Throws on any failed check with the caller's flags; only then is the
                     // identifier built from the two names as given. No store is opened.
                     checkedMailbox(*session, storeDN, mailboxDN, flags);
                     StoreEntryId id;
                     id.kind = StoreEntryId::Mailbox;
                     id.storeDN = storeDN;
                     id.mailboxDN = mailboxDN;
                     return Variant(encodeStoreEntryId(id));
                 });
        return t;
    }

private:
    std::weak_ptr<SessionState> m_session;
};

class StoresObject : public TableObject<StoresObject> {
public:
    // Holds the state through a shared pointer, so the state outlives a Logoff for this
    // collection, which then sees loggedOn false.
    explicit StoresObject(std::shared_ptr<SessionState> session) : m_session(std::move(session)) {}
    static MemberTable<StoresObject> members()
    {
        MemberTable<StoresObject> t(QStringLiteral("RDOStores"));
        t.get(dispid::stores::Count, QStringLiteral("Count"),
              [](StoresObject &self, const Args &) { return Variant(int(self.session().stores.size())); })
            .method(dispid::stores::Item, QStringLiteral("Item"), 1, 2, [](StoresObject &self, const Args &a) {
                const SessionState &s = self.session();
                const int32_t index = a.int32(0);
                // The second argument is converted and dropped; the index is bounded by
                // checkedIndex against the store count.
                if (a.has(1))
                    a.int32(1);
                return Variant(s.stores[checkedIndex(index, s.stores.size(), QStringLiteral("Store"))]);
            })
            .get(dispid::stores::DefaultStore, QStringLiteral("DefaultStore"), [](StoresObject &self, const Args &) {
                const SessionState &s = self.session();
                // A profile whose services opened no store leaves no default store.
                if (!s.defaultStore)
                    throw DispatchException(scode::NotFound, QStringLiteral("The session has no default store"));
                return Variant(s.defaultStore);
            })
            .method(dispid::stores::AddPSTStore, QStringLiteral("AddPSTStore"), 1, 3, [](StoresObject &self, const Args &a) {
                // With format 1, no password and encryption 0, no reason against a new file is
                // given.
                return self.addPst(a.string(0), a.has(1) ? a.int32(1) : 1, a.has(2) ? a.string(2) : QString(), {}, 0);
            })
            .method(dispid::stores::AddPstStoreWithPassword, QStringLiteral("AddPstStoreWithPassword"), 1, 6,
                    [](StoresObject &self, const Args &a) {
                        // Argument 4 is converted as a boolean and dropped; the password is
                        // argument 3 and the encryption argument 5.
                        if (a.has(4))
                            a.boolean(4);
                        return self.addPst(a.string(0), a.has(1) ? a.int32(1) : 1, a.has(2) ? a.string(2) : QString(),
                                           a.has(3) ? a.string(3) : QString(), a.has(5) ? a.int32(5) : 0);
                    })
            .method(dispid::stores::GetStoreFromID, QStringLiteral("GetStoreFromID"), 1, 2,
                    [](StoresObject &self, const Args &a) {
                        if (a.has(1))
                            a.int32(1);
                        return self.storeFromId(a.string(0));
                    })
            .method(dispid::stores::GetSharedMailbox, QStringLiteral("GetSharedMailbox"), 1, 1,
                    [](StoresObject &self, const Args &a) { return self.sharedMailbox(a.string(0)); });
        return t;
    }

private:
    SessionState &session()
    {
        // The state itself cannot be gone, since this object holds it; only a Logoff makes this
        // throw.
        if (!m_session->loggedOn)
            throw DispatchException(scode::NotInitialized, QStringLiteral("The session is not logged on"));
        return *m_session;
    }

    Variant adopt(const std::shared_ptr<StoreObject> &store)
    {
        // Two store objects are the same store when they wrap the very same OpenStore object. In
        // that case the one already in the session is returned and the new one dropped, so the
        // list never holds it twice.
        for (const auto &existing : m_session->stores)
            if (existing->openStore() == store->openStore())
                return Variant(existing);
        // A new store is appended, and it becomes the default only when the session had none.
        m_session->addStore(store);
        return Variant(store);
    }

    // Opens the PST file as a store of the session, creating a new Unicode file
    // when there is none; an existing file is never replaced.
    Variant addPst(const QString &path, int32_t format, const QString &displayName, const QString &password, int32_t encryption)
    {
        // Called only for its check that the session is still logged on.
        session();
        if (path.trimmed().isEmpty())
            throw DispatchException(scode::InvalidArg, QStringLiteral("A data file needs a path"));
        QString whyNotNew;
        // whyNotNew names why no new file may be made for these settings: ANSI format 3, a
        // password, or encryption 2. Empty, it allows one.
        if (format == 3)
            whyNotNew = QStringLiteral("ANSI Outlook data files cannot be created");
        else if (!password.isEmpty())
            whyNotNew = QStringLiteral("Password-protected Outlook data files cannot be created");
        else if (encryption == 2)
            whyNotNew = QStringLiteral("Outlook data files with high encryption cannot be created");
        // Without a display name, the file name less its last extension is used:
        // "/data/old.mail.pst" gives "old.mail".
        const QString name = displayName.isEmpty() ? QFileInfo(path).completeBaseName() : displayName;
        // Encryption 1 maps to the permute method, and every other value to none.
        const auto store = OpenStore::openOrCreatePst(path, name, encryption == 1 ? pst::CryptMethod::Permute : pst::CryptMethod::None,
                                                      whyNotNew);
        return adopt(std::make_shared<StoreObject>(store, dispid::kStoreKindPst, m_session));
    }

    Variant storeFromId(const QString &hex)
    {
        const SessionState &s = session();
        const std::optional<StoreEntryId> id = decodeStoreEntryId(hex);
        // The message quotes at most the first 80 characters of the given text.
        if (!id)
            throw DispatchException(scode::UnknownEntryId, QStringLiteral("\"%1\" is not a store entry identifier").arg(hex.left(80)));
        if (id->kind == StoreEntryId::Pst) {
            // A PST store already in the session is matched by exact path text before any file is
            // opened; otherwise the file is opened without being created.
            for (const auto &existing : s.stores)
                if (existing->openStore()->path() == id->path)
                    return Variant(existing);
            return adopt(std::make_shared<StoreObject>(OpenStore::openPst(id->path), dispid::kStoreKindPst, m_session));
        }
        // Passes the admin privilege bit, so any mailbox the directory lets the account open is
        // accepted, whether its own or not.
        const DirectoryMailbox &mailbox = checkedMailbox(s, id->storeDN, id->mailboxDN, 1);
        return adopt(openMailboxStore(m_session, mailbox, dispid::kStoreKindOtherMailbox));
    }

    Variant sharedMailbox(const QString &name)
    {
        const SessionState &s = session();
        if (!s.account || !s.directory)
            throw DispatchException(scode::NoSupport, QStringLiteral("Only an Exchange session can open other mailboxes"));
        // Here the mailbox is found by name and needs only mayOpen, with no own-or-admin
        // distinction.
        const DirectoryMailbox *mailbox = s.directory->findMailbox(name);
        if (!mailbox)
            throw DispatchException(scode::NotFound, QStringLiteral("No mailbox is named \"%1\"").arg(name));
        if (!s.directory->mayOpen(*s.account, *mailbox))
            throw DispatchException(scode::AccessDenied, QStringLiteral("%1 has no right to open the mailbox of %2")
                                                             .arg(s.account->signIn, mailbox->displayName));
        return adopt(openMailboxStore(m_session, *mailbox, dispid::kStoreKindOtherMailbox));
    }

    std::shared_ptr<SessionState> m_session;
};

} // namespace

// m_mailbox is set only for mailbox stores; it decides the EntryID form and whether
// ExchangeManageStore is offered.
StoreObject::StoreObject(std::shared_ptr<OpenStore> store, int32_t kind, std::weak_ptr<SessionState> session,
                         std::optional<DirectoryMailbox> mailbox)
    : m_store(std::move(store)), m_kind(kind), m_session(std::move(session)), m_mailbox(std::move(mailbox))
{
}

MemberTable<StoreObject> StoreObject::members()
{
    MemberTable<StoreObject> t(QStringLiteral("RDOStore"));
    t.method(dispid::store::Flush, QStringLiteral("Flush"), 0, 0, [](StoreObject &self, const Args &) {
         self.m_store->flush();
         return Variant();
     })
        .get(dispid::store::Name, QStringLiteral("Name"),
             [](StoreObject &self, const Args &) { return Variant(QString::fromStdU16String(self.m_store->pst().displayName())); })
        .put(dispid::store::Name, QStringLiteral("Name"), [](StoreObject &self, const Args &, const Variant &v) {
            const QString name = v.toString();
            // A blank or whitespace-only name is refused; any other name replaces the PST's
            // display name as given.
            if (name.trimmed().isEmpty())
                throw DispatchException(scode::InvalidArg, QStringLiteral("A store needs a name"));
            self.m_store->pst().setDisplayName(name.toStdU16String());
        })
        .get(dispid::store::StoreKind, QStringLiteral("StoreKind"), [](StoreObject &self, const Args &) { return Variant(self.m_kind); })
        .get(dispid::store::RecoveryNote, QStringLiteral("RecoveryNote"),
             [](StoreObject &self, const Args &) { return Variant(self.m_store->recoveryNote()); })
        .method(dispid::store::Validate, QStringLiteral("Validate"), 0, 0, [](StoreObject &self, const Args &) {
            // Starts from the PST's rootFolder() at depth 0, not from the IPM subtree that
            // RootFolder returns.
            walk(self.m_store->pst().rootFolder(), 0);
            return Variant();
        })
        .get(dispid::store::EntryID, QStringLiteral("EntryID"), [](StoreObject &self, const Args &) {
            StoreEntryId id;
            if (self.m_mailbox) {
                id.kind = StoreEntryId::Mailbox;
                // Builds the database name in the form databaseServer parses, so reading it back
                // yields the mailbox's server as long as that name holds no slash.
                id.storeDN = self.m_mailbox->legacyDN + QStringLiteral("/cn=Configuration/cn=Servers/cn=")
                    + self.m_mailbox->server + QStringLiteral("/cn=Microsoft Private MDB");
                id.mailboxDN = self.m_mailbox->legacyDN;
            } else {
                // Any other store is identified by its file path, which storeFromId matches
                // exactly against the open stores.
                id.path = self.m_store->path();
            }
            return Variant(encodeStoreEntryId(id));
        })
        .get(dispid::store::RootFolder, QStringLiteral("RootFolder"), [](StoreObject &self, const Args &) {
            // The folder view starts at the PST's IPM subtree, found by its node id.
            return Variant(makeFolder(self.m_store, self.m_store->pst().ipmSubtree().nid()));
        })
        .get(dispid::store::ExchangeManageStore, QStringLiteral("ExchangeManageStore"), [](StoreObject &self, const Args &) {
            // Offered only for a store built with a mailbox, and only while the session is logged
            // on; the manage store keeps just a weak reference to the session.
            if (!self.m_mailbox)
                throw DispatchException(scode::NoSupport, QStringLiteral("Only an Exchange mailbox store has an Exchange manage store"));
            liveSession(self.m_session);
            return Variant(std::make_shared<ManageStoreObject>(self.m_session));
        });
    return t;
}

std::shared_ptr<DispatchObject> makeStores(std::shared_ptr<SessionState> session)
{
    return std::make_shared<StoresObject>(std::move(session));
}

std::shared_ptr<StoreObject> openMailboxStore(const std::shared_ptr<SessionState> &session, const DirectoryMailbox &mailbox,
                                              int32_t kind)
{
    // A session without a directory, or a store path that resolves outside the site, is refused
    // before any folder is created.
    if (!session->directory || !staysInside(session->directory->site(), mailbox.storePath))
        throw DispatchException(scode::AccessDenied, QStringLiteral("The store of the mailbox of %1 (\"%2\") lies outside the site")
                                                         .arg(mailbox.displayName, mailbox.storePath));
    QFileInfo info(mailbox.storePath);
    QString error;
    // Creates any missing folders on the way to the store file, so a mailbox's store can be
    // created on its first open.
    if (!ferry::makeMissingFolders(info.absolutePath(), &error))
        throw OleException(scode::DiskError,
                           QStringLiteral("The store folder of the mailbox of %1 cannot be created: %2").arg(mailbox.displayName, error));
    // Opens the mailbox's file or creates it, named "Mailbox - " followed by the mailbox's display
    // name; the StoreObject keeps its own copy of the mailbox.
    const auto store = OpenStore::openOrCreateMailbox(mailbox.storePath, QStringLiteral("Mailbox - ") + mailbox.displayName);
    return std::make_shared<StoreObject>(store, kind, session, mailbox);
}

} // namespace outlook
