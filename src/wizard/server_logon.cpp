#include "wizard/server_logon.h"

int CheckServerLogon(const QString &, const QString &, const QString &, QString *errorText)
{
    *errorText = QStringLiteral("The logon cannot be checked: no directory of Exchange servers is available.");
    return 0;
}
