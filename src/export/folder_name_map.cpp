/*
 * Maps Notes folder paths to target folder paths and keeps the user's folder-name pairs in the
 * application profile. ReadFolderNamePairs and WriteFolderNamePairs move the stored text and count
 * between the profile and FolderNamePairs, and SplitFolderNamePairs and JoinFolderNamePairs
 * convert between that text and a list of pairs. MapTargetFolderPath applies the fixed system
 * names, then the pairs, then the folder-kind lists, and each stage overwrites what the one before
 * it produced.
 */
#include "export/folder_name_map.h"

#include "platform/settings/profile_settings.h"
#include "shared/take_field.h"

#include <array>

namespace {

const QString kSection = QStringLiteral("My Section");
const QString kTextEntry = QStringLiteral("My String Item");
const QString kLastIndexEntry = QStringLiteral("My Int Item");

// A null list holds nothing, so a folder-kind list that was never set never redirects a folder.
bool holds(const QStringList *list, const QString &path)
{
    return list && list->contains(path, Qt::CaseSensitive);
}

} // namespace

FolderNamePairs ReadFolderNamePairs()
{
    FolderNamePairs pairs;
    pairs.text = ferry::GetProfileString(kSection, kTextEntry, QString());
    pairs.lastIndex = ferry::GetProfileInt(kSection, kLastIndexEntry, 0);
    return pairs;
}

// The count is written only after the text was written; when the text fails, the stored count
// stays as it was and *error keeps the text's reason.
bool WriteFolderNamePairs(const FolderNamePairs &pairs, QString *error)
{
    return ferry::WriteProfileString(kSection, kTextEntry, pairs.text, error)
        && ferry::WriteProfileInt(kSection, kLastIndexEntry, pairs.lastIndex, error);
}

QList<FolderNamePair> SplitFolderNamePairs(const QString &text, qint64 most)
{
    QList<FolderNamePair> list;
    QString rest = text;
    while (list.size() < most && rest.contains(u',')) {
        QString notesName = shared::takeField(rest, u',');
        list.append({std::move(notesName), shared::takeField(rest, u',')});
    }
    return list;
}

// Example: [(A,B),(C,D)] gives the text "A,B,C,D,D" and lastIndex 1; an empty list gives "" and
// -1, which MapTargetFolderPath takes as no pairs.
FolderNamePairs JoinFolderNamePairs(const QList<FolderNamePair> &list)
{
    FolderNamePairs pairs;
    for (const auto &[notesName, targetName] : list)
        pairs.text += notesName + u',' + targetName + u',';
    if (!list.isEmpty())
        pairs.text += list.last().second;
    pairs.lastIndex = int(list.size()) - 1;
    return pairs;
}

QString MapTargetFolderPath(const QString &notesPath, const FolderNamePairs &pairs, bool duplicateMarkerExists,
                            const FolderKindLists &lists)
{
    static const std::array<std::pair<QString, QString>, 12> systemFolders = { {
        { QStringLiteral("($Inbox)\\"), QStringLiteral("Inbox\\") },
        { QStringLiteral("($All)\\"), QStringLiteral("All\\") },
        { QStringLiteral("($Sent)\\"), QStringLiteral("Sent\\") },
        { QStringLiteral("($Trash)\\"), QStringLiteral("Trash\\") },
        { QStringLiteral("($Alarms)\\"), QStringLiteral("Alarms\\") },
        { QStringLiteral("($JunkMail)\\"), QStringLiteral("Junk Mails\\") },
        { QStringLiteral("($Drafts)\\"), QStringLiteral("Drafts\\") },
        { QStringLiteral("($Meetings)\\"), QStringLiteral("Calendar\\") },
        { QStringLiteral("($ToDo)\\"), QStringLiteral("To Do\\") },
        { QStringLiteral("($Journal)\\"), QStringLiteral("Journal\\") },
        { QStringLiteral("($People)\\"), QStringLiteral("People\\") },
        { QStringLiteral("($Follow-Up)\\"), QStringLiteral("Follow Up\\") },
    } };

    QString target = notesPath;
    for (const auto &[key, value] : systemFolders)
        if (target == key)
            target = value;

    // Pairs apply only to a non-empty path with stored text and a count of zero or more; the count
    // is widened to qint64 before one is added, so a stored int maximum cannot overflow.
    if (!target.isEmpty() && !pairs.text.isEmpty() && pairs.lastIndex >= 0) {
        // This compares the original path, so "($Sent)\", which became "Sent\" above, is not the
        // folder's own Sent and still gets the pairs.
        const bool ownSent = notesPath.compare(QStringLiteral("Sent\\"), Qt::CaseInsensitive) == 0;
        // Once no comma is left every further pair would be two empty names,
        // which change nothing, so the list ends there however large the count is.
        for (const auto &[notesName, targetName] : SplitFolderNamePairs(pairs.text, qint64(pairs.lastIndex) + 1))
            if (target == notesName + u'\\' && !(ownSent && duplicateMarkerExists))
                target = targetName + u'\\';
    }

    // These lists test the original Notes path, not the mapped one, and override any earlier
    // mapping; a path in several lists ends with the last list's folder.
    if (holds(lists.contacts, notesPath))
        target = QStringLiteral("Contacts\\");
    if (holds(lists.calendar, notesPath))
        target = QStringLiteral("Calendar\\");
    if (holds(lists.tasks, notesPath))
        target = QStringLiteral("Task\\");
    return target;
}
