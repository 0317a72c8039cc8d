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

namespace {

// Adds a recipient with a Notes address only: its abbreviated Notes name as the
// address, its common name as the display name unless it has one.
void AddNotesOnly(AddressList &list, const QString &notesName, QString name)
{
    if (IsNoName(name))
        name = ListDisplayNames(notesName + QLatin1Char(';')).chopped(1);
    list.addresses += NotesAddressOf(notesName) + QLatin1Char(';');
    list.names += name + QLatin1Char(';');
}

} // namespace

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
    const auto addNotesOnly = [&](const QString &notesName, const QString &name) {
        AddNotesOnly(result, notesName, name);
        notesOnly = true;
    };
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const QString address = AddressOfEntry(entries.at(k));
        const QString name = paired ? names.at(k) : QString();
        if (!address.isEmpty()) {
            result.addresses += address + QLatin1Char(';');
            result.names += name + QLatin1Char(';');
            continue;
        }
        QString notesName = paired ? nameEntries.at(k) : QString();
        if (IsNoName(notesName) && k < notesNames.size())
            notesName = notesNames.at(k);
        if (!NotesAddressOf(notesName).isEmpty())
            addNotesOnly(notesName, name);
        else if (k >= notesNames.size())
            result.unplaced << k;
    }
    // The Notes names beyond the end of the list have no entry of their own there
    // (without any entry the list is none, and the Notes names are their own).
    for (qsizetype k = entries.size(); !entries.isEmpty() && k < notesNames.size(); ++k)
        if (!NotesAddressOf(notesNames.at(k)).isEmpty())
            addNotesOnly(notesNames.at(k), QString());
    // Unpaired names are no names, but a recipient with a Notes address only
    // keeps its common name beside the empty names of the others.
    if (!paired && !notesOnly)
        result.names.clear();
    return result;
}

AddressList NotesOnlyAddressList(const QString &terminatedNotesNames)
{
    AddressList result;
    for (const QString &notesName : ListEntries(terminatedNotesNames))
        if (!NotesAddressOf(notesName).isEmpty())
            AddNotesOnly(result, notesName, QString());
    return result;
}

QString TerminateList(const QString &text)
{
    return text.isEmpty() ? text : text + QLatin1Char(';');
}
