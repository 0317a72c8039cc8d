#include "notes/address_list.h"

#include "notes/display_names.h"
#include "notes/email_check.h"
#include "notes/name_cleanup.h"

namespace {

// The address one entry gives, "" when it gives none.
QString AddressOfEntry(const QString &entry)
{
    if (IsPlausibleEmail(entry))
        return entry;
    if (entry.contains(QLatin1String("CN=")))
        return ListDisplayNames(entry + QLatin1Char(';')).chopped(1);
    if (entry == QLatin1String("."))
        return QString();
    return entry;
}

} // namespace

QStringList ListEntries(const QString &terminatedList)
{
    QStringList entries = terminatedList.split(QLatin1Char(';'));
    entries.removeLast();  // the text after the last ";"
    return entries;
}

AddressList MakeAddressList(const QString &terminatedList, const QString &terminatedNames)
{
    const QStringList entries = ListEntries(terminatedList);
    const QStringList names = ListEntries(ListDisplayNames(terminatedNames));
    const bool paired = names.size() == entries.size();
    AddressList result;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const QString address = AddressOfEntry(entries.at(k));
        if (address.isEmpty())
            continue;
        result.addresses += address + QLatin1Char(';');
        if (paired)
            result.names += names.at(k) + QLatin1Char(';');
    }
    return result;
}

QString CommonNamesOfList(const QString &addressList)
{
    QString result;
    for (const QString &entry : addressList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString commonName = NotesNameToCommonName(entry);
        result += (commonName.isEmpty() ? entry : commonName) + QLatin1Char(';');
    }
    return result;
}

QString TerminateList(const QString &text)
{
    return text.isEmpty() ? text : text + QLatin1Char(';');
}
