/*
 * Builds the site's Exchange and Office 365 directory from site.json and answers lookups and
 * credential checks against it. load() finds the site folder, reads site.json under a size bound
 * and checks its shape, then passes the "exchange" object to fromJson. fromJson fills domains,
 * accounts, servers and mailboxes in that order, so each mailbox can name a server that is already
 * read, and then adds an optional tenant as one more server with its own accounts and mailboxes.
 * Lookups hand out pointers into the Directory's lists, which stay valid while the shared
 * Directory lives. Every name comparison ignores case.
 */
#include "platform/outlook/directory.h"

#include "platform/outlook/password_hash.h"
#include "platform/outlook/site_file_shape.h"

#include "platform/folders/work_file.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace outlook {
namespace {

// Every name, address and sign-in match in this file goes through this case-insensitive
// comparison.
bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A missing key or a value that is not a string gives an empty string, so absent fields read as
// empty.
QString text(const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toString(); }

// A missing key or a value that is not an array gives an empty list; elements that are not strings
// become empty strings.
QStringList texts(const QJsonObject &o, const char *key)
{
    QStringList out;
    for (const QJsonValue &v : o.value(QLatin1String(key)).toArray())
        out << v.toString();
    return out;
}

QString domainOf(const QString &signIn) { return signIn.mid(signIn.lastIndexOf(QLatin1Char('@')) + 1); }

// A store path of the site: relative, plain levels, inside the site.
bool storePath(const QString &site, const QString &relative, QString *absolute)
{
    // Empty, absolute and backslash paths are refused before any level is looked at.
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char('\\')))
        return false;
    // Each level must be a plain name: "stores/ann.pst" becomes "<site>/stores/ann.pst", while
    // "../x.pst", "a//b.pst" or "a/" are refused because a level is "..", or empty.
    for (const QString &level : relative.split(QLatin1Char('/')))
        if (level.isEmpty() || level == QLatin1String(".") || level == QLatin1String(".."))
            return false;
    *absolute = QDir(site).absolutePath() + QLatin1Char('/') + relative;
    return true;
}

// Builds one account record; office365 marks a tenant account, which checkCredentials keeps apart
// from domain accounts.
DirectoryAccount account(const QJsonObject &o, bool office365)
{
    DirectoryAccount a;
    a.signIn = text(o, "signIn");
    a.samAccountName = text(o, "samAccountName");
    if (a.samAccountName.isEmpty())
        a.samAccountName = a.signIn.left(a.signIn.indexOf(QLatin1Char('@')));
    a.displayName = text(o, "displayName");
    a.distinguishedName = text(o, "distinguishedName");
    a.domain = domainOf(a.signIn);
    // The "password" object is kept whole and handed to the password_hash functions when
    // credentials are checked.
    a.passwordHash = o.value(QStringLiteral("password")).toObject();
    a.office365 = office365;
    return a;
}

} // namespace

QString siteFolder()
{
    // A relative FERRYMAIL_SITE is made absolute against the current directory, so later store
    // paths do not depend on it changing.
    const QString configured = qEnvironmentVariable("FERRYMAIL_SITE");
    if (!configured.isEmpty())
        return QDir(configured).absolutePath();
    // FERRY_BUNDLED_SITE is fixed when the program is built.
    return QStringLiteral(FERRY_BUNDLED_SITE);
}

// error must not be null: every failure writes it. A null result always comes with a reason.
std::shared_ptr<const Directory> Directory::load(QString *error, bool *siteFileMissing)
{
    const QString site = siteFolder();
    const QString path = site + QStringLiteral("/site.json");
    // Read as a work file: a FIFO, a device, a link or a file past the bound
    // under the name is refused at once, never waited for or read on and on.
    ferry::WorkFileError failure;
    const std::optional<QByteArray> bytes = ferry::readWorkFile(path, &failure, kSiteFileSizeLimit);
    // Missing is reported only when the read failed for that reason, so a caller can tell a site
    // with no site.json from a broken one.
    if (siteFileMissing)
        *siteFileMissing = !bytes && failure.missing;
    if (!bytes) {
        *error = QStringLiteral("The site file cannot be read: %1").arg(failure.reason);
        return nullptr;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &parse);
    // The top level must be a JSON object; an array or a scalar is refused like a parse error.
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("The site file \"%1\" is not valid JSON").arg(path);
        return nullptr;
    }
    const QJsonObject root = doc.object();
    // The shape is checked before fromJson sees anything, so fromJson only has to catch faults of
    // the directory's content.
    if (const QString fault = siteFileShapeFault(root); !fault.isEmpty()) {
        *error = QStringLiteral("The site file \"%1\" cannot be used: %2").arg(path, fault);
        return nullptr;
    }
    // A missing "outlook" object or "version" gives an empty version, not a failure.
    std::shared_ptr<const Directory> directory =
        fromJson(root.value(QStringLiteral("exchange")).toObject(), site,
                 root.value(QStringLiteral("outlook")).toObject().value(QStringLiteral("version")).toString(), error);
    // fromJson's reason is wrapped with the file's path, so the message names both the file and
    // the fault.
    if (!directory)
        *error = QStringLiteral("The site file \"%1\" cannot be used: %2").arg(path, *error);
    return directory;
}

std::shared_ptr<const Directory> Directory::fromJson(const QJsonObject &exchange, const QString &site,
                                                     const QString &outlookVersion, QString *error)
{
    // The first fault returns null with error set, and the half-built directory is dropped.
    auto d = std::make_shared<Directory>();
    d->m_outlookVersion = outlookVersion;
    d->m_site = QDir(site).absolutePath();
    auto bad = [&](const QString &what) {
        *error = QStringLiteral("The directory of the site is malformed: %1").arg(what);
        return nullptr;
    };
    for (const QJsonValue &v : exchange.value(QStringLiteral("domains")).toArray()) {
        const QJsonObject o = v.toObject();
        DirectoryDomain domain{text(o, "name"), text(o, "netbios"), {}};
        if (domain.name.isEmpty())
            return bad(QStringLiteral("a domain has no name"));
        for (const QJsonValue &c : o.value(QStringLiteral("controllers")).toArray()) {
            const QJsonObject co = c.toObject();
            // A controller with no boolean "reachable" counts as reachable.
            domain.controllers.append({text(co, "name"), text(co, "address"), co.value(QStringLiteral("reachable")).toBool(true)});
        }
        d->m_domains.append(domain);
    }
    for (const QJsonValue &v : exchange.value(QStringLiteral("accounts")).toArray()) {
        DirectoryAccount a = account(v.toObject(), false);
        // Exchange accounts need '@' because their domain and their default account name come from
        // it. Tenant accounts read later are not checked this way.
        if (!a.signIn.contains(QLatin1Char('@')))
            return bad(QStringLiteral("the account \"%1\" has no sign-in name of the form user@domain").arg(a.signIn));
        d->m_accounts.append(a);
    }
    for (const QJsonValue &v : exchange.value(QStringLiteral("servers")).toArray()) {
        const QJsonObject o = v.toObject();
        DirectoryServer s{text(o, "name"), text(o, "displayName"), text(o, "key"), text(o, "version"),
                          text(o, "domain"), texts(o, "administrators"), false};
        if (s.name.isEmpty())
            return bad(QStringLiteral("an Exchange server has no name"));
        // The display name and the key default to the name, so findServer can match any server by
        // its key.
        if (s.displayName.isEmpty())
            s.displayName = s.name;
        if (s.key.isEmpty())
            s.key = s.name;
        d->m_servers.append(s);
    }
    // Resolves the mailbox's "store" against the site and appends it. On a bad path it writes
    // error and gives false, and the caller returns null.
    auto addMailbox = [&](const QJsonObject &o, DirectoryMailbox m) -> bool {
        if (!storePath(site, text(o, "store"), &m.storePath)) {
            *error = QStringLiteral("The directory of the site is malformed: the mailbox \"%1\" has no store path inside the site")
                         .arg(m.displayName);
            return false;
        }
        d->m_mailboxes.append(m);
        return true;
    };
    for (const QJsonValue &v : exchange.value(QStringLiteral("mailboxes")).toArray()) {
        const QJsonObject o = v.toObject();
        DirectoryMailbox m{text(o, "displayName"), text(o, "address"), text(o, "legacyDN"), text(o, "distinguishedName"),
                           text(o, "samAccountName"), text(o, "account"), text(o, "server"), {}, false};
        // Only servers read so far count. The tenant's endpoint is added later, so an Exchange
        // mailbox that names it is refused as lying on an unknown server.
        if (!d->findServer(m.server))
            return bad(QStringLiteral("the mailbox \"%1\" lies on an unknown server").arg(m.displayName));
        if (!addMailbox(o, m))
            return nullptr;
    }
    const QJsonObject o365 = exchange.value(QStringLiteral("office365")).toObject();
    // An absent or empty "office365" object means the site has no tenant, and tenant() gives null.
    if (!o365.isEmpty()) {
        d->m_hasTenant = true;
        d->m_tenant = {text(o365, "tenant"), text(o365, "endpoint"), o365.value(QStringLiteral("reachable")).toBool(true)};
        if (d->m_tenant.name.isEmpty() || d->m_tenant.endpoint.isEmpty())
            return bad(QStringLiteral("the Office 365 tenant needs its name and its endpoint"));
        // The tenant becomes a server whose name and key are the endpoint and whose domain is the
        // tenant's name. findServer(endpoint) and serversOfDomain(tenant name) then reach it like
        // any Exchange server.
        d->m_servers.append({d->m_tenant.endpoint, QStringLiteral("Office 365"), d->m_tenant.endpoint, QStringLiteral("Office 365"),
                             d->m_tenant.name, texts(o365, "administrators"), true});
        for (const QJsonValue &v : o365.value(QStringLiteral("accounts")).toArray())
            d->m_accounts.append(account(v.toObject(), true));
        for (const QJsonValue &v : o365.value(QStringLiteral("mailboxes")).toArray()) {
            const QJsonObject mo = v.toObject();
            const QString signIn = text(mo, "signInId");
            // The sign-in ID supplies the owning account and the account name (the part before
            // '@'). The server is the endpoint.
            DirectoryMailbox m{text(mo, "displayName"), text(mo, "address"), text(mo, "legacyDN"), text(mo, "distinguishedName"),
                               signIn.left(signIn.indexOf(QLatin1Char('@'))), signIn, d->m_tenant.endpoint, {}, true};
            if (m.address.isEmpty())
                m.address = signIn;
            if (!addMailbox(mo, m))
                return nullptr;
        }
    }
    return d;
}

// Resolves host to a domain and checks reachability, finds the account, then verifies the password
// at a time cost that does not depend on whether the account exists.
CredentialCheck Directory::checkCredentials(const QString &host, const QString &user, const QString &password) const
{
    CredentialCheck check;
    QString domain;
    bool tenant = false;
    const QString h = host.trimmed();
    for (const DirectoryDomain &dom : m_domains)
        for (const DirectoryDomainController &dc : dom.controllers)
            if (domain.isEmpty() && (same(dc.name, h) || same(dc.address, h))) {
                if (!dc.reachable) {
                    check.status = CredentialCheck::Unreachable;
                    check.message = QStringLiteral("The domain controller %1 cannot be reached").arg(h);
                    return check;
                }
                domain = dom.name;
            }
    if (domain.isEmpty()) {
        // Only when no controller matched is host tried as a server name or key.
        if (const DirectoryServer *server = findServer(h)) {
            domain = server->domain;
            tenant = server->office365;
            if (tenant && !m_tenant.reachable) {
                check.status = CredentialCheck::Unreachable;
                check.message = QStringLiteral("The Office 365 service %1 cannot be reached").arg(h);
                return check;
            }
            if (!tenant) {
                // An Exchange server needs at least one reachable controller of its domain. A
                // domain with no controllers counts as unreachable.
                bool reachable = false;
                for (const DirectoryDomain &dom : m_domains)
                    if (same(dom.name, domain))
                        for (const DirectoryDomainController &dc : dom.controllers)
                            reachable = reachable || dc.reachable;
                if (!reachable) {
                    check.status = CredentialCheck::Unreachable;
                    check.message = QStringLiteral("No domain controller of %1 can be reached").arg(domain);
                    return check;
                }
            }
        }
    }
    if (domain.isEmpty()) {
        check.status = CredentialCheck::UnknownServer;
        check.message = QStringLiteral("The server %1 cannot be found").arg(h);
        return check;
    }
    const DirectoryAccount *found = nullptr;
    const QString u = user.trimmed();
    for (const DirectoryAccount &a : m_accounts) {
        // Only accounts of the host's domain and of the same kind are tried. A tenant account
        // matches when its sign-in domain equals the tenant's name.
        if (!same(a.domain, domain) || a.office365 != tenant)
            continue;
        bool match = false;
        if (u.contains(QLatin1Char('@'))) {
            match = same(a.signIn, u);
        } else if (u.contains(QLatin1Char('\\'))) {
            // For domain "ferry.example" with NetBIOS name "FERRY" and user "FERRY\ann", the
            // prefix "FERRY" must name that domain, and then "ann" is compared with
            // samAccountName.
            const QString prefix = u.left(u.indexOf(QLatin1Char('\\')));
            bool domainMatches = false;
            for (const DirectoryDomain &dom : m_domains)
                domainMatches = domainMatches || (same(dom.name, domain) && (same(dom.netbios, prefix) || same(dom.name, prefix)));
            match = domainMatches && same(a.samAccountName, u.mid(u.indexOf(QLatin1Char('\\')) + 1));
        } else {
            match = same(a.samAccountName, u);
        }
        if (match) {
            found = &a;
            break;
        }
    }
    // Every refused check costs the key derivation of the dearest account of
    // the site, so that the time of the answer does not tell whether the
    // account exists: an unknown user pays all of it, a known one with a
    // cheaper record the rest.
    const QJsonObject *dearest = nullptr;
    // The record with the most iterations wins; on a tie the first one is kept.
    for (const DirectoryAccount &a : m_accounts)
        if (!dearest || passwordHashIterations(a.passwordHash) > passwordHashIterations(*dearest))
            dearest = &a.passwordHash;
    // With no accounts at all, the unknown-user path gets an empty record.
    const QJsonObject like = dearest ? *dearest : QJsonObject();
    const bool accepted = found ? verifyPassword(found->passwordHash, password) : verifyPasswordOfNoAccount(like, password);
    // A known account with a cheaper record pays the difference after a wrong password. With
    // 600000 dearest and 100000 found, 500000 more are spent. The dearest is the maximum, so the
    // difference is never negative.
    if (found && !accepted)
        spendKeyDerivation(password, passwordHashIterations(like) - passwordHashIterations(found->passwordHash));
    if (!accepted) {
        check.status = CredentialCheck::Rejected;
        check.message = QStringLiteral("The user name or password is incorrect");
        return check;
    }
    check.status = CredentialCheck::Accepted;
    // The pointer is into m_accounts, valid while this Directory lives.
    check.account = found;
    return check;
}

const DirectoryMailbox *Directory::findMailbox(const QString &name) const
{
    const QString n = name.trimmed();
    // An empty or all-blank name gives null at once, so mailboxes with empty fields never match
    // it.
    if (n.isEmpty())
        return nullptr;
    // Exact identifiers are tried over all mailboxes first, so a display name equal to another
    // mailbox's address still finds the address's owner.
    for (const DirectoryMailbox &m : m_mailboxes)
        if (same(m.address, n) || same(m.legacyDN, n) || same(m.account, n))
            return &m;
    for (const DirectoryMailbox &m : m_mailboxes)
        if (same(m.samAccountName, n) || same(m.displayName, n))
            return &m;
    return nullptr;
}

const DirectoryMailbox *Directory::findMailboxByLegacyDN(const QString &legacyDN) const
{
    // Mailboxes without a LegacyDN are skipped, so an empty argument finds nothing.
    for (const DirectoryMailbox &m : m_mailboxes)
        if (!m.legacyDN.isEmpty() && same(m.legacyDN, legacyDN.trimmed()))
            return &m;
    return nullptr;
}

const DirectoryServer *Directory::findServer(const QString &nameOrKey) const
{
    // The first server in list order whose name or key matches wins. The argument is not trimmed
    // here.
    for (const DirectoryServer &s : m_servers)
        if (same(s.name, nameOrKey) || same(s.key, nameOrKey))
            return &s;
    return nullptr;
}

QList<const DirectoryServer *> Directory::serversOfDomain(const QString &domain) const
{
    QList<const DirectoryServer *> out;
    for (const DirectoryServer &s : m_servers)
        if (same(s.domain, domain))
            out << &s;
    return out;
}

QList<const DirectoryMailbox *> Directory::mailboxesOfServer(const QString &nameOrKey) const
{
    QList<const DirectoryMailbox *> out;
    const DirectoryServer *server = findServer(nameOrKey);
    // A key is resolved to its server first, and mailboxes are then compared by the server's name.
    // An unknown server gives an empty list.
    if (server)
        for (const DirectoryMailbox &m : m_mailboxes)
            if (same(m.server, server->name))
                out << &m;
    return out;
}

bool Directory::isAdministrator(const DirectoryAccount &account, const DirectoryServer &server) const
{
    for (const QString &admin : server.administrators)
        if (same(admin, account.signIn))
            return true;
    return false;
}

bool Directory::mayOpen(const DirectoryAccount &account, const DirectoryMailbox &mailbox) const
{
    // The owner may always open the mailbox. Anyone else needs administrative rights, and a
    // mailbox whose server is unknown gives false.
    if (same(mailbox.account, account.signIn))
        return true;
    const DirectoryServer *server = findServer(mailbox.server);
    return server && isAdministrator(account, *server);
}

} // namespace outlook
