/*
 * Implements the RDOSession dispatch object: a member table maps each dispatch id to a getter,
 * setter or method lambda over one SessionObject. Logon reads the profile store, picks a profile
 * and builds a fresh SessionState, opening a store for each PST service and, for an Exchange
 * service, authenticating and opening the mailbox store. The state is kept only once all of that
 * has succeeded. The Stores collection and each store share that state, so Logoff clears its
 * loggedOn flag to make them all refuse further calls, then drops the session's own reference.
 */
#include "platform/outlook/session.h"

#include "platform/outlook/credentials.h"
#include "platform/outlook/dispids.h"
#include "platform/outlook/member_table.h"
#include "platform/outlook/profile_store.h"
#include "platform/outlook/stores.h"

#include <span>

namespace outlook {
namespace {

// Reported by OutlookVersion when the directory cannot be loaded or names no Outlook version.
const QString kDefaultOutlookVersion = QStringLiteral("16.0.0.0");

// The first of these tags that the service's section or one of its providers' holds.
QString sectionText(const ServiceRecord &service, std::span<const int> tags)
{
    // Tags are tried in the order given, and for each tag the service's own section comes before
    // its providers'. So an earlier tag held only by a provider beats a later tag in the service
    // section. A present but empty text counts as absent, and when nothing matches the result is
    // empty.
    for (const uint32_t tag : tags) {
        if (service.section.contains(tag) && !service.section.value(tag).toString().isEmpty())
            return service.section.value(tag).toString();
        for (const ProviderRecord &p : service.providers)
            if (p.section.contains(tag) && !p.section.value(tag).toString().isEmpty())
                return p.section.value(tag).toString();
    }
    return {};
}

// The three connection flags and ParentWindow are only stored and handed back by their own
// members. m_state is null before a logon and after a Logoff.
class SessionObject : public TableObject<SessionObject> {
public:
    static MemberTable<SessionObject> members()
    {
        MemberTable<SessionObject> t(QStringLiteral("RDOSession"));
        // Never throws: false with no state as well as after a logoff.
        t.get(dispid::session::LoggedOn, QStringLiteral("LoggedOn"),
              [](SessionObject &self, const Args &) { return Variant(self.m_state && self.m_state->loggedOn); })
            .method(dispid::session::Logon, QStringLiteral("Logon"), 0, 6, [](SessionObject &self, const Args &a) {
                // Arguments 2, 3 and 5 are converted as booleans and their values dropped; only
                // the profile name in argument 0 reaches the logon.
                for (size_t i = 2; i < 4; ++i)
                    if (a.has(i))
                        a.boolean(i);
                if (a.has(5))
                    a.boolean(5);
                // A missing profile name is passed as an empty text, which logon reads as the
                // first profile of the store.
                self.logon(a.has(0) ? a.string(0) : QString());
                return Variant();
            })
            .get(dispid::session::Stores, QStringLiteral("Stores"), [](SessionObject &self, const Args &) {
                // The collection gets the shared state itself, so it sees a later Logoff through
                // the loggedOn flag.
                return Variant(makeStores(self.loggedOnState()));
            })
            .method(dispid::session::Logoff, QStringLiteral("Logoff"), 0, 0, [](SessionObject &self, const Args &) {
                // The flag is cleared before the pointer is dropped because the Stores collection
                // and the stores keep the state alive, and only the flag tells them the session
                // has ended. A Logoff with no logon does nothing.
                if (self.m_state)
                    self.m_state->loggedOn = false;
                self.m_state.reset();
                return Variant();
            })
            .get(dispid::session::ExchangeMailboxServerVersion, QStringLiteral("ExchangeMailboxServerVersion"),
                 [](SessionObject &self, const Args &) {
                     // Needs a logon, but yields an empty text instead of failing when the logon
                     // was not through Exchange (no directory) or the default store is no mailbox
                     // store.
                     const auto state = self.loggedOnState();
                     if (!state->directory || !state->defaultStore || !state->defaultStore->mailbox())
                         return Variant(QString());
                     const DirectoryServer *server = state->directory->findServer(state->defaultStore->mailbox()->server);
                     return Variant(server ? server->version : QString());
                 })
            .get(dispid::session::OutlookVersion, QStringLiteral("OutlookVersion"), [](SessionObject &, const Args &) {
                // Needs no logon: the directory is loaded anew on each read, its load error is
                // discarded, and the default version stands in.
                QString error;
                const auto directory = Directory::load(&error);
                return Variant(directory && !directory->outlookVersion().isEmpty() ? directory->outlookVersion()
                                                                                    : kDefaultOutlookVersion);
            })
            .get(dispid::session::ProfileName, QStringLiteral("ProfileName"),
                 [](SessionObject &self, const Args &) { return Variant(self.loggedOnState()->profileName); });
        // Registers a getter and a setter for one bool member through a pointer to member; the
        // setter stores the value's toBool(). It captures t by reference, so it is used only while
        // members() builds the table.
        auto flag = [&t](DispId id, const char *name, bool SessionObject::*member) {
            t.get(id, QLatin1String(name), [member](SessionObject &self, const Args &) { return Variant(self.*member); })
                .put(id, QLatin1String(name), [member](SessionObject &self, const Args &, const Variant &v) { self.*member = v.toBool(); });
        };
        flag(dispid::session::ConnectIgnoreNoPF, "ConnectIgnoreNoPF", &SessionObject::m_ignoreNoPF);
        flag(dispid::session::ConnectEncryptData, "ConnectEncryptData", &SessionObject::m_encryptData);
        flag(dispid::session::AllowLogonPrompts, "AllowLogonPrompts", &SessionObject::m_allowPrompts);
        t.get(dispid::session::ParentWindow, QStringLiteral("ParentWindow"),
              [](SessionObject &self, const Args &) { return self.m_parentWindow; })
            .put(dispid::session::ParentWindow, QStringLiteral("ParentWindow"),
                 [](SessionObject &self, const Args &, const Variant &v) {
                     // The conversion to a 64-bit integer is only a check whose result is dropped;
                     // the Variant itself is stored and returned unchanged, and is empty until
                     // set.
                     v.toInt64();
                     self.m_parentWindow = v;
                 });
        return t;
    }

private:
    // Throws NotInitialized both before the first Logon and after Logoff.
    std::shared_ptr<SessionState> loggedOnState() const
    {
        if (!m_state || !m_state->loggedOn)
            throw DispatchException(scode::NotInitialized, QStringLiteral("The session is not logged on"));
        return m_state;
    }

    void logon(const QString &profileName)
    {
        // A second Logon fails with Collision instead of replacing the live state; after Logoff a
        // new logon is allowed.
        if (m_state && m_state->loggedOn)
            throw DispatchException(scode::Collision, QStringLiteral("The session is already logged on"));
        QList<ProfileRecord> profiles;
        QString error;
        if (!ProfileStore::read(&profiles, &error))
            throw OleException(scode::DiskError, error);
        std::optional<ProfileRecord> profile;
        // With no name the first profile read is used, so an empty profile store gives "There is
        // no Outlook profile".
        if (profileName.isEmpty()) {
            if (!profiles.isEmpty())
                profile = profiles.first();
        } else {
            profile = ProfileStore::find(profiles, profileName);
        }
        if (!profile)
            throw DispatchException(scode::NotFound, profileName.isEmpty()
                                                         ? QStringLiteral("There is no Outlook profile")
                                                         : QStringLiteral("The Outlook profile \"%1\" does not exist").arg(profileName));
        auto state = std::make_shared<SessionState>();
        state->loggedOn = true; // the stores check it while the logon adds them
        state->profileName = profile->name;
        // Services other than PST and Exchange are passed over, and a PST service naming no path
        // is skipped without error. Any exception thrown in this loop leaves m_state as it was, so
        // a failed logon leaves the session not logged on.
        for (const ServiceRecord &service : profile->services) {
            if (service.serviceName.compare(QLatin1String("MSPST MS"), Qt::CaseInsensitive) == 0) {
                const QString path = sectionText(service, profile_tag::PstPath);
                if (!path.isEmpty())
                    state->addStore(std::make_shared<StoreObject>(OpenStore::openOrCreatePst(path, service.displayName),
                                                                  dispid::kStoreKindPst, state));
            } else if (service.serviceName.compare(QLatin1String("MSEMS"), Qt::CaseInsensitive) == 0) {
                exchangeLogon(*state, state, service);
            }
        }
        m_state = state;
    }

    // The Exchange service of the profile: the process's credentials must
    // authenticate through the service's server, and the account must be allowed
    // to open the service's mailbox, which becomes the primary mailbox store.
    void exchangeLogon(SessionState &state, const std::shared_ptr<SessionState> &shared, const ServiceRecord &service)
    {
        const QString host = sectionText(service, profile_tag::ExchangeServer);
        const QString mailboxName = sectionText(service, profile_tag::ExchangeMailbox);
        if (host.isEmpty() || mailboxName.isEmpty())
            throw DispatchException(scode::LogonFailed,
                                    QStringLiteral("The Microsoft Exchange service of the profile names no server or no mailbox"));
        const std::optional<NetworkCredentials> credentials = networkCredentials();
        if (!credentials || credentials->user.isEmpty())
            throw DispatchException(scode::LogonFailed,
                                    QStringLiteral("No credentials were handed to this program for the Exchange logon"));
        QString error;
        std::shared_ptr<const Directory> directory = Directory::load(&error);
        if (!directory)
            throw DispatchException(scode::NetworkError, error);
        // A bare user name is qualified with the domain. For example, domain "CORP" and user "jo"
        // give "CORP\jo", while a name already holding '@' or '\' stays as given.
        QString user = credentials->user;
        if (!credentials->domain.isEmpty() && !user.contains(QLatin1Char('@')) && !user.contains(QLatin1Char('\\')))
            user = credentials->domain + QLatin1Char('\\') + user;
        const CredentialCheck check = directory->checkCredentials(host, user, credentials->password);
        // A rejection maps to LogonFailed, and any other status that is not Accepted maps to
        // NetworkError, both carrying the check's message.
        if (check.status != CredentialCheck::Accepted)
            throw DispatchException(check.status == CredentialCheck::Rejected ? scode::LogonFailed : scode::NetworkError,
                                    check.message);
        const DirectoryMailbox *mailbox = directory->findMailbox(mailboxName);
        if (!mailbox)
            throw DispatchException(scode::NotFound, QStringLiteral("No mailbox is named \"%1\"").arg(mailboxName));
        if (!directory->mayOpen(*check.account, *mailbox))
            throw DispatchException(scode::AccessDenied, QStringLiteral("%1 has no right to open the mailbox of %2")
                                                             .arg(check.account->signIn, mailbox->displayName));
        // The account and directory must be set before openMailboxStore, which refuses the store
        // unless the state has a directory and the store path lies in its site.
        state.account = *check.account;
        state.directory = directory;
        const auto store = openMailboxStore(shared, *mailbox, dispid::kStoreKindPrimaryMailbox);
        // The mailbox store goes first and becomes the default even when a PST service listed
        // earlier already made its store the default.
        state.stores.insert(state.stores.begin(), store);
        state.defaultStore = store;
    }

    std::shared_ptr<SessionState> m_state;
    bool m_ignoreNoPF = false;
    bool m_encryptData = false;
    bool m_allowPrompts = true;
    Variant m_parentWindow;
};

} // namespace

// Each call makes a new session that is not logged on.
std::shared_ptr<DispatchObject> makeSession() { return std::make_shared<SessionObject>(); }

} // namespace outlook
