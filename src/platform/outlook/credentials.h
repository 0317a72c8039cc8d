#pragma once
// The network credentials of this process: the account an Exchange logon
// authenticates with. On Windows that was the identity the process ran under
// (the run-as launcher started the engine as another user) or the user's own
// logon; here it is one private holder in the process, set
//  - by the engine from the job it received (user name and password of the job
//    record), or
//  - from a descriptor that the run-as launcher leaves open for the engine: the
//    launcher writes the credentials into a pipe and names only the descriptor's
//    number in the environment variable FERRYMAIL_CREDENTIAL_FD.
// The credentials never pass through a program argument, a log or a file; the
// holder wipes the password when it is replaced or cleared.

#include <QByteArray>
#include <QString>

#include <optional>

namespace outlook {

struct NetworkCredentials {
    QString user;     // "user@domain", "DOMAIN\user" or a bare account name
    QString password;
    QString domain;   // may be empty when the user name carries it
};

// Overwrites a secret's characters before it is let go, and empties it.
void wipeSecret(QString &secret);
void wipeSecret(QByteArray &secret);

void setNetworkCredentials(const NetworkCredentials &credentials);
std::optional<NetworkCredentials> networkCredentials();
void clearNetworkCredentials();

// The environment variable that names the inherited descriptor.
inline constexpr const char *kCredentialFdVariable = "FERRYMAIL_CREDENTIAL_FD";

// Writes the credentials to a descriptor (the launcher's end of the pipe), in
// the form readNetworkCredentials() takes. False with the reason on failure.
bool writeNetworkCredentials(int fd, const NetworkCredentials &credentials, QString *error);

// Reads credentials written by writeNetworkCredentials() from the descriptor
// (until its end) and closes it. False with the reason when it holds none.
bool readNetworkCredentials(int fd, NetworkCredentials *credentials, QString *error);

// When FERRYMAIL_CREDENTIAL_FD names a descriptor: reads it, sets the holder,
// closes the descriptor and removes the variable. Returns false with the reason
// when the variable is set but holds no readable credentials; true otherwise
// (also when the variable is not set).
bool adoptInheritedNetworkCredentials(QString *error);

} // namespace outlook
