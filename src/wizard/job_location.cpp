#include "wizard/job_list_csv.h"

SavingTypeKind KindOfSavingType(const QString &type)
{
    // Tested before the PST tokens, so a type holding both counts as Exchange; only these two
    // spellings of each token match.
    if (type.contains(QLatin1String("es")) || type.contains(QLatin1String("ES")))
        return SavingTypeKind::Exchange;
    if (type.contains(QLatin1String("pst")) || type.contains(QLatin1String("PST")))
        return SavingTypeKind::Pst;
    return SavingTypeKind::Invalid;
}

JobLogon SplitJobLocation(const QString &location)
{
    JobLogon logon;
    QString rest = location;
    int cut = rest.indexOf(u'\\');
    if (cut >= 0) {
        logon.server = rest.left(cut);
        rest.remove(0, cut + 1);
    }
    // With one backslash, e.g. "srv\pw", the user stays empty and the password is "pw"; any
    // backslash after the second stays in the password.
    cut = rest.indexOf(u'\\');
    if (cut >= 0) {
        logon.user = rest.left(cut);
        rest.remove(0, cut + 1);
    }
    logon.password = rest;
    return logon;
}

QString JoinJobLocation(const JobLogon &logon)
{
    return logon.server + u'\\' + logon.user + u'\\' + logon.password;
}

QString ShownJobLocation(SavingTypeKind kind, const QString &location)
{
    if (kind != SavingTypeKind::Exchange || location.isEmpty())
        return location;
    const JobLogon logon = SplitJobLocation(location);
    return logon.server + u'\\' + logon.user + QStringLiteral("\\********");
}
