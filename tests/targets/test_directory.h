/*
 * Gives the helper tests a fixed directory in two forms: exchange() builds it as JSON, directory()
 * loads that JSON through outlook::Directory::fromJson, and InstallSite() writes it into a site
 * file that later processes find through an environment variable. Both forms are built from the
 * same exchange() object and name the same Outlook version string, so tests that load the
 * directory and tests that start helper programs see the same mailboxes, accounts and servers.
 */
#pragma once

// A small Exchange and Office 365 directory for the helper tests: the domain
// corp.example with a reachable and an unreachable domain controller, the
// server EX01 administered by admin@corp.example, the mailboxes of Ann Lee and
// of Łukasz Nowak (whose name one byte per character cannot hold), and a tenant
// with the mailbox of Cy Young, administered by admin@corpdemo.onmicrosoft.com.

#include "platform/outlook/directory.h"
#include "platform/outlook/password_hash.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace testdirectory {

// Plain-text passwords a test types to log on; the directory itself stores only their hashes (see
// account()); the third domain account's password is a literal inside exchange().
inline const QString kAdminPassword = QStringLiteral("Admin-Pa55");
inline const QString kAnnPassword = QStringLiteral("ann-Pa55");
inline const QString kTenantAdminPassword = QStringLiteral("Tenant-Pa55");
inline const QString kLukasz = QString::fromUtf8("\u0141ukasz Nowak");

// An account entry keeps the output of outlook::hashPassword, with 1000 passed as its second
// argument, never the plain text, so a log-on succeeds only when the typed password hashes to the
// same value.
inline QJsonObject account(const QString &signIn, const QString &password)
{
    return QJsonObject{{"signIn", signIn}, {"password", outlook::hashPassword(password, 1000)}};
}

inline QJsonObject exchange()
{
    // The first controller has no "reachable" key, while the second sets it to false, which gives
    // the tests one controller that answers and one that does not.
    const QJsonObject domain{{"name", "corp.example"},
                             {"netbios", "CORP"},
                             {"controllers", QJsonArray{QJsonObject{{"name", "dc01.corp.example"}, {"address", "192.0.2.10"}},
                                                        QJsonObject{{"name", "dc02.corp.example"},
                                                                    {"address", "192.0.2.11"},
                                                                    {"reachable", false}}}}};
    // Each mailbox is tied to a server by its "server" name, which must match the "name" of an
    // entry in "servers", and its "store" value is a relative path.
    const QJsonObject ann{{"displayName", "Ann Lee"},
                          {"address", "ann@corp.example"},
                          {"legacyDN", "/o=Corp/cn=ann"},
                          {"distinguishedName", "CN=Ann Lee,CN=Users,DC=corp,DC=example"},
                          {"samAccountName", "ann"},
                          {"account", "ann@corp.example"},
                          {"server", "EX01"},
                          {"store", "exchange/ann.pst"}};
    const QJsonObject lukasz{{"displayName", kLukasz},
                             {"address", "lukasz@corp.example"},
                             {"legacyDN", "/o=Corp/cn=lukasz"},
                             {"distinguishedName", "CN=Lukasz Nowak,CN=Users,DC=corp,DC=example"},
                             {"samAccountName", "lukasz"},
                             {"account", "lukasz@corp.example"},
                             {"server", "EX01"},
                             {"store", "exchange/lukasz.pst"}};
    // The tenant keeps its own accounts and administrators, separate from the domain's, so the
    // domain administrator cannot log on to it and the tenant administrator cannot log on to the
    // domain.
    const QJsonObject tenant{
        {"tenant", "corpdemo.onmicrosoft.com"},
        {"endpoint", "outlook.office365.com"},
        {"administrators", QJsonArray{"admin@corpdemo.onmicrosoft.com"}},
        {"accounts", QJsonArray{account("admin@corpdemo.onmicrosoft.com", kTenantAdminPassword)}},
        {"mailboxes", QJsonArray{QJsonObject{{"signInId", "cy@corpdemo.onmicrosoft.com"},
                                             {"displayName", "Cy Young"},
                                             {"store", "office365/cy.pst"}}}}};
    // The Office 365 tenant sits under the "office365" key of the same object as the domain data,
    // so both services come from one JSON tree.
    return QJsonObject{
        {"domains", QJsonArray{domain}},
        {"accounts", QJsonArray{account("admin@corp.example", kAdminPassword), account("ann@corp.example", kAnnPassword),
                                account("lukasz@corp.example", "lukasz-Pa55")}},
        {"servers", QJsonArray{QJsonObject{{"name", "EX01"},
                                           {"displayName", "EX01"},
                                           {"key", "ex01-key"},
                                           {"version", "Version 15.1 (Build 2507.6)"},
                                           {"domain", "corp.example"},
                                           {"administrators", QJsonArray{"admin@corp.example"}}}}},
        {"mailboxes", QJsonArray{ann, lukasz}},
        {"office365", tenant}};
}

inline std::shared_ptr<const outlook::Directory> directory()
{
    QString error;
    // The version string must match the one InstallSite writes under "outlook". On failure the
    // error text is reported, but the possibly null pointer is still returned, so a caller that
    // goes on without checking it will dereference null.
    auto loaded = outlook::Directory::fromJson(exchange(), ferrytest::sandboxFolder(), "16.0.4266.1001", &error);
    EXPECT_TRUE(loaded) << error.toStdString();
    return loaded;
}

// Writes the directory as a site and makes it the site of this process and of
// the programs it starts.
inline void InstallSite()
{
    const QString folder = ferrytest::sandboxFolder() + "/directory-site";
    QDir().mkpath(folder);
    QFile file(folder + "/site.json");
    // Truncate lets a second call, in the same sandbox, overwrite the earlier site file in full.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject{{"format", 1},
                                         {"servers", QJsonArray()},
                                         {"exchange", exchange()},
                                         {"outlook", QJsonObject{{"version", "16.0.4266.1001"}}}})
                   .toJson());
    // The environment variable is set for this process, and programs started after this call
    // inherit it, so InstallSite must run before the helpers are started.
    qputenv("FERRYMAIL_SITE", folder.toUtf8());
}

} // namespace testdirectory
