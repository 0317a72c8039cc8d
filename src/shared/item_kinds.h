#pragma once

// Kinds of Notes documents, the keywords that open an item record, and the
// kinds of target folders.

#include <QString>

#include <array>

namespace shared {

// The kind of a Notes document, decided from the fields it holds.
enum ItemKind : int {
    ItemMail = 2,
    ItemCalendar = 3,
    ItemContact = 4,
    ItemTask = 5,
    ItemJournal = 9,
    ItemDistList = 11,
};

// First line of an item record; the engine numbers them 0 to 6 in this order.
inline constexpr std::array<const char *, 7> kItemRecordKeywords = {
    "EMAIL", "CALENDER", "TASK", "CONTACT", "JOURNAL", "NOTES", "DIST_LIST"};

enum ItemRecordType : int {
    ItemRecordEmail = 0,
    ItemRecordCalendar = 1,
    ItemRecordTask = 2,
    ItemRecordContact = 3,
    ItemRecordJournal = 4,
    ItemRecordNotes = 5,
    ItemRecordDistList = 6,
};

inline QString itemRecordKeyword(ItemRecordType type)
{
    return QString::fromLatin1(kItemRecordKeywords[size_t(type)]);
}

// Sent with command 1125; selects the class of the folder's last level.
// Any value not listed here means a mail folder.
enum FolderKind : int {
    FolderKindMail = 0,
    FolderKindTasks = 2,
    FolderKindContacts = 3,
    FolderKindCalendar = 4,
    FolderKindNotes = 5,
    FolderKindJournal = 6,
};

} // namespace shared
