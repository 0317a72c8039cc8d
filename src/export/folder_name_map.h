#pragma once

// The target folder path of a Notes folder path (levels ending in "\"), from
// three sources applied in this order:
//  1. the fixed names of the Notes system folders ("($Inbox)\" becomes "Inbox\");
//  2. the user's folder-name pairs of the application profile, section
//     "My Section": "My String Item" holds the names, each followed by ","
//     (Notes name, target name, Notes name, ...) and "My Int Item" the number of
//     pairs to apply minus one. Each pair sees the result of the ones before it.
//     A Notes folder whose own path is "Sent\" (in any case) is left to the pairs
//     only while the marker file "DuplicateFolder.txt" is absent from the
//     program folder;
//  3. the frame's contact, calendar and task folder lists, which send their
//     folders to "Contacts\", "Calendar\" and "Task\" (a later list wins).

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

struct FolderNamePairs {
    QString text; // "My String Item"
    int lastIndex = 0; // "My Int Item": pairs to apply minus one; negative = none
};

// A Notes folder name and the target folder name it becomes.
using FolderNamePair = std::pair<QString, QString>;

struct FolderKindLists {
    const QStringList *contacts = nullptr;
    const QStringList *calendar = nullptr;
    const QStringList *tasks = nullptr;
};

// The pairs as the profile holds them now.
FolderNamePairs ReadFolderNamePairs();
// Stores the pairs in the profile; false, with the reason in *error, when it
// cannot be written.
bool WriteFolderNamePairs(const FolderNamePairs &pairs, QString *error);

// The pairs of the stored text, in order and at most `most` of them: a pair is
// taken while a "," is left, so a text that ends early ends the list.
QList<FolderNamePair> SplitFolderNamePairs(const QString &text, qint64 most);
// The stored form of a list of pairs, whose names hold no ",": each name
// followed by ",", then the last target name once more; the count less one.
FolderNamePairs JoinFolderNamePairs(const QList<FolderNamePair> &list);

QString MapTargetFolderPath(const QString &notesPath, const FolderNamePairs &pairs, bool duplicateMarkerExists,
                            const FolderKindLists &lists);
