#include "wizard/server_logon.h"

#include "platform/outlook/directory.h"

// The check asks the site's directory, which stands for the domain the server
// belongs to: the server (a domain controller or an Exchange server, by name or
// address) must be known and reachable, and the user and password must sign in
// to its domain.
int CheckServerLogon(const QString &server, const QString &userName, const QString &password, QString *errorText)
{
    QString error;
    const std::shared_ptr<const outlook::Directory> directory = outlook::Directory::load(&error);
    if (!directory) {
        *errorText = error;
        return 0;
    }
    const outlook::CredentialCheck check = directory->checkCredentials(server, userName, password);
    if (check.status == outlook::CredentialCheck::Accepted)
        return 1;
    *errorText = check.message;
    return 0;
}
