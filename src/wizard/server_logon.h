#pragma once

// The logon check of an Exchange job row: whether the user name and password
// open a connection to the server. 1 when they do; 0 with a message for the user
// in *errorText when they do not. It can take a while (the server may not
// answer): callers run it off the user-interface thread.

#include <QString>

int CheckServerLogon(const QString &server, const QString &userName, const QString &password, QString *errorText);
