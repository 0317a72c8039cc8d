#include "notes/address_list.h"

#include "notes/display_names.h"
#include "notes/email_check.h"

QString MakeAddressList(const QString &terminatedList)
{
    QString result;
    qsizetype start = 0;
    for (qsizetype end = terminatedList.indexOf(QLatin1Char(';')); end >= 0;
         start = end + 1, end = terminatedList.indexOf(QLatin1Char(';'), start)) {
        const QString entry = terminatedList.mid(start, end - start);
        if (IsPlausibleEmail(entry))
            result += entry + QLatin1Char(';');
        else if (entry.contains(QLatin1String("CN=")))
            result += ListDisplayNames(entry + QLatin1Char(';'));
        else if (entry != QLatin1String("."))
            result += entry + QLatin1Char(';');
    }
    return result;
}

QString TerminateList(const QString &text)
{
    return text.isEmpty() ? text : text + QLatin1Char(';');
}
