/*
 * Builds a fixed JSON description of a demonstration directory: a domain with two controllers (the
 * second marked unreachable), an account and a mailbox on server EX01 for each entry of kPeople,
 * and a hosted tenant with its own accounts and mailboxes. The same loop over kPeople fills both
 * the accounts and the mailboxes, so each account has a mailbox tied to it by its sign-in name and
 * sam account name. Passwords appear only as outlook::hashPassword results.
 */
#include "platform/notes/nsfgen/demo_directory.h"

#include "platform/outlook/password_hash.h"

#include <QJsonArray>

namespace nsfgen {
namespace {

// kDomain forms the local sign-in names and the server's domain. kTenant forms the tenant sign-in
// names. kRecipients is a legacy DN prefix that gets the sam name appended.
const QString kDomain = QStringLiteral("ferry.example");
const QString kTenant = QStringLiteral("ferrydemo.onmicrosoft.com");
const QString kRecipients = QStringLiteral("/o=Ferry/ou=Exchange Administrative Group (FYDIBOHF23SPDLT)/cn=Recipients/cn=");

// sam is the account name and also the first part of the sign-in address and of the mailbox store
// file name. password is hashed before it goes into the output.
struct Person {
    const char *sam;
    const char *name;
    const char *password;
};

// The domain's users, each with a mailbox on EX01; the first is the administrator.
const Person kPeople[] = {
    {"administrator", "Administrator", "Ferry-Admin-2019"},
    {"jdoe", "John Doe", "jdoe-Demo-1"},
    {"asmith", "Ann Smith", "asmith-Demo-1"},
    {"ssample", "Sam Sample", "ssample-Demo-1"},
};

// For the entry named "Administrator" this gives "CN=Administrator,CN=Users,DC=ferry,DC=example".
QString userDN(const Person &p) { return QStringLiteral("CN=%1,CN=Users,DC=ferry,DC=example").arg(QLatin1String(p.name)); }

} // namespace

QJsonObject demoExchangeDirectory()
{
    QJsonArray accounts, mailboxes;
    for (const Person &p : kPeople) {
        const QString sam = QLatin1String(p.sam);
        const QString signIn = sam + QLatin1Char('@') + kDomain;
        accounts.append(QJsonObject{{QStringLiteral("signIn"), signIn},
                                    {QStringLiteral("samAccountName"), sam},
                                    {QStringLiteral("displayName"), QLatin1String(p.name)},
                                    {QStringLiteral("distinguishedName"), userDN(p)},
                                    {QStringLiteral("password"), outlook::hashPassword(QLatin1String(p.password))}});
        mailboxes.append(QJsonObject{{QStringLiteral("displayName"), QLatin1String(p.name)},
                                     {QStringLiteral("address"), signIn},
                                     {QStringLiteral("legacyDN"), kRecipients + sam},
                                     {QStringLiteral("distinguishedName"), userDN(p)},
                                     {QStringLiteral("samAccountName"), sam},
                                     {QStringLiteral("account"), signIn},
                                     {QStringLiteral("server"), QStringLiteral("EX01")},
                                     {QStringLiteral("store"), QStringLiteral("exchange/mailboxes/") + sam + QStringLiteral(".pst")}});
    }
    // The tenant's administrator, John Doe and Ann Smith have tenant mailboxes.
    QJsonArray tenantMailboxes;
    // A tenant administrator entry, whose empty password this loop never reads, followed by the
    // second and third entries of kPeople. Each gets "sam@" + kTenant and a store under
    // "office365/mailboxes/".
    for (const Person &p : {Person{"admin", "Tenant Administrator", ""}, kPeople[1], kPeople[2]}) {
        const QString sam = QLatin1String(p.sam);
        tenantMailboxes.append(QJsonObject{{QStringLiteral("signInId"), sam + QLatin1Char('@') + kTenant},
                                           {QStringLiteral("displayName"), QLatin1String(p.name)},
                                           {QStringLiteral("legacyDN"), QStringLiteral("/o=ExchangeLabs/ou=Exchange Administrative Group (FYDIBOHF23SPDLT)/cn=Recipients/cn=") + sam},
                                           {QStringLiteral("distinguishedName"), QStringLiteral("CN=%1,OU=%2,OU=Microsoft Exchange Hosted Organizations,DC=EURPR01A001,DC=prod,DC=outlook,DC=com")
                                                                                     .arg(sam, kTenant)},
                                           {QStringLiteral("store"), QStringLiteral("office365/mailboxes/") + sam + QStringLiteral(".pst")}});
    }
    // Matches the signInId of the "admin" tenant mailbox. It is used as the tenant's administrator
    // and its first account. Only two tenant accounts are listed, so the third tenant mailbox has
    // no tenant account.
    const QString tenantAdmin = QStringLiteral("admin@") + kTenant;
    // The server's administrator list names "administrator@" + kDomain, which is the sign-in of
    // the first entry of kPeople.
    return QJsonObject{
        {QStringLiteral("domains"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), kDomain},
                                {QStringLiteral("netbios"), QStringLiteral("FERRY")},
                                {QStringLiteral("controllers"),
                                 QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("dc01.ferry.example")},
                                                        {QStringLiteral("address"), QStringLiteral("192.0.2.10")},
                                                        {QStringLiteral("reachable"), true}},
                                            QJsonObject{{QStringLiteral("name"), QStringLiteral("dc02.ferry.example")},
                                                        {QStringLiteral("address"), QStringLiteral("192.0.2.11")},
                                                        {QStringLiteral("reachable"), false}}}}}}},
        {QStringLiteral("accounts"), accounts},
        {QStringLiteral("servers"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("EX01")},
                                {QStringLiteral("displayName"), QStringLiteral("EX01")},
                                {QStringLiteral("key"), QStringLiteral("EX01")},
                                {QStringLiteral("version"), QStringLiteral("Version 15.1 (Build 2507.6)")},
                                {QStringLiteral("domain"), kDomain},
                                {QStringLiteral("administrators"), QJsonArray{QStringLiteral("administrator@") + kDomain}}}}},
        {QStringLiteral("mailboxes"), mailboxes},
        {QStringLiteral("office365"),
         QJsonObject{{QStringLiteral("tenant"), kTenant},
                     {QStringLiteral("endpoint"), QStringLiteral("outlook.office365.com")},
                     {QStringLiteral("reachable"), true},
                     {QStringLiteral("administrators"), QJsonArray{tenantAdmin}},
                     {QStringLiteral("accounts"),
                      QJsonArray{QJsonObject{{QStringLiteral("signIn"), tenantAdmin},
                                             {QStringLiteral("displayName"), QStringLiteral("Tenant Administrator")},
                                             {QStringLiteral("password"), outlook::hashPassword(QStringLiteral("Ferry-Tenant-2019"))}},
                                 QJsonObject{{QStringLiteral("signIn"), QStringLiteral("jdoe@") + kTenant},
                                             {QStringLiteral("displayName"), QStringLiteral("John Doe")},
                                             {QStringLiteral("password"), outlook::hashPassword(QStringLiteral("jdoe-Cloud-1"))}}}},
                     {QStringLiteral("mailboxes"), tenantMailboxes}}},
    };
}

// Holds only a version string.
QJsonObject demoOutlook() { return QJsonObject{{QStringLiteral("version"), QStringLiteral("16.0.4266.1001")}}; }

} // namespace nsfgen
