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

// "." (the Notes placeholder) and blank entries name nobody.
bool IsNoName(const QString &entry)
{
    const QString trimmed = entry.trimmed();
    return trimmed.isEmpty() || trimmed == QLatin1String(".");
}

} // namespace

QStringList ListEntries(const QString &terminatedList)
{
    QStringList entries = terminatedList.split(QLatin1Char(';'));
    entries.removeLast();  // the text after the last ";"
    return entries;
}

QString NotesAddressOf(const QString &notesName)
{
    if (IsNoName(notesName))
        return QString();
    if (IsPlausibleEmail(notesName))
        return notesName;
    return NotesNameToAbbreviated(notesName);
}

AddressList MakeAddressList(const QString &terminatedList, const QString &terminatedNames,
                            const QString &terminatedNotesNames)
{
    const QStringList entries = ListEntries(terminatedList);
    const QStringList nameEntries = ListEntries(terminatedNames);
    const QStringList names = ListEntries(ListDisplayNames(terminatedNames));
    const QStringList notesNames = ListEntries(terminatedNotesNames);
    const bool paired = names.size() == entries.size();
    AddressList result;
    bool notesOnly = false;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        QString address = AddressOfEntry(entries.at(k));
        QString name = paired ? names.at(k) : QString();
        if (address.isEmpty()) {
            // A recipient with a Notes address only.
            QString notesName = paired ? nameEntries.at(k) : QString();
            if (IsNoName(notesName) && notesNames.size() == entries.size())
                notesName = notesNames.at(k);
            address = NotesAddressOf(notesName);
            if (address.isEmpty())
                continue;
            if (IsNoName(name))
                name = ListDisplayNames(notesName + QLatin1Char(';')).chopped(1);
            notesOnly = true;
        }
        result.addresses += address + QLatin1Char(';');
        result.names += name + QLatin1Char(';');
    }
    // Unpaired names are no names, but a recipient with a Notes address only
    // keeps its common name beside the empty names of the others.
    if (!paired && !notesOnly)
        result.names.clear();
    return result;
}

QString TerminateList(const QString &text)
{
    return text.isEmpty() ? text : text + QLatin1Char(';');
}
