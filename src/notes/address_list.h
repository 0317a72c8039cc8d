#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Recipients as the engine takes them: an address list and the display names
// that go with it. The engine pairs the k-th address with the k-th name, so both
// are built from the same entries.
struct AddressList {
    QString addresses;  // every entry followed by ";"
    QString names;      // one name per address, each followed by ";"; or "" for none
    // The places (from 0) of the entries without an address for which no Notes
    // name stands in their place (below): the recipients an internet list marks
    // but that cannot be written.
    QList<qsizetype> unplaced;
};

// The address list of terminatedList, whose entries each end with ";" (text
// after the last ";" is ignored). Per entry: a plausible internet address stays;
// a canonical Notes name ("CN=...") becomes its display name; anything else but
// "." and an empty entry stays.
//
// The names come from terminatedNames, the k-th entry naming the k-th entry of
// terminatedList. When the two lists do not have the same number of entries
// they cannot be paired, and no names are given (the engine then shows each
// address), but for a recipient with a Notes address only (below): then every
// other entry has an empty name.
//
// "." or an empty entry in an internet list marks a recipient that has a Notes
// address only. Its Notes name is the k-th entry of terminatedNames, or, when
// that is no name either, the k-th entry of terminatedNotesNames (the Notes
// item's own list, whose entries stand in the places of the internet list's,
// as far as both lists reach); the recipient then stays with the Notes name's
// address (NotesAddressOf) and its display name, the common name. Without a
// Notes name at its place the entry is no recipient and goes with its name; when
// the Notes list ends before its place, the entry is one of the unplaced. When
// terminatedList has entries, every Notes name of terminatedNotesNames beyond
// its end is a recipient with a Notes address only, after the others.
AddressList MakeAddressList(const QString &terminatedList, const QString &terminatedNames,
                            const QString &terminatedNotesNames = QString());

// The recipients of a list of Notes names alone, each a recipient with a Notes
// address only (as a Notes name beyond the end of an internet list): for a name
// list that stands in for an empty Notes item where no internet list gives
// addresses ("AltCopyTo" without "CopyTo" and "InetCopyTo"). "." and empty
// entries name nobody.
AddressList NotesOnlyAddressList(const QString &terminatedNotesNames);

// The address a Notes name list entry gives a recipient: an internet address as
// it stands, a Notes name abbreviated ("Bo Li/Corp" of "CN=Bo Li/O=Corp"); ""
// for "." and an empty entry.
QString NotesAddressOf(const QString &notesName);

// The entries of a list whose entries each end with ";"; text after the last ";"
// is no entry.
QStringList ListEntries(const QString &terminatedList);

// The text with ";" appended when it is not empty.
QString TerminateList(const QString &text);
