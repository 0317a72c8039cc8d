#pragma once

// CFenraCreatUserProcess: starts a program with other network credentials.
//
// The program runs as the same local user and presents the given account to
// network services: its Exchange logon authenticates with it. The credentials
// travel privately, never in the program's arguments or environment: they are
// written into a pipe whose read end the program inherits, and only the number
// of that descriptor is named in FERRYMAIL_CREDENTIAL_FD; the program takes them
// with outlook::adoptInheritedNetworkCredentials() (platform/outlook/credentials.h).
//
// The program gets the command line as its one argument, inherits the caller's
// environment, working folder and standard streams, and is not waited for.

#include <QString>

class CFenraCreatUserProcess
{
public:
    // True when the program was started; false with the reason otherwise.
    bool CreateUserProcess(const QString &userName, const QString &domain, const QString &password,
                           const QString &applicationPath, const QString &commandLine, QString *error) const;
};
