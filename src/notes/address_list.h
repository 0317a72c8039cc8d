#pragma once

#include <QString>
#include <QStringList>

// Recipients as the engine takes them: an address list and the display names
// that go with it. The engine pairs the k-th address with the k-th name, so both
// are built from the same entries.
struct AddressList {
    QString addresses;  // every entry followed by ";"
    QString names;      // one name per address, each followed by ";"; or "" for none
};

// The address list of terminatedList, whose entries each end with ";" (text
// after the last ";" is ignored). Per entry: a plausible internet address stays;
// a canonical Notes name ("CN=...") becomes its display name; "." and an empty
// entry are no recipient and are dropped; anything else stays.
//
// The names come from terminatedNames, the k-th entry naming the k-th entry of
// terminatedList; a name is dropped with its address. When the two lists do not
// have the same number of entries they cannot be paired, and no names are given
// (the engine then shows each address).
AddressList MakeAddressList(const QString &terminatedList, const QString &terminatedNames);

// The entries of a list whose entries each end with ";"; text after the last ";"
// is no entry.
QStringList ListEntries(const QString &terminatedList);

// The common name of each entry of an address list, each followed by ";"
// ("Ann Lee;" of "CN=Ann Lee/O=Corp;"). An entry whose common name is empty
// stays as it is, so every recipient keeps its place; a last entry without ";"
// counts too.
QString CommonNamesOfList(const QString &addressList);

// The text with ";" appended when it is not empty.
QString TerminateList(const QString &text);
