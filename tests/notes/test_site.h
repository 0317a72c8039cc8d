#pragma once

// A site of Domino servers in the sandbox, made the session's site for the test.

#include "platform/notes/database_builder.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

// Servers: "CN=Mail01/O=Acme" with "mail\a.nsf" and "mail\b.nsf", and
// "CN=Empty/O=Acme" without databases. Returns the site folder.
inline QString MakeTestSite(const QString &name, bool withServers = true)
{
    const QString root = ferrytest::sandboxFolder() + QStringLiteral("/site-") + name;
    QDir().mkpath(root + QStringLiteral("/mail01/mail"));
    QDir().mkpath(root + QStringLiteral("/empty"));
    QFile json(root + QStringLiteral("/site.json"));
    json.open(QIODevice::WriteOnly | QIODevice::Truncate);
    json.write(withServers ? R"({"format":1,"servers":[{"name":"CN=Mail01/O=Acme","folder":"mail01"},
                                           {"name":"CN=Empty/O=Acme","folder":"empty"}]})"
                           : R"({"format":1,"servers":[]})");
    json.close();
    for (const char *file : {"a.nsf", "b.nsf"}) {
        notesrt::DatabaseBuilder builder(root + QStringLiteral("/mail01/mail/") + QLatin1String(file));
        builder.finish();
    }
    qputenv("FERRYMAIL_SITE", root.toUtf8());
    return root;
}
