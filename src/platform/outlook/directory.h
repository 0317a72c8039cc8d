#pragma once
// The Exchange and Office 365 directory of the site (docs/notes-site.md): domains
// with their domain controllers, accounts with salted password hashes, Exchange
// servers with their administrators, mailboxes, and an Office 365 tenant. Each
// mailbox's message store is a PST file inside the site, created on first use.
//
// This is the one reader of the directory: the session's Exchange logon and the
// directory helper programs both ask it. The format is in docs/outlook-layer.md.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace outlook {

struct DirectoryDomainController {
    QString name;    // host name, e.g. "dc01.ferry.example"
    QString address; // IP address
    bool reachable = true;
};

struct DirectoryDomain {
    QString name;    // DNS name, e.g. "ferry.example"
    QString netbios; // e.g. "FERRY"
    QList<DirectoryDomainController> controllers;
};

struct DirectoryAccount {
    QString signIn;            // "user@domain" (Office 365: the sign-in ID)
    QString samAccountName;
    QString displayName;
    QString distinguishedName;
    QString domain;            // domain name or the tenant's name
    QJsonObject passwordHash;  // see password_hash.h
    bool office365 = false;
};

struct DirectoryServer {
    QString name;        // e.g. "EX01"; the Office 365 tenant is one entry too
    QString displayName;
    QString key;         // what the server list hands out to pick a server
    QString version;     // e.g. "Version 15.1 (Build 2507.6)"
    QString domain;
    QStringList administrators; // sign-in names of the accounts with administrative rights
    bool office365 = false;
};

struct DirectoryMailbox {
    QString displayName;
    QString address;           // primary SMTP address
    QString legacyDN;          // "/o=.../cn=Recipients/cn=..."
    QString distinguishedName; // of the user object
    QString samAccountName;
    QString account;           // sign-in name of the owning account
    QString server;            // name of its server
    QString storePath;         // absolute path of its PST file
    bool office365 = false;
};

struct Office365Tenant {
    QString name;     // e.g. "ferrydemo.onmicrosoft.com"
    QString endpoint; // e.g. "outlook.office365.com"
    bool reachable = true;
};

// The result of checking credentials against the directory.
struct CredentialCheck {
    enum Status { Accepted, Rejected, Unreachable, UnknownServer };
    Status status = Rejected;
    QString message;                  // for the user when not accepted
    const DirectoryAccount *account = nullptr;
};

// The most the site file may hold (the Notes layer reads its servers from the
// same file, to the same bound): far above a directory of thousands of
// accounts and mailboxes, and small enough to hold in memory with its parse.
inline constexpr qint64 kSiteFileSizeLimit = qint64(64) << 20;

class Directory {
public:
    // The directory of the site folder (siteFolder()); null with the reason
    // when site.json cannot be read (it is read as a work file: a link, FIFO,
    // device or a file of more than kSiteFileSizeLimit bytes is refused), is
    // not of the site file's shape (site_file_shape.h) or its directory is
    // malformed; *siteFileMissing (when given) says whether
    // that is because nothing has the name site.json.
    static std::shared_ptr<const Directory> load(QString *error, bool *siteFileMissing = nullptr);
    // The directory of an "exchange" object whose store paths count from siteFolder.
    static std::shared_ptr<const Directory> fromJson(const QJsonObject &exchange, const QString &siteFolder,
                                                     const QString &outlookVersion, QString *error);

    const QList<DirectoryDomain> &domains() const { return m_domains; }
    const QList<DirectoryAccount> &accounts() const { return m_accounts; }
    const QList<DirectoryServer> &servers() const { return m_servers; }
    const QList<DirectoryMailbox> &mailboxes() const { return m_mailboxes; }
    const Office365Tenant *tenant() const { return m_hasTenant ? &m_tenant : nullptr; }
    const QString &outlookVersion() const { return m_outlookVersion; }
    // The site folder the store paths count from.
    const QString &site() const { return m_site; }

    // Checks user and password against the directory reached through host: a
    // domain controller (name or address), an Exchange server (name or key) or
    // the Office 365 endpoint. The user is "user@domain", "DOMAIN\user" or an
    // account name of the host's domain.
    CredentialCheck checkCredentials(const QString &host, const QString &user, const QString &password) const;

    // The mailbox an e-mail address, LegacyDN, sign-in name, account name or
    // display name names (compared without regard to case), or null.
    const DirectoryMailbox *findMailbox(const QString &name) const;
    const DirectoryMailbox *findMailboxByLegacyDN(const QString &legacyDN) const;
    const DirectoryServer *findServer(const QString &nameOrKey) const;
    // The domain's servers (the tenant for an Office 365 account's domain).
    QList<const DirectoryServer *> serversOfDomain(const QString &domain) const;
    QList<const DirectoryMailbox *> mailboxesOfServer(const QString &nameOrKey) const;

    // True when the account owns the mailbox or holds administrative rights on
    // the mailbox's server.
    bool mayOpen(const DirectoryAccount &account, const DirectoryMailbox &mailbox) const;
    bool isAdministrator(const DirectoryAccount &account, const DirectoryServer &server) const;

private:
    QList<DirectoryDomain> m_domains;
    QList<DirectoryAccount> m_accounts;
    QList<DirectoryServer> m_servers;
    QList<DirectoryMailbox> m_mailboxes;
    Office365Tenant m_tenant;
    bool m_hasTenant = false;
    QString m_outlookVersion;
    QString m_site;
};

// The site folder: $FERRYMAIL_SITE, else the site generated into the build tree.
QString siteFolder();

} // namespace outlook
